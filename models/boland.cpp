#include "models/boland.h"

#include <cmath>

// Boland & Ridley (2008), "Models of diffuse solar fraction", ch. 8 of
// Badescu (ed.), Modeling Solar Radiation at the Earth's Surface (Springer):
// the one-predictor logistic, fitted to Adelaide's data.
component_split boland(double ghi, double zenith, double e0, boland_fit fit) {
  const double kt = clearness_index(ghi, zenith, e0);
  return split_by_fraction(ghi, zenith, 1.0 / (1.0 + std::exp(fit.a * (kt - fit.b))));
}
