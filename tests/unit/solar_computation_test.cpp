// The solar computation: the worked examples, the month table, the three
// branches of the diffuse fraction and the values that flow through when
// the sun is at or below the horizon.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include "calc/solar_computation.h"
#include "runtime/lifecycle_flags.h"
#include "tests/support/scripted_box.h"

namespace {

// The variables without the time texts, which this computation never uses.
struct solar_fixture {
  // The arrays in v point into these vectors and v.scalars at the member below, so a fixture must
  // not be copied: the copy would still refer to the original.
  std::vector<float> storage[6];
  calculator_scalars scalars{};
  calculator_variables v{};

  solar_fixture() {
    single_array* arrays[] = {&v.minutes_of_day, &v.total_irradiance, &v.direct_normal,
                              &v.hours_of_day,   &v.diffuse,          &v.cumulative_days};
    for (int i = 0; i < 6; ++i) {
      // The last array, cumulative_days, has elements 0 to 13, the other five have 0 to 300. All
      // start as zeros, and the month table is filled during the run.
      const uint32_t count = i == 5 ? 14 : 301;
      storage[i].assign(count, 0.0f);
      *arrays[i] = single_array{storage[i].data(), 0, count};
    }
    v.scalars = &scalars;
    scalars.pi_value = 3.141592f;
    // Element 1 is the current entry: run writes its inputs there and the accessors read the
    // results from there.
    scalars.entry_index = 1;
  }

  void run(float month, float day, float hours, float total) {
    scalars.month = month;
    scalars.day = day;
    v.hours_of_day.data[1] = hours;
    v.total_irradiance.data[1] = total;
    solar_date_terms(v, calculator_site);
    solar_time_terms(v, calculator_site);
  }

  // The altitude is in radians. The product and quotient are formed in long double and rounded to
  // a single only once, which the exact comparisons below depend on.
  float altitude_degrees() const { return static_cast<float>(static_cast<long double>(scalars.altitude) * 180.0f / scalars.pi_value); }
  float diffuse() const { return v.diffuse.data[1]; }
  float direct_normal() const { return v.direct_normal.data[1]; }
};

uint32_t bits(float f) {
  uint32_t u;
  std::memcpy(&u, &f, sizeof u);
  return u;
}

}  // namespace

// Comparing bits shows exactly which single is meant: it lies three steps below 0x40490FDB, the
// single nearest to pi itself.
TEST(solar_computation, pi_is_the_single_nearest_to_3_141592) { EXPECT_EQ(bits(3.141592f), 0x40490FD8u); }

TEST(solar_computation, worked_examples) {
  struct example {
    float month, day, hours, total;
    float day_number, altitude, diffuse, direct_normal;
  };
  // Exact singles of this computation; the approximate physics checks below
  // keep them honest.
  const example examples[] = {
      {6, 21, 12, 800, 172.5f, 76.8117218f, 317.872101f, 495.188232f},
      {3, 21, 12, 900, 80.5f, 53.9069252f, 148.5f, 930.004028f},
  };
  for (const example& e : examples) {
    solar_fixture f;
    f.run(e.month, e.day, e.hours, e.total);
    // Nine significant digits are enough to write any single down and read it back unchanged.
    std::printf("month %g: altitude %.9g diffuse %.9g direct %.9g extraterrestrial %.9g decl %.9g\n", e.month,
                f.altitude_degrees(), f.diffuse(), f.direct_normal(), f.scalars.extraterrestrial,
                f.scalars.declination * 180 / 3.141592653589793);
    // For June 21 the 151 days before the month, the 21 and a half give 172.5; for March 21 it is
    // 59 + 21 + 0.5 = 80.5.
    EXPECT_EQ(f.scalars.day_number, e.day_number);
    EXPECT_EQ(f.altitude_degrees(), e.altitude);
    EXPECT_EQ(f.diffuse(), e.diffuse);
    EXPECT_EQ(f.direct_normal(), e.direct_normal);
    EXPECT_EQ(pending_error.load(), 0u);
  }
}

