// Rows prepared together against the same rows prepared one by one.
#include "models/model_run.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "models/civil_date.h"

namespace {

// Every term a model reads, bit for bit (NaN equal to NaN).
void expect_same_terms(const model_row_terms& a, const model_row_terms& b) {
  auto same = [](double x, double y) { return (std::isnan(x) && std::isnan(y)) || x == y; };
  EXPECT_EQ(a.known, b.known);
  EXPECT_EQ(a.utc_seconds, b.utc_seconds);
  EXPECT_TRUE(same(a.sun.zenith, b.sun.zenith));
  EXPECT_TRUE(same(a.sun.cos_zenith, b.sun.cos_zenith));
  EXPECT_TRUE(same(a.sun.hour_angle, b.sun.hour_angle));
  EXPECT_TRUE(same(a.sun.equation_of_time, b.sun.equation_of_time));
  EXPECT_EQ(a.delta_t, b.delta_t);
  EXPECT_EQ(a.day_of_year, b.day_of_year);
  EXPECT_EQ(a.e0, b.e0);
  EXPECT_TRUE(same(a.disc.dni, b.disc.dni));
  EXPECT_TRUE(same(a.disc.kt, b.disc.kt));
  EXPECT_TRUE(same(a.disc.airmass, b.disc.airmass));
  EXPECT_TRUE(same(a.kt_prime, b.kt_prime));
}

// Minute readings over a month's end, every seventh missing, more rows
// than one piece holds; DIRINT needs DISC's terms and kt'.
TEST(model_run, rows_prepared_together_are_the_rows_alone) {
  const model_run_settings run =
      make_model_run({model_id::dirint, model_id::erbs_driesse}, sun_site{36.2, 139.26, 30}, NAN, 1);
  const int64_t start = days_from_civil(2023, 1, 31) * 86400 + 6 * 3600;
  std::vector<model_row_input> inputs;
  for (int k = 0; k < 200; ++k) {
    model_row_input in = no_row_input();
    in.utc_seconds = start + k * 337;
    if (k % 7 != 3) in.ghi = 40.0 + 3.5 * k;
    if (k % 5 == 0) in.pressure_pa = 95000;
    inputs.push_back(in);
  }
  std::vector<model_row_terms> together(inputs.size()), alone(inputs.size());
  model_run_state state_together, state_alone;
  prepare_model_rows(run, state_together, inputs.data(), inputs.size(), together.data());
  for (size_t i = 0; i < inputs.size(); ++i) prepare_model_row(run, state_alone, inputs[i], alone[i]);
  for (size_t i = 0; i < inputs.size(); ++i) {
    SCOPED_TRACE(i);
    expect_same_terms(together[i], alone[i]);
  }
}

}  // namespace
