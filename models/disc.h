#pragma once
// DISC (Maxwell 1987, SERI/TR-215-3087): the direct normal from kt and the
// air mass, with Maxwell's own solar constant of 1370 W/m2 in its E0.
#include "models/model_terms.h"

inline constexpr double disc_solar_constant = 1370.0;
inline constexpr double disc_max_airmass = 12.0;

struct disc_result {
  double dni;      // W/m2, guards applied
  double kt;       // against Maxwell's E0, limited to [0, 1]
  double airmass;  // absolute, limited to 12; NaN with the sun below the horizon
};

disc_result disc(double ghi, double zenith, int day_of_year, double pressure_pa);

// DISC's split: its DNI, and DHI = GHI - DNI cos z.
component_split disc_split(double ghi, double zenith, const disc_result& d);
