// Engerer2 against engerer2.csv, and the choice of a set for an interval.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "models/engerer2.h"
#include "tests/models/reference_table.h"

TEST(engerer2, fractions_agree_with_the_reference_table) {
  const reference_table table = read_reference_table("engerer2.csv");
  const size_t ghi = table.column("ghi"), zenith = table.column("zenith"),
               solar_time = table.column("apparent_solar_time_h"),
               horizontal = table.column("extraterrestrial_horizontal"), clear_sky = table.column("clear_sky_ghi");
  const engerer2_coefficients* sets[] = {&engerer2_original, &engerer2_sets[0], &engerer2_sets[1], &engerer2_sets[2],
                                         &engerer2_sets[3],  &engerer2_sets[4], &engerer2_sets[5], &engerer2_sets[6]};
  size_t kd_column[std::size(sets)];
  for (size_t s = 0; s < std::size(sets); ++s) kd_column[s] = table.column(std::string("kd_") + sets[s]->name);
  ASSERT_EQ(table.rows.size(), 1500u);
  for (size_t r = 0; r < table.rows.size(); ++r) {
    const double z = table.number(r, zenith);
    const double e0 = table.number(r, horizontal) / cos_degrees(z);
    for (size_t s = 0; s < std::size(sets); ++s) {
      const double kd = engerer2_fraction(table.number(r, ghi), z, e0, table.number(r, solar_time),
                                          table.number(r, clear_sky), *sets[s]);
      // The table gives the equations bare: near the horizon, with the global
      // above the clear sky's, the 2015 and daily sets pass 1, where ours
      // holds Kd at 1.
      const double reference = std::min(table.number(r, kd_column[s]), 1.0);
      EXPECT_TRUE(agrees(kd, reference))
          << "line " << r + 2 << " (ghi " << table.rows[r][ghi] << ", zenith " << table.rows[r][zenith] << "), "
          << sets[s]->name << ": kd " << kd << ", reference " << table.rows[r][kd_column[s]];
    }
  }
}

TEST(engerer2, set_for_an_interval_is_the_nearest_a_tie_to_the_shorter) {
  const struct {
    int minutes;
    const char* set;
  } cases[] = {{0, "1min"},   {1, "1min"},   {3, "1min"},   {4, "5min"},    {5, "5min"},    {12, "10min"},
               {13, "15min"}, {15, "15min"}, {45, "30min"}, {46, "60min"},  {60, "60min"},  {750, "60min"},
               {751, "1day"}, {1440, "1day"}, {10080, "1day"}};
  for (const auto& c : cases) EXPECT_STREQ(engerer2_set_for(c.minutes).name, c.set) << c.minutes << " minutes";
}
