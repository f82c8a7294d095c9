#include "models/disc.h"

#include <cmath>

// Maxwell (1987), "A quasi-physical model for converting hourly global
// horizontal to direct normal insolation", SERI/TR-215-3087: the direct
// beam transmittance Kn = Knc - dKn, Knc that of a clear sky at the air
// mass, dKn = a + b exp(c AM) with a, b, c cubics in kt.
disc_result disc(double ghi, double zenith, int day_of_year, double pressure_pa) {
  const double e0 = extraterrestrial_normal(day_of_year, disc_solar_constant);
  const double kt = clearness_index(ghi, zenith, e0);
  double am = absolute_airmass(kasten_relative_airmass(zenith), pressure_pa);
  if (am > disc_max_airmass) am = disc_max_airmass;

  const double kt2 = kt * kt, kt3 = kt2 * kt;
  double a, b, c;
  if (kt <= 0.6) {
    a = 0.512 - 1.56 * kt + 2.286 * kt2 - 2.222 * kt3;
    b = 0.37 + 0.962 * kt;
    c = -0.28 + 0.932 * kt - 2.048 * kt2;
  } else {
    a = -5.743 + 21.77 * kt - 27.49 * kt2 + 11.56 * kt3;
    b = 41.4 - 118.5 * kt + 66.05 * kt2 + 31.9 * kt3;
    c = -47.01 + 184.2 * kt - 222.0 * kt2 + 73.81 * kt3;
  }
  const double delta_kn = a + b * std::exp(c * am);
  const double knc = 0.866 + am * (-0.122 + am * (0.0121 + am * (-0.000653 + am * 1.4e-05)));
  const double dni = (knc - delta_kn) * e0;
  return {guarded_split(ghi, zenith, {ghi, dni}).dni, kt, am};
}

component_split disc_split(double ghi, double zenith, const disc_result& d) {
  return {ghi - d.dni * cos_degrees(zenith), d.dni};
}
