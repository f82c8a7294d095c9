#pragma once
// Boland, Ridley and Brown (2008): a logistic diffuse fraction,
// 1 / (1 + exp(a (kt - b))), fitted to 15-minute and to hourly data.
#include "models/model_terms.h"

struct boland_fit {
  double a, b;
};
inline constexpr boland_fit boland_quarter_hourly{8.645, 0.613};
inline constexpr boland_fit boland_hourly{7.997, 0.586};

component_split boland(double ghi, double zenith, double e0, boland_fit fit);
