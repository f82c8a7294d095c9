// Where the reference tables do not reach: unknown inputs, and the sun
// low or below the horizon for every model.
#include <gtest/gtest.h>

#include <cmath>

#include "models/boland.h"
#include "models/clear_sky.h"
#include "models/dirint.h"
#include "models/disc.h"
#include "models/engerer2.h"
#include "models/erbs_driesse.h"
#include "models/louche.h"
#include "models/orgill_hollands.h"

static const int day = 172;
static const double e0 = extraterrestrial_normal(day);
static const double unknown = std::nan("");

// DIRINT for a row alone: no neighbour, no dew point.
static component_split dirint_alone(double ghi, double zenith) {
  disc_result d = disc(ghi, zenith, day, sea_level_pressure);
  const double kt_prime = dirint_kt_prime(d);
  d.dni = dirint_dni(d, zenith, kt_prime, dirint_delta_kt_prime(kt_prime, unknown, unknown),
                     precipitable_water_of_dew_point(unknown));
  return disc_split(ghi, zenith, d);
}

static const struct {
  const char* name;
  double guard_zenith;
  component_split (*split)(double ghi, double zenith);
} models[] = {
    {"erbs_driesse", guard_zenith, [](double ghi, double z) { return erbs_driesse(ghi, z, e0); }},
    {"orgill_hollands", guard_zenith, [](double ghi, double z) { return orgill_hollands(ghi, z, e0); }},
    {"boland", guard_zenith, [](double ghi, double z) { return boland(ghi, z, e0, boland_quarter_hourly); }},
    {"louche", louche_guard_zenith, [](double ghi, double z) { return louche(ghi, z, e0); }},
    {"disc", guard_zenith,
     [](double ghi, double z) { return disc_split(ghi, z, disc(ghi, z, day, sea_level_pressure)); }},
    {"dirint", guard_zenith, dirint_alone},
    {"engerer2", guard_zenith,
     [](double ghi, double z) {
       return engerer2(ghi, z, e0, 12.0, threlkeld_jordan(z, day).ghi, engerer2_sets[0]);
     }},
};

// Past the guard zenith a missing global must not turn into a guard value.
TEST(model_guards, unknown_global_or_zenith_gives_unknown_split) {
  const struct {
    double ghi, zenith;
  } cases[] = {{unknown, 30.0}, {unknown, 88.0}, {unknown, 95.0}, {500.0, unknown}};
  for (const auto& m : models)
    for (const auto& c : cases) {
      const component_split s = m.split(c.ghi, c.zenith);
      EXPECT_TRUE(std::isnan(s.dhi) && std::isnan(s.dni))
          << m.name << ", ghi " << c.ghi << ", zenith " << c.zenith << ": dhi " << s.dhi << " dni " << s.dni;
    }
}

// DIRINT's coefficient is undefined below the horizon (no air mass, no kt'):
// its beam is 0 there as DISC's is, not unknown.
TEST(model_guards, all_diffuse_past_the_guard_zenith) {
  for (const auto& m : models)
    for (double zenith : {87.5, 89.9, 90.5, 95.0, 120.0, 180.0})
      for (double ghi : {0.0, 2.0, 60.0}) {
        if (zenith <= m.guard_zenith) continue;
        const component_split s = m.split(ghi, zenith);
        EXPECT_TRUE(s.dhi == ghi && s.dni == 0.0)
            << m.name << ", ghi " << ghi << ", zenith " << zenith << ": dhi " << s.dhi << " dni " << s.dni;
      }
}
