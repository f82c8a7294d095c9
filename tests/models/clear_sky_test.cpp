// Threlkeld-Jordan's clear sky against clear-sky.csv.
#include <gtest/gtest.h>

#include "models/clear_sky.h"
#include "tests/models/reference_table.h"

TEST(clear_sky, threlkeld_jordan_agrees_with_the_reference_table) {
  const reference_table table = read_reference_table("clear-sky.csv");
  const size_t zenith = table.column("zenith"), day = table.column("day_of_year"),
               ghi = table.column("threlkeld_jordan_ghi"), dni = table.column("threlkeld_jordan_dni");
  ASSERT_EQ(table.rows.size(), 400u);
  for (size_t r = 0; r < table.rows.size(); ++r) {
    const clear_sky_irradiance sky =
        threlkeld_jordan(table.number(r, zenith), static_cast<int>(table.number(r, day)));
    EXPECT_TRUE(agrees(sky.ghi, table.number(r, ghi)) && agrees(sky.dni, table.number(r, dni)))
        << "line " << r + 2 << " (zenith " << table.rows[r][zenith] << ", day " << table.rows[r][day] << "): ghi "
        << sky.ghi << " dni " << sky.dni << ", reference " << table.rows[r][ghi] << ", " << table.rows[r][dni];
  }
}

// The formula's limit at the horizon is 0; below it exp(-k / cos z) would
// grow without bound.
TEST(clear_sky, nothing_below_the_horizon) {
  for (double zenith : {90.0, 90.5, 120.0, 180.0}) {
    const clear_sky_irradiance sky = threlkeld_jordan(zenith, 172);
    EXPECT_EQ(sky.ghi, 0.0) << zenith;
    EXPECT_EQ(sky.dni, 0.0) << zenith;
  }
  EXPECT_GT(threlkeld_jordan(89.0, 172).ghi, 0.0);
}
