#include "models/erbs_driesse.h"

#include <algorithm>

// Driesse, Jensen & Perez (2024), "A continuous form of the Perez diffuse
// sky model for forward and reverse transposition", Solar Energy 267,
// 112093: Erbs, Klein & Duffie (1982)'s outer pieces joined by a quartic.
component_split erbs_driesse(double ghi, double zenith, double e0) {
  ghi = std::max(ghi, 0.0);  // NaN stays NaN
  const double kt = clearness_index(ghi, zenith, e0);
  double fraction;
  if (kt <= 0.216) {
    fraction = 1.0 - 0.09 * kt;
  } else if (kt <= 0.792) {
    // The quartic in Horner's form.
    fraction = (((12.26911439571261 * kt - 16.470508424697307) * kt + 4.246926715218317) * kt - 0.11390583806313881) *
                   kt +
               0.946296633571001;
  } else {
    fraction = 0.165;
  }
  return split_by_fraction(ghi, zenith, fraction);
}
