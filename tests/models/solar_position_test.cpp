// The precise sun against reference values from the field's reference
// library, and the by-day fast path against the whole algorithm.
#include "models/solar_position.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "models/civil_date.h"

namespace {

// Reference rows agree to these; so must the fast path with the whole one.
constexpr double angle_tolerance = 1e-4;  // degrees
constexpr double eot_tolerance = 1e-3;    // minutes

struct reference_row {
  std::string time_utc;
  int64_t unix_seconds;
  int64_t year;
  int month;
  sun_site site;
  double delta_t, zenith, azimuth, equation_of_time;
};

std::vector<reference_row> read_reference() {
  std::ifstream in(IRR_MODEL_DATA "spa.csv");
  std::vector<reference_row> rows;
  std::string line;
  std::getline(in, line);  // column names
  while (std::getline(in, line)) {
    std::vector<std::string> cells;
    std::stringstream fields(line);
    for (std::string cell; std::getline(fields, cell, ',');) cells.push_back(cell);
    if (cells.size() != 9) {
      ADD_FAILURE() << "not 9 columns: " << line;
      continue;
    }
    reference_row r{};
    r.time_utc = cells[0];
    int year, month, day, hour, minute;
    if (std::sscanf(cells[0].c_str(), "%d-%d-%dT%d:%dZ", &year, &month, &day, &hour, &minute) != 5) {
      ADD_FAILURE() << "not a time: " << cells[0];
      continue;
    }
    r.year = year;
    r.month = month;
    r.unix_seconds = days_from_civil(year, month, day) * 86400 + hour * 3600 + minute * 60;
    r.site = {std::stod(cells[1]), std::stod(cells[2]), std::stod(cells[3])};
    r.delta_t = std::stod(cells[4]);
    r.zenith = std::stod(cells[5]);
    // cells[6]: the apparent zenith, with the refraction left out here.
    r.azimuth = std::stod(cells[7]);
    r.equation_of_time = std::stod(cells[8]);
    rows.push_back(r);
  }
  return rows;
}

// The difference of two angles in degrees, across 0/360 (azimuth) or
// -180/180 (hour angle).
double angle_difference(double a, double b) {
  const double d = std::fabs(a - b);
  return std::min(d, 360 - d);
}

struct worst {
  double zenith = 0, azimuth = 0, equation_of_time = 0;
  void take(const sun_position& got, const reference_row& want) {
    zenith = std::max(zenith, std::fabs(got.zenith - want.zenith));
    azimuth = std::max(azimuth, angle_difference(got.azimuth, want.azimuth));
    equation_of_time = std::max(equation_of_time, std::fabs(got.equation_of_time - want.equation_of_time));
  }
};

void expect_matches(const sun_position& got, const reference_row& want, const char* how) {
  SCOPED_TRACE(std::string(how) + " at " + want.time_utc + " lat " + std::to_string(want.site.latitude) + " lon " +
               std::to_string(want.site.longitude));
  EXPECT_NEAR(got.zenith, want.zenith, angle_tolerance);
  EXPECT_LE(angle_difference(got.azimuth, want.azimuth), angle_tolerance) << got.azimuth << " vs " << want.azimuth;
  EXPECT_NEAR(got.equation_of_time, want.equation_of_time, eot_tolerance);
  EXPECT_GE(got.azimuth, 0);
  EXPECT_LT(got.azimuth, 360);
  EXPECT_GT(got.hour_angle, -180);
  EXPECT_LE(got.hour_angle, 180);
}

TEST(solar_position, reference_moments_1950_to_2100) {
  std::vector<reference_row> rows = read_reference();
  ASSERT_EQ(rows.size(), 3000u);

  worst full, fresh, reused;
  for (const reference_row& r : rows) {
    const sun_position a = solar_position(r.unix_seconds, r.site, r.delta_t);
    expect_matches(a, r, "whole algorithm");
    full.take(a, r);
    sun_day_terms terms;
    const sun_position b = solar_position_by_day(terms, r.unix_seconds, r.site, r.delta_t);
    expect_matches(b, r, "by day, fresh terms");
    fresh.take(b, r);
  }
  // One terms record through the rows in time order, as the batch program
  // keeps it.
  std::stable_sort(rows.begin(), rows.end(),
                   [](const reference_row& a, const reference_row& b) { return a.unix_seconds < b.unix_seconds; });
  sun_day_terms terms;
  for (const reference_row& r : rows) {
    const sun_position c = solar_position_by_day(terms, r.unix_seconds, r.site, r.delta_t);
    expect_matches(c, r, "by day, terms kept");
    reused.take(c, r);
  }
  const auto report = [](const char* how, const worst& w) {
    std::printf("%-22s largest differences: zenith %.3g°, azimuth %.3g°, equation of time %.3g min\n", how, w.zenith,
                w.azimuth, w.equation_of_time);
  };
  report("whole algorithm", full);
  report("by day, fresh terms", fresh);
  report("by day, terms kept", reused);
}

TEST(solar_position, delta_t_of_the_reference_rows) {
  double largest = 0;
  for (const reference_row& r : read_reference()) {
    const double got = delta_t_espenak_meeus(r.year, r.month);
    // The file's 12 digits round a delta_t of 100 to 1000 s by up to 5e-10 s.
    EXPECT_NEAR(got, r.delta_t, 1e-9) << r.time_utc;
    largest = std::max(largest, std::fabs(got - r.delta_t));
  }
  std::printf("delta T: largest difference %.3g s\n", largest);
}

// Outside the reference rows' years the pieces of the table are checked by
// how they join: a wrong digit in a coefficient shows as a step at the join.
// The published pieces meet to within 0.25 s (1600); within a piece the
// change from one month to the next varies by far less.
TEST(solar_position, delta_t_pieces_join) {
  double before = delta_t_espenak_meeus(-1001, 12) - delta_t_espenak_meeus(-1001, 11);
  double previous = delta_t_espenak_meeus(-1001, 12);
  for (int64_t year = -1000; year <= 3000; ++year) {
    for (int month = 1; month <= 12; ++month) {
      const double now = delta_t_espenak_meeus(year, month);
      const double step = now - previous;
      EXPECT_LT(std::fabs(step - before), 0.3) << year << "-" << month;
      before = step;
      previous = now;
    }
  }
}

// The fast path against the whole algorithm, minute by minute through
// whole days and across UT midnight, where one day's cubics hand over to the
// next's. It keeps to a few 1e-9 degree; a quadratic through 0, 12 and 24 h
// was off by 1e-6, which the azimuth near the nadir made 4e-5 in the
// reference rows.
TEST(solar_position, by_day_follows_the_whole_algorithm) {
  constexpr double interpolation_tolerance = 1e-7;  // degrees, and minutes
  struct case_ {
    const char* what;
    sun_site site;
    int year, month, day;
  };
  const case_ cases[] = {
      {"north pole, midsummer", {89.9, 15.0, 0}, 2024, 6, 20},
      {"Svalbard, polar night", {78.2, 15.6, 10}, 2021, 12, 31},
      {"South Pole station, midsummer", {-89.99, -139.27, 2835}, 2030, 12, 21},
      {"Manaus, near the equinox", {-3.1, -60.0, 92}, 2023, 3, 19},
      {"Honolulu, sun through the zenith", {21.3, -157.86, 5}, 1987, 5, 26},
      {"Darwin, southern tropics", {-12.46, 130.84, 30}, 2064, 11, 14},
      {"date line, west", {-17.7, 178.0, 0}, 1959, 2, 27},
      {"date line, east", {64.8, -179.9, 100}, 2099, 12, 30},
      {"high site, mid-latitude", {46.5, 7.98, 3571}, 2000, 2, 28},
  };
  for (const case_& c : cases) {
    SCOPED_TRACE(c.what);
    const double delta_t = delta_t_espenak_meeus(c.year, c.month);
    // From 21:00 the day before to 03:00 three days on: three midnights.
    const int64_t start = days_from_civil(c.year, c.month, c.day) * 86400 - 3 * 3600;
    const int64_t end = start + 3 * 86400 + 6 * 3600;
    sun_day_terms forward, backward;
    double worst_zenith = 0, worst_azimuth = 0, worst_eot = 0, worst_hour = 0;
    for (int64_t t = start; t <= end; t += 60) {
      const sun_position want = solar_position(t, c.site, delta_t);
      const sun_position got = solar_position_by_day(forward, t, c.site, delta_t);
      // The same moments the other way, from the last day to the first.
      const int64_t t_back = end - (t - start);
      const sun_position want_back = solar_position(t_back, c.site, delta_t);
      const sun_position got_back = solar_position_by_day(backward, t_back, c.site, delta_t);
      for (const auto& [g, w, when] : {std::tuple{got, want, t}, std::tuple{got_back, want_back, t_back}}) {
        SCOPED_TRACE(when);
        EXPECT_NEAR(g.zenith, w.zenith, interpolation_tolerance);
        // The azimuth's error grows as the sun nears the zenith or the
        // nadir: what is held to a bound is the distance on the sky it makes.
        EXPECT_LT(angle_difference(g.azimuth, w.azimuth) * std::sin(w.zenith * std::numbers::pi / 180),
                  interpolation_tolerance);
        EXPECT_NEAR(g.equation_of_time, w.equation_of_time, interpolation_tolerance);
        EXPECT_LT(angle_difference(g.hour_angle, w.hour_angle), interpolation_tolerance);
        EXPECT_GT(g.hour_angle, -180);
        EXPECT_LE(g.hour_angle, 180);
        worst_zenith = std::max(worst_zenith, std::fabs(g.zenith - w.zenith));
        worst_azimuth = std::max(worst_azimuth, angle_difference(g.azimuth, w.azimuth));
        worst_eot = std::max(worst_eot, std::fabs(g.equation_of_time - w.equation_of_time));
        worst_hour = std::max(worst_hour, angle_difference(g.hour_angle, w.hour_angle));
      }
    }
    std::printf("%-34s zenith %.2g°, azimuth %.2g°, hour angle %.2g°, equation of time %.2g min\n", c.what,
                worst_zenith, worst_azimuth, worst_hour, worst_eot);
  }
}

// A terms record kept across a change of delta_t or of the site, within a
// day or from one day to the next (a new month's delta_t comes with a new
// day), gives what fresh terms give.
TEST(solar_position, by_day_terms_follow_delta_t_and_site) {
  const int64_t noon = days_from_civil(2015, 8, 4) * 86400 + 12 * 3600;
  const sun_site here{40.0, -105.2, 1650}, there{-33.9, 18.4, 10};
  struct case_ {
    int64_t t;
    sun_site site;
    double delta_t;
  };
  const case_ cases[] = {
      {noon, here, 67.6},          // fresh
      {noon + 60, here, 0},        // another delta_t
      {noon + 120, there, 0},      // another site
      {noon + 180, there, 67.6},   // both back
      {noon - 43200, here, 67.6},  // the day's first second
      {noon + 43199, here, 67.6},  // its last
      {noon + 43200, here, 67.7},  // the next day, with the next month's delta_t
      {noon + 43140, here, 67.6},  // back to the day before, with its own
  };
  sun_day_terms kept;
  for (const case_& c : cases) {
    SCOPED_TRACE(c.t);
    sun_day_terms fresh;
    const sun_position a = solar_position_by_day(kept, c.t, c.site, c.delta_t);
    const sun_position b = solar_position_by_day(fresh, c.t, c.site, c.delta_t);
    EXPECT_EQ(a.zenith, b.zenith);
    EXPECT_EQ(a.azimuth, b.azimuth);
    EXPECT_EQ(a.equation_of_time, b.equation_of_time);
    EXPECT_EQ(a.hour_angle, b.hour_angle);
  }
}

// Moments worked out side by side give each moment's numbers alone, bit for
// bit: across a UT midnight, a change of delta T, a step back in time, a
// run too short for a full set, with and without the azimuth.
TEST(solar_position, moments_side_by_side_are_the_moments_alone) {
  const int64_t midnight = days_from_civil(2024, 3, 1) * 86400;
  std::vector<int64_t> moments;
  std::vector<double> delta_ts;
  auto add = [&](int64_t from, int count, int64_t step, double delta_t) {
    for (int k = 0; k < count; ++k) {
      moments.push_back(from + k * step);
      delta_ts.push_back(delta_t);
    }
  };
  add(midnight - 600, 23, 60, 69.2);     // over midnight, not a multiple of the set
  add(midnight + 3600, 9, 60, 69.3);     // another delta T the same day
  add(midnight - 86400, 6, 3601, 69.2);  // back a day
  add(midnight + 7 * 86400, 1, 0, 69.2); // a lone moment of another day
  add(midnight + 40000, 17, 1, 69.2);    // seconds apart
  const sun_site site{36.2, 139.26, 30};
  for (const bool azimuth : {false, true}) {
    std::vector<sun_position> together(moments.size());
    sun_day_terms kept_together, kept_alone;
    solar_positions_by_day(kept_together, moments.data(), delta_ts.data(), moments.size(), site, together.data(),
                           azimuth);
    for (size_t i = 0; i < moments.size(); ++i) {
      SCOPED_TRACE(i);
      const sun_position alone = solar_position_by_day(kept_alone, moments[i], site, delta_ts[i], azimuth);
      EXPECT_EQ(together[i].zenith, alone.zenith);
      EXPECT_EQ(together[i].cos_zenith, alone.cos_zenith);
      EXPECT_EQ(together[i].azimuth, alone.azimuth);
      EXPECT_EQ(together[i].equation_of_time, alone.equation_of_time);
      EXPECT_EQ(together[i].hour_angle, alone.hour_angle);
    }
  }
}

}  // namespace
