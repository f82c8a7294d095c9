#pragma once
// Engerer2 (Engerer 2015; refitted for several averaging intervals by Bright
// & Engerer 2019, J. Renewable Sustainable Energy 11, 033701, eqs. 18-23):
// a logistic diffuse fraction in kt, the apparent solar time, the zenith
// and the departure from a clear sky, plus a term for cloud enhancement.
#include "models/model_terms.h"

struct engerer2_coefficients {
  const char* name;  // "1min", "5min", ...
  int minutes;       // the averaging interval it was fitted to
  double c, beta0, beta1, beta2, beta3, beta4, beta5;
};

// Engerer 2015's original 1-minute set, then the sets of 2019 for 1, 5, 10,
// 15, 30 and 60 minutes and one day.
extern const engerer2_coefficients engerer2_original;
extern const engerer2_coefficients engerer2_sets[7];

// The 2019 set for an averaging interval: the nearest, a tie going to the
// shorter; the 1-minute set for 0 (instantaneous readings).
const engerer2_coefficients& engerer2_set_for(int interval_minutes);

// Kd of eqs. 18-23, limited to [0, 1]. kt and ktc over the same
// denominator e0 max(cos z, 0.065), kt limited to [0, 1];
// apparent_solar_time in hours; zenith in degrees.
double engerer2_fraction(double ghi, double zenith, double e0, double apparent_solar_time, double clear_sky_ghi,
                         const engerer2_coefficients& k);

// The split with Kd, then the guards.
component_split engerer2(double ghi, double zenith, double e0, double apparent_solar_time, double clear_sky_ghi,
                         const engerer2_coefficients& k);
