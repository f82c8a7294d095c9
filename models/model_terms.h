#pragma once
// What the decomposition models share: the extraterrestrial irradiance, the
// clearness index, the air mass, the pressure of a height, and the guards
// that keep a split physical.
#include <cmath>
#include <cstdint>
#include <numbers>

// A split of a global horizontal irradiance, W/m2.
struct component_split {
  double dhi;  // diffuse horizontal
  double dni;  // direct normal
};

// The cosine of an angle in degrees: the zenith's, which every model of a
// row asks for again; the last one is kept (per thread). A caller that has
// the cosine already (the sun's direction gives it) may hand it in.
double cos_degrees(double degrees);
void remember_cos_degrees(double degrees, double cosine);

// Spencer's (1971) series for (r0/r)^2 on day of year `day_of_year`
// (1 = 1 January), its day angle 2 pi (day - 1) / 365.
double spencer_distance_factor(int day_of_year);
// The extraterrestrial normal irradiance: solar_constant times Spencer's
// factor; 1366.1 W/m2 unless a model takes its own.
inline constexpr double solar_constant = 1366.1;
double extraterrestrial_normal(int day_of_year, double constant = solar_constant);

// kt = ghi / (e0 max(cos z, 0.065)), limited to [0, max_kt].
inline constexpr double min_cos_zenith = 0.065;
double clearness_index(double ghi, double zenith, double e0, double max_kt = 1.0);

// Kasten's (1966) relative optical air mass; NaN past 90 degrees.
double kasten_relative_airmass(double zenith);
// The relative air mass made absolute by the pressure (Pa).
double absolute_airmass(double relative, double pressure_pa);
// The standard atmosphere's pressure at a height (m): 101,325 Pa at 0 m.
double pressure_of_elevation(double metres);
inline constexpr double sea_level_pressure = 101325.0;

// The guards every model keeps: past max_zenith, for a negative global or a
// negative direct normal, DNI = 0 and DHI = GHI. A NaN global or zenith
// gives NaN for both.
inline constexpr double guard_zenith = 87.0;
component_split guarded_split(double ghi, double zenith, component_split split, double max_zenith = guard_zenith);

// A diffuse fraction applied to the global: DHI = fraction GHI, DNI = (GHI -
// DHI) / cos z, then the guards.
component_split split_by_fraction(double ghi, double zenith, double fraction, double max_zenith = guard_zenith);
