// DIRINT against dirint-series.csv: 13 series with gaps, missing globals,
// with and without a dew point.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "models/dirint.h"
#include "tests/models/reference_table.h"

struct series_row {
  int series;
  int64_t minutes;  // since 1970, UTC
  int day_of_year;
  double zenith, dew_point;
  disc_result disc;
  double kt_prime;  // NaN: undefined (no global, or the sun below the horizon)
};

// "2021-01-01T06:00Z"
static void read_moment(const std::string& text, series_row& row) {
  using namespace std::chrono;
  int y = 0, m = 0, d = 0, hour = 0, minute = 0;
  std::sscanf(text.c_str(), "%d-%d-%dT%d:%dZ", &y, &m, &d, &hour, &minute);
  const sys_days date{year{y} / m / d};
  row.minutes = int64_t{date.time_since_epoch().count()} * 1440 + hour * 60 + minute;
  row.day_of_year = static_cast<int>((date - sys_days{year{y} / 1 / 1}).count()) + 1;
}

// A neighbour's kt' counts when it is of the same series, its moment within
// 90 minutes of the row's, and it is defined.
static double counted_kt_prime(const series_row& row, const series_row* neighbour) {
  if (neighbour == nullptr || neighbour->series != row.series) return std::nan("");
  const int64_t apart = neighbour->minutes - row.minutes;
  return apart >= -90 && apart <= 90 ? neighbour->kt_prime : std::nan("");
}

TEST(dirint, series_agree_with_the_reference_table) {
  const reference_table table = read_reference_table("dirint-series.csv");
  const size_t series = table.column("series"), time = table.column("time_utc"), ghi = table.column("ghi"),
               zenith = table.column("zenith"), pressure = table.column("pressure_pa"),
               dew_point = table.column("temp_dew"), dni = table.column("dni"),
               dni_without_change = table.column("dni_without_delta_kt");
  std::vector<series_row> rows(table.rows.size());
  for (size_t r = 0; r < rows.size(); ++r) {
    series_row& row = rows[r];
    row.series = static_cast<int>(table.number(r, series));
    read_moment(table.rows[r][time], row);
    row.zenith = table.number(r, zenith);
    row.dew_point = table.number(r, dew_point);
    row.disc = disc(table.number(r, ghi), row.zenith, row.day_of_year, table.number(r, pressure));
    row.kt_prime = dirint_kt_prime(row.disc);
  }

  int rows_without_neighbours = 0;
  for (size_t r = 0; r < rows.size(); ++r) {
    const series_row& row = rows[r];
    const double water = precipitable_water_of_dew_point(row.dew_point);
    const double change = dirint_delta_kt_prime(row.kt_prime, counted_kt_prime(row, r > 0 ? &rows[r - 1] : nullptr),
                                                counted_kt_prime(row, r + 1 < rows.size() ? &rows[r + 1] : nullptr));
    const std::string where = "line " + std::to_string(r + 2) + " (series " + table.rows[r][series] + ", " +
                              table.rows[r][time] + ")";

    const double without_change = dirint_dni(row.disc, row.zenith, row.kt_prime, std::nan(""), water);
    EXPECT_TRUE(agrees(without_change, table.number(r, dni_without_change)))
        << where << ": without the change of kt' " << without_change << ", reference "
        << table.rows[r][dni_without_change];

    // With a global but no neighbour that counts, the reference gives no
    // DNI; ours takes the change as unknown.
    double expected = table.number(r, dni);
    if (!std::isnan(row.kt_prime) && std::isnan(change)) {
      ++rows_without_neighbours;
      EXPECT_TRUE(std::isnan(expected)) << where << ": the reference has a DNI where no neighbour counts";
      expected = table.number(r, dni_without_change);
    }
    const double value = dirint_dni(row.disc, row.zenith, row.kt_prime, change, water);
    EXPECT_TRUE(agrees(value, expected)) << where << ": dni " << value << " (change of kt' " << change
                                         << "), reference " << expected;
  }
  EXPECT_EQ(rows_without_neighbours, 4);
}

// The table in the program is the published one, every coefficient.
TEST(dirint, coefficients_are_the_published_table) {
  const reference_table t = read_reference_table("dirint-coefficients.csv");
  ASSERT_EQ(t.rows.size(), 6u * 6 * 7 * 5);
  const size_t kt = t.column("kt_prime_bin"), z = t.column("zenith_bin"), dk = t.column("delta_kt_prime_bin"),
               w = t.column("w_bin"), c = t.column("coefficient");
  for (size_t i = 0; i < t.rows.size(); ++i)
    EXPECT_EQ(dirint_coefficient(static_cast<int>(t.number(i, kt)), static_cast<int>(t.number(i, z)),
                                 static_cast<int>(t.number(i, dk)), static_cast<int>(t.number(i, w))),
              t.number(i, c))
        << "line " << i + 2;
}
