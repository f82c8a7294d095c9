// The precise models' values as printed: exactly what printf's %.Nf makes
// of the double, trailing zeros dropped, without printf on the common path.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "batch/rows/decimal_text.h"

namespace {

std::string printed(double v, int decimals) {
  char text[400];
  int n = std::snprintf(text, sizeof text, "%.*f", decimals, v);
  if (std::strchr(text, '.') != nullptr) {
    while (n > 1 && text[n - 1] == '0') --n;
    if (n > 1 && text[n - 1] == '.') --n;
  }
  std::string s(text, static_cast<size_t>(n));
  return s == "-0" ? "0" : s;
}

std::string decimal(double v, int decimals) {
  std::string out;
  append_decimal(v, decimals, out);
  return out;
}

}  // namespace

TEST(decimal_text, cases_that_show_the_rules) {
  struct text_case {
    double value;
    int decimals;
    const char* text;
  };
  const text_case cases[] = {
      {812.5, 2, "812.5"},       {800, 2, "800"},         {0, 2, "0"},           {-0.0, 2, "0"},
      {-0.004, 2, "0"},          {-0.006, 2, "-0.01"},    {0.125, 2, "0.12"},    {0.375, 2, "0.38"},  // ties to even
      {161.535, 2, "161.53"},    {161.205, 2, "161.21"},  {47.32675, 4, "47.3267"}, {1e12, 2, "1000000000000"},
      {-1234.5678, 2, "-1234.57"}, {89.99995, 4, "89.9999"}, {89.999951, 4, "90"},
      // Where the digits meet the point: leading zeros of a fraction, the
      // largest value written without printf and the first past it.
      {0.0012, 4, "0.0012"},     {-0.05, 2, "-0.05"},     {9999999.99, 2, "9999999.99"},
      {10000000, 2, "10000000"}, {2.5, 0, "2"},           {0.25, 1, "0.2"},      {1.0625, 3, "1.062"},
  };
  for (const text_case& c : cases) {
    EXPECT_EQ(decimal(c.value, c.decimals), c.text) << c.value;
    EXPECT_EQ(decimal(c.value, c.decimals), printed(c.value, c.decimals)) << c.value;
  }
  EXPECT_EQ(decimal(std::numeric_limits<double>::quiet_NaN(), 2), "");
  EXPECT_EQ(decimal(std::numeric_limits<double>::infinity(), 2), "");
}

// Irradiances and altitudes of every kind, and the decimal halves a
// constant fraction of a whole total makes (0.165 x 979 = 161.535).
TEST(decimal_text, equals_printf_on_a_million_values) {
  std::mt19937_64 random(7);
  size_t differing = 0;
  for (int i = 0; i < 1000000; ++i) {
    double v = 0;
    switch (i % 4) {
      case 0: v = std::uniform_real_distribution<double>(-2000, 2000)(random); break;
      case 1: v = static_cast<double>(static_cast<int64_t>(random() % 4000000) - 2000000) / 1000; break;
      case 2: v = static_cast<double>(random() % 200000) * 0.165; break;
      default: v = static_cast<double>(random() % 2000000) / 100000; break;
    }
    for (int decimals : {2, 4})
      if (decimal(v, decimals) != printed(v, decimals) && differing++ < 5)
        ADD_FAILURE() << v << " with " << decimals << ": " << decimal(v, decimals);
  }
  EXPECT_EQ(differing, 0u);
}

// The value a text reads back as, worked out without reading it: the same
// double as reading it, for altitudes near every threshold a guard takes
// and for values only printf prints.
TEST(decimal_text, shown_value_is_the_text_read_back) {
  auto read_back = [](double v, int decimals) {
    const std::string text = decimal(v, decimals);
    double shown = 0;
    std::from_chars(text.data(), text.data() + text.size(), shown);
    return shown;
  };
  std::mt19937_64 random(11);
  size_t differing = 0;
  for (int i = 0; i < 1000000; ++i) {
    const double v = i % 2 ? std::uniform_real_distribution<double>(-90, 90)(random)
                           : static_cast<double>(static_cast<int64_t>(random() % 1800000) - 900000) / 10000 +
                                 std::uniform_real_distribution<double>(-1e-9, 1e-9)(random);
    for (int decimals : {2, 4}) {
      const double shown = decimal_shown(v, decimals), back = read_back(v, decimals);
      if (std::memcmp(&shown, &back, sizeof shown) != 0 && differing++ < 5)
        ADD_FAILURE() << v << " with " << decimals << ": " << shown;
    }
  }
  EXPECT_EQ(differing, 0u);
  for (const double v : {1e12, -0.00004, 0.0, 47.32675})
    for (int decimals : {0, 4, 6}) EXPECT_EQ(decimal_shown(v, decimals), read_back(v, decimals)) << v;
  EXPECT_EQ(decimal_shown(std::numeric_limits<double>::quiet_NaN(), 4), 0);
}
