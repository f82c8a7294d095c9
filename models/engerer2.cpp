#include "models/engerer2.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

// Bright & Engerer (2019), "Engerer2: Global re-parameterisation, update,
// and validation of an irradiance separation model at different temporal
// resolutions", J. Renewable Sustainable Energy 11, 033701; the first set is
// Engerer (2015)'s original.
const engerer2_coefficients engerer2_original{"2015-1min", 1, 0.042336, -3.7912, 7.5479, -0.010036, 0.003148, -5.3146, 1.7073};
const engerer2_coefficients engerer2_sets[7] = {
    {"1min", 1, 0.10562, -4.1332, 8.2578, 0.010087, 0.00088801, -4.9302, 0.44378},
    {"5min", 5, 0.093936, -4.5771, 8.4641, 0.010012, 0.003975, -4.3921, 0.39331},
    {"10min", 10, 0.079965, -4.8539, 8.4764, 0.018849, 0.0051497, -4.1457, 0.37466},
    {"15min", 15, 0.065972, -4.7211, 8.3294, 0.0095444, 0.0053493, -4.169, 0.39526},
    {"30min", 30, 0.032675, -4.8681, 8.1867, 0.015829, 0.0059922, -4.0304, 0.47371},
    {"60min", 60, -0.0097539, -5.3169, 8.5084, 0.013241, 0.0074356, -3.0329, 0.56403},
    {"1day", 1440, 0.32726, -9.4391, 17.113, 0.13752, -0.024099, 6.6257, 0.31419},
};

const engerer2_coefficients& engerer2_set_for(int interval_minutes) {
  // The sets run from the shortest interval: a strict "nearer" keeps the
  // shorter of two at the same distance.
  const engerer2_coefficients* best = &engerer2_sets[0];
  for (const auto& set : engerer2_sets)
    if (std::abs(set.minutes - interval_minutes) < std::abs(best->minutes - interval_minutes)) best = &set;
  return *best;
}

// Eqs. 18-23.
double engerer2_fraction(double ghi, double zenith, double e0, double apparent_solar_time, double clear_sky_ghi,
                         const engerer2_coefficients& k) {
  const double kt = clearness_index(ghi, zenith, e0);
  // The clear sky's over the same denominator, not limited above.
  const double ktc = clearness_index(clear_sky_ghi, zenith, e0, std::numeric_limits<double>::infinity());
  // Cloud enhancement: the share of the global above the clear sky's.
  const double kde = ghi > 0.0 ? std::max(0.0, 1.0 - clear_sky_ghi / ghi) : 0.0;
  const double exponent =
      k.beta0 + k.beta1 * kt + k.beta2 * apparent_solar_time + k.beta3 * zenith + k.beta4 * (ktc - kt);
  const double kd = k.c + (1.0 - k.c) / (1.0 + std::exp(exponent)) + k.beta5 * kde;
  return kd < 0.0 ? 0.0 : kd > 1.0 ? 1.0 : kd;
}

component_split engerer2(double ghi, double zenith, double e0, double apparent_solar_time, double clear_sky_ghi,
                         const engerer2_coefficients& k) {
  return split_by_fraction(ghi, zenith, engerer2_fraction(ghi, zenith, e0, apparent_solar_time, clear_sky_ghi, k));
}