TEST(solar_computation, worked_examples_agree_with_the_physics) {
  solar_fixture june;
  june.run(6, 21, 12, 800);
  EXPECT_NEAR(june.scalars.declination * 180 / M_PI, 23.44, 0.01);
  EXPECT_NEAR(june.altitude_degrees(), 76.81, 0.01);
  EXPECT_NEAR(june.scalars.extraterrestrial, 1287.4, 0.1);
  // A ratio of 0.621 lies between 0.22 and 0.8 and takes the middle branch. March has 0.809, above
  // 0.8, where the diffuse part is simply 0.165 * 900 = 148.5.
  EXPECT_NEAR(800 / june.scalars.extraterrestrial, 0.621, 0.001);
  EXPECT_NEAR(june.diffuse(), 317.9, 0.05);
  // The direct part is the rest of the total divided by the sine of the altitude: (800 - 317.9) /
  // 0.9736 is about 495.2.
  EXPECT_NEAR(june.direct_normal(), 495.2, 0.05);

  solar_fixture march;
  march.run(3, 21, 12, 900);
  EXPECT_NEAR(900 / march.scalars.extraterrestrial, 0.809, 0.001);
  EXPECT_EQ(march.diffuse(), 148.5f);
  EXPECT_NEAR(march.direct_normal(), 930.0, 0.05);
}

TEST(solar_computation, month_subscript_rounds_to_even_and_out_of_range_uses_element_0) {
  // The day number is the table element plus 10.5. Elements 0 and 13 are still valid, with 0 and
  // 365 days, so month 13 gives 375.5; 14 and -1 raise error 9 and go on with element 0.
  const struct {
    float month;
    float day_number;  // for day 10
    uint32_t error;
  } cases[] = {
      {2.5f, 41.5f, 0},  // element 2: 31 days
      {3.5f, 100.5f, 0}, // element 4: 90 days
      {0, 10.5f, 0},     {13, 375.5f, 0},  {14, 10.5f, 9}, {-1, 10.5f, 9},
  };
  for (const auto& c : cases) {
    // The answer is set up before the run because the box opens during it; only the two rows with
    // an error use it.
    script_message_boxes({box_answer::yes});
    solar_fixture f;
    f.run(c.month, 10, 12, 500);
    EXPECT_EQ(f.scalars.day_number, c.day_number) << c.month;
    const auto boxes = shown_boxes();
    if (c.error) {
      // An assertion, so that boxes[0] is not read when no box was shown.
      ASSERT_EQ(boxes.size(), 1u) << c.month;
      EXPECT_EQ(boxes[0].text, "Line:28\nSubscript out of range\nContinue?");
      EXPECT_EQ(boxes[0].caption, "Unhandled Error #9");
    } else {
      EXPECT_TRUE(boxes.empty()) << c.month;
    }
    // Yes continues: the result is computed from element 0's value.
    EXPECT_TRUE(std::isfinite(f.diffuse()));
    EXPECT_EQ(pending_error.load(), 0u);
  }
}

TEST(irradiance_split, branch_bounds_are_the_single_precision_0_22_and_0_8) {
  // With 100 as the divisor the total is the ratio in percent: 22 and 80 belong to the middle
  // branch, 21.9999 to the first and 80.00001 to the third. The tolerance is relative, so a total
  // of 0 must give exactly 0.
  const struct {
    float total;
    float extraterrestrial;
    float diffuse;
  } cases[] = {
      {22, 100, static_cast<float>((0.9511L - 0.1604L * 0.22L + 4.388L * 0.0484L - 16.638L * 0.010648L + 12.366L * 0.00234256L) * 22)},
      {21.9999f, 100, static_cast<float>((1 - 0.09L * (21.9999f / 100.0L)) * 21.9999f)},
      {80, 100, 0},  // middle branch: checked below against the third
      {80.00001f, 100, static_cast<float>(0.165L * 80.00001f)},
      {0, 100, 0},
  };
  for (const auto& c : cases) {
    solar_fixture f;
    // irradiance_split is called alone, so the test supplies what the date and time terms would
    // have computed; only the diffuse part is checked.
    f.scalars.altitude = 0.5f;
    f.scalars.extraterrestrial = c.extraterrestrial;
    f.v.total_irradiance.data[1] = c.total;
    irradiance_split(f.v);
    // The 0 in this row is no expectation. At 0.8 the polynomial gives about 14.20 and the third
    // branch 13.2, so being unequal to 13.2 tells the branches apart.
    if (c.total == 80)
      EXPECT_NE(f.diffuse(), static_cast<float>(0.165L * 80)) << "0.8 takes the middle branch";
    else
      EXPECT_NEAR(f.diffuse(), c.diffuse, std::fabs(c.diffuse) * 1e-6) << c.total;
  }
}

