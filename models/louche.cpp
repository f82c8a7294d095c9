#include "models/louche.h"

// Louche, Notton, Poggi & Simonnot (1991), "Correlations for direct normal
// and global horizontal irradiation on a French Mediterranean site", Solar
// Energy 46, 261-266: the beam transmittance kb as a quintic of kt.
component_split louche(double ghi, double zenith, double e0) {
  const double kt = clearness_index(ghi, zenith, e0, 2.0);
  const double kb = ((((-10.627 * kt + 15.307) * kt - 5.205) * kt + 0.994) * kt - 0.059) * kt + 0.002;
  const double dni = kb * e0;
  return guarded_split(ghi, zenith, {ghi - dni * cos_degrees(zenith), dni}, louche_guard_zenith);
}
