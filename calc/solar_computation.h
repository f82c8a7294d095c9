#pragma once
// Solar position and the split of a measured global horizontal irradiance
// into diffuse and direct-normal parts, for one site (the calculator's:
// 36.2 N, 139.26 E, clock time on the 135 degree meridian). Each function
// is a run of statements of the main routine, each followed by the gate
// check with its line number.
#include "calc/calculator_variables.h"
#include "calc/solar_site.h"

// Lines 15 to 38: month table, day number, day angle, latitude, longitude,
// declination and equation of time.
void solar_date_terms(calculator_variables& v, const solar_site& site);

// Lines 46 to 60: solar time, hour angle, altitude, extraterrestrial
// irradiance, clearness index and the diffuse/direct-normal split.
void solar_time_terms(calculator_variables& v, const solar_site& site);

// Lines 52 to 60, the last part of solar_time_terms: the three-branch
// diffuse fraction from the clearness index, and the direct normal.
void irradiance_split(calculator_variables& v);
