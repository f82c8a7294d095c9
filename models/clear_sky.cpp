#include "models/clear_sky.h"

#include <cmath>
#include <numbers>

#include "models/model_terms.h"

// Threlkeld & Jordan (1958), "Direct solar radiation available on clear
// days", ASHRAE Transactions 64: DNI = A exp(-k / cos z), GHI = DNI (cos z
// + c), with ASHRAE's monthly A, k and c smoothed into sines of the day of
// the year as Masters (2004, Renewable and Efficient Electric Power Systems)
// gives them.
clear_sky_irradiance threlkeld_jordan(double zenith, int day_of_year) {
  // Below the horizon the formula's exp(-k / cos z) blows up instead of
  // vanishing; its limit at 90 degrees is 0, so the sky gives nothing there.
  if (zenith >= 90.0) return {0.0, 0.0};
  constexpr double radians_per_degree = std::numbers::pi / 180.0;
  const double sin_a = std::sin(360.0 * (day_of_year - 275) / 365.0 * radians_per_degree);
  const double sin_kc = std::sin(360.0 * (day_of_year - 100) / 365.0 * radians_per_degree);
  const double a = 1160.0 + 75.0 * sin_a;
  const double k = 0.174 + 0.035 * sin_kc;
  const double c = 0.095 + 0.04 * sin_kc;
  const double cos_z = cos_degrees(zenith);
  const double dni = a * std::exp(-k / cos_z);
  return {dni * (cos_z + c), dni};
}
