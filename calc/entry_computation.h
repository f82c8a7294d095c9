#pragma once
// One entry's computation, shared by the calculator's dialogue and the batch
// program: lines 15 to 60 of a pass, and the values of the result line read
// as its print statement reads them.
#include <cstdint>

#include "calc/calculator_variables.h"
#include "calc/solar_site.h"

// Line 2: pi_value, set once before the dialogue starts.
void assign_pi_value(calculator_variables& v);
// Line 11: the dialogue always works on entry 1.
void select_first_entry(calculator_variables& v);

// Lines 15 to 60: date terms, the split of the typed time, time terms and
// the irradiance split, for a site (the calculator's own: calculator_site).
// Reads month, day, time_text[e] and total_irradiance[e]; temp_base is the
// main routine's temporary-string base.
void compute_entry(calculator_variables& v, uint32_t temp_base, const solar_site& site);

// The first value of the result line: the altitude in degrees; the others
// are entry_value of diffuse and direct_normal.
float altitude_in_degrees(const calculator_variables& v);