TEST(irradiance_split, altitude_zero_flows_through_infinities_and_nans) {
  const float inf = std::numeric_limits<float>::infinity();
  // 100 / 0 is infinity and takes the third branch: 16.5. 0 / 0 is NaN, fails the comparisons and
  // also ends there, giving 0, and then 0 / 0 for the direct part. -100 / 0 is minus infinity, so
  // the first branch yields an infinite factor times -100.
  const struct {
    float total;
    float diffuse;
    float direct_normal;  // NaN means not a number
  } cases[] = {
      {100, static_cast<float>(0.165L * 100), inf},
      {0, 0, std::numeric_limits<float>::quiet_NaN()},
      {-100, -inf, inf},
  };
  for (const auto& c : cases) {
    solar_fixture f;
    f.scalars.altitude = 0;
    f.scalars.extraterrestrial = 0;
    f.v.total_irradiance.data[1] = c.total;
    irradiance_split(f.v);
    EXPECT_EQ(f.diffuse(), c.diffuse) << c.total;
    // NaN is unequal even to itself, so it needs a test of its own.
    if (std::isnan(c.direct_normal))
      EXPECT_TRUE(std::isnan(f.direct_normal())) << c.total;
    else
      EXPECT_EQ(f.direct_normal(), c.direct_normal) << c.total;
    EXPECT_EQ(pending_error.load(), 0u);
  }
}

TEST(solar_computation, sun_below_the_horizon_is_computed_with_the_same_formulas) {
  solar_fixture f;
  f.run(12, 31, 16.75f, 50);
  EXPECT_LT(f.scalars.altitude, 0);
  EXPECT_LT(f.scalars.extraterrestrial, 0);
  EXPECT_GT(f.diffuse(), 50);  // first branch with a negative index
  // The diffuse part exceeds the total, so the remainder is negative; divided by the negative sine
  // it turns positive.
  EXPECT_GT(f.direct_normal(), 0);
}

TEST(solar_computation, a_total_of_zero_gives_zero_parts) {
  solar_fixture f;
  f.run(6, 21, 12, 0);
  EXPECT_EQ(f.diffuse(), 0);
  // The sine is not zero here, so 0 divided by it is 0, not the NaN seen at altitude zero.
  EXPECT_EQ(f.direct_normal(), 0);
}

// Line 49 squares the sine of the altitude, a single, as a product: pow
// gives the same exact value for every single (IRR_ALL_FLOATS=1 checks all
// 2^32 of them, about a minute; otherwise a sample and the edges).
TEST(solar_computation, the_power_operators_square_of_a_single_is_the_exact_product) {
  const bool all = std::getenv("IRR_ALL_FLOATS") != nullptr;
  // The sample takes about a million of the bit patterns, spread over both signs.
  const uint64_t stride = all ? 1 : 4099;
  uint64_t differing = 0;
  auto check = [&](uint32_t bits) {
    float x;
    std::memcpy(&x, &bits, sizeof x);
    const double by_pow = static_cast<double>(power_operator(x, 2.0L));
    // A single has 24 significant bits, so its square needs at most 48 and fits a double's 53
    // without rounding.
    const double product = static_cast<double>(x) * static_cast<double>(x);
    // The bytes are compared, which also tells 0 from -0; two NaNs count as equal whatever their
    // bits.
    if (std::memcmp(&by_pow, &product, sizeof product) != 0 && !(std::isnan(by_pow) && std::isnan(product)))
      ++differing;
  };
  // The counter has 64 bits because a 32-bit one would wrap to 0 and never pass the bound.
  for (uint64_t b = 0; b <= 0xFFFFFFFFu; b += stride) check(static_cast<uint32_t>(b));
  // These include the smallest and largest subnormal, the smallest normal, 1 and its lower
  // neighbour, the largest finite value and infinity, which the sampling stride could step over.
  for (uint32_t bits : {0x00000001u, 0x007FFFFFu, 0x00800000u, 0x3F800000u, 0x3F7FFFFFu, 0x7F7FFFFFu, 0xBF800000u,
                        0x1FFFFFFFu, 0x20000000u, 0x5F800000u, 0x7F800000u})
    check(bits);
  EXPECT_EQ(differing, 0u);
  EXPECT_EQ(pending_error.load(), 0u);
}
