#include "models/orgill_hollands.h"

// Orgill & Hollands (1977), "Correlation equation for hourly diffuse
// radiation on a horizontal surface", Solar Energy 19, 357-359.
component_split orgill_hollands(double ghi, double zenith, double e0) {
  const double kt = clearness_index(ghi, zenith, e0);
  double fraction;
  if (kt < 0.35)
    fraction = 1.0 - 0.249 * kt;
  else if (kt <= 0.75)
    fraction = 1.557 - 1.84 * kt;
  else
    fraction = 0.177;
  return split_by_fraction(ghi, zenith, fraction);
}
