// Number to text and text to number: the printed forms of singles and the
// values read back from typed texts.
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "runtime/lifecycle_flags.h"
#include "runtime/number_text.h"
#include "runtime/string_storage.h"

namespace {

std::string text_of(const managed_string* s) {
  return std::string(reinterpret_cast<const char*>(s->text), static_cast<size_t>(s->length));
}

// The text starts with a sign column: a blank for zero and positive values, a minus for negative
// ones.
struct format_case {
  float value;
  const char* text;
};

class format_single_test : public ::testing::TestWithParam<format_case> {};

TEST_P(format_single_test, shows_the_single_with_at_most_seven_digits) {
  const format_case& c = GetParam();
  // The count taken before the call marks which temporaries belong to this case; the release below
  // goes back to that mark.
  const uint32_t base = temp_string_count();
  managed_string* s = format_single(c.value);
  EXPECT_EQ(text_of(s), c.text);
  release_temp_strings(base, 0);
}

// A value is written plainly while its decimal exponent is at most 6 and the exponent less the
// number of digits is at least -8. So .0123 (-2 - 3 = -5) stays plain, while 0.01234567 (-2 - 7 =
// -9) takes the exponent form. Negative zero loses its sign.
INSTANTIATE_TEST_SUITE_P(
    worked_examples, format_single_test,
    ::testing::Values(
        format_case{1.0f, " 1"}, format_case{-1.0f, "-1"}, format_case{0.5f, " .5"},
        format_case{-0.5f, "-.5"}, format_case{0.1f, " .1"}, format_case{2.5f, " 2.5"},
        format_case{3.141592f, " 3.141592"}, format_case{100.0f, " 100"},
        format_case{123456.7f, " 123456.7"}, format_case{1234567.0f, " 1234567"},
        format_case{1000000.0f, " 1000000"}, format_case{12345678.0f, " 1.234568E+07"},
        format_case{-12345678.0f, "-1.234568E+07"}, format_case{10000000.0f, " 1E+07"},
        format_case{0.0001f, " .0001"}, format_case{0.0123f, " .0123"},
        format_case{0.1234567f, " .1234567"}, format_case{0.01234567f, " 1.234567E-02"},
        format_case{0.00012345f, " 1.2345E-04"}, format_case{0.0000001f, " .0000001"},
        format_case{0.00000015f, " 1.5E-07"}, format_case{1E-20f, " 1E-20"},
        format_case{-0.00001f, "-.00001"}, format_case{-0.000000123f, "-1.23E-07"}, format_case{FLT_MAX, " 3.402823E+38"},
        format_case{std::numeric_limits<float>::denorm_min(), " 1.401298E-45"},
        format_case{0.0f, " 0"}, format_case{-0.0f, " 0"},
        format_case{0.99999994f, " .9999999"}, format_case{9999999.0f, " 9999999"},
        // Seven significant digits but eight places: exponent form.
        format_case{0.099999994f, " 9.999999E-02"}, format_case{1.5E10f, " 1.5E+10"}));

// Infinity keeps its sign, but a NaN shows a blank in the sign column whatever its sign bit is.
INSTANTIATE_TEST_SUITE_P(
    not_finite, format_single_test,
    ::testing::Values(format_case{std::numeric_limits<float>::infinity(), " INF"},
                      format_case{-std::numeric_limits<float>::infinity(), "-INF"},
                      format_case{std::numeric_limits<float>::quiet_NaN(), " NAN"},
                      format_case{-std::numeric_limits<float>::quiet_NaN(), " NAN"}));

// The conversion as the platform's formatted print gives it: "% .6E" for
// the seven-digit rounding, then "% .Nf" for the plain form. The runtime
// makes the same text without printf; this is the yardstick.
std::string printf_reference(float value) {
  if (std::isnan(value)) return " NAN";
  if (std::isinf(value)) return value < 0 ? "-INF" : " INF";
  // Every single is exactly representable as a double, so the widening adds no rounding of its
  // own.
  const double wide = value;
  char t[32];
  // Thirteen characters mean a two-digit exponent: sign, digit, point, six digits, E, exponent
  // sign, two digits. The moves below run from the right end so that nothing is overwritten before
  // it is copied, and E+07 becomes E+007. From there on the exponent digits are at 11 to 13 in
  // either case.
  if (std::snprintf(t, sizeof t, "% .6E", wide) == 13) {
    t[14] = '\0';
    t[13] = t[12];
    t[12] = t[11];
    t[11] = '0';
  }
  int count = 7;
  // Walks back from the last digit and drops trailing zeros, stepping over the point: 2.500000
  // leaves a count of 2. Only a value of zero loses all seven digits.
  for (int p = 8; p >= 1; --p) {
    if (t[p] == '.') continue;
    if (t[p] != '0') break;
    --count;
  }
  if (count == 0) return " 0";
  int e = (t[11] - '0') * 100 + (t[12] - '0') * 10 + (t[13] - '0');
  if (t[10] == '-') e = -e;
  // The lower bound limits the plain form to eight decimal places. With one digit, 1E-07 gives -7
  // - 1 = -8 and prints as .0000001; 1.5E-07 gives -9 and keeps its exponent.
  if (e <= 6 && e - count >= -8) {
    // The places are just enough to show the counted digits: 123456.7 has 7 digits and exponent 5,
    // so 1 place. For 100 the sum is negative and becomes 0.
    const int places = count - e - 1 < 0 ? 0 : count - e - 1;
    char out[64];
    std::snprintf(out, sizeof out, "% .*f", places, wide);
    std::string text = out;
    // Removes the zero before the point, " 0.5" to " .5". Zero itself has already returned, so the
    // digit at index 1 is never the whole number.
    if (text[1] == '0') text.erase(1, 1);
    return text;
  }
  // One digit keeps only the sign and that digit, without the point; more digits need two extra
  // characters for sign and point, so 1.5 takes 4.
  std::string text(t, static_cast<size_t>(count == 1 ? 2 : count + 2));
  text += t[9];
  text += t[10];
  // The exponents of singles run from -45 to 38, so their results have two exponent digits.
  if (e < -99 || e > 99) text += t[11];
  text += t[12];
  text += t[13];
  return text;
}

// Every bit pattern with the given stride, and every single whose exact
// value is a tie at seven digits (the integers 10000005 to 16777215 ending
// in 5, and the halves from 1000000.5 up): the rounding rule shows there.
// IRR_ALL_FLOATS=1 checks all 2^32 patterns (about an hour).
TEST(format_single, agrees_with_the_platforms_formatted_print) {
  const uint32_t base = temp_string_count();
  const bool all = std::getenv("IRR_ALL_FLOATS") != nullptr;
  // The step is odd, so the low bits of the pattern vary along with the high ones; it gives
  // roughly a million values.
  const uint64_t stride = all ? 1 : 4099;
  uint64_t checked = 0, differing = 0;
  auto check = [&](float v) {
    managed_string* s = format_single(v);
    const std::string got = text_of(s);
    // Released inside the loop, because otherwise each checked value would leave one more
    // temporary behind.
    release_temp_strings(base, 0);
    ++checked;
    // The counter rises on every mismatch, but only the first ten are reported, so a broad failure
    // doesn't flood the log.
    if (got != printf_reference(v) && ++differing <= 10)
      ADD_FAILURE() << "value " << v << ": got \"" << got << "\", printf gives \"" << printf_reference(v) << '"';
  };
  // The counter needs 64 bits: a 32-bit one could never exceed 0xFFFFFFFF, and the loop would not
  // end.
  for (uint64_t bits = 0; bits <= 0xFFFFFFFFu; bits += stride) {
    uint32_t b = static_cast<uint32_t>(bits);
    float v;
    std::memcpy(&v, &b, sizeof v);
    check(v);
  }
  // These integers lie below 2^24, so a single holds each one exactly and the final 5 is a true
  // tie.
  for (int n = 10000005; n <= 16777215; n += 10) check(static_cast<float>(n));
  // Below 2^21 a single still holds halves exactly. The odd step of 7 alternates even and odd
  // integers, so ties occur that must round down as well as up.
  for (int n = 1000000; n < 2097152; n += 7) check(static_cast<float>(n) + 0.5f);
  EXPECT_EQ(differing, 0u) << "of " << checked;
}

TEST(format_single, result_is_one_tracked_temporary_released_by_the_clean_up) {
  string_storage_init();
  const uint32_t base = temp_string_count();
  // Read before the conversion, so that the last check can show the release gives back all heap
  // space the result took.
  const size_t used = string_storage.heap_used;
  managed_string* s = format_single(3.5f);
  EXPECT_TRUE(s->is_temp);
  // The index counts from zero: with base temporaries present, the new one takes slot base.
  EXPECT_EQ(s->temp_index, base);
  EXPECT_EQ(temp_string_count(), base + 1);
  release_temp_strings(base, 0);
  EXPECT_EQ(temp_string_count(), base);
  EXPECT_EQ(string_storage.heap_used, used);
}

struct parse_case {
  std::string text;
  long double value;
};

class parse_number_text_test : public ::testing::TestWithParam<parse_case> {};

TEST_P(parse_number_text_test, reads_as_far_as_the_number_goes) {
  const parse_case& c = GetParam();
  pending_error.store(0);
  const uint32_t base = temp_string_count();
  managed_string* s = string_from_text(c.text.data(), static_cast<int32_t>(c.text.size()));
  EXPECT_EQ(parse_number_text(s), c.value) << '"' << c.text << '"';
  // Text that is no number, or only starts as one, gives the value read so far and raises no
  // error.
  EXPECT_EQ(pending_error.load(), 0u);
  EXPECT_EQ(s->length, static_cast<int32_t>(c.text.size()));  // not consumed
  release_temp_strings(base, 0);
}

// Reading stops at the first character that can't continue the number, so "5-3" gives 5 and
// "1.2.3" gives 1.2. An exponent letter without digits is dropped, and D works like E. A second
// sign leaves no number at all, hence 0 for "--7".
INSTANTIATE_TEST_SUITE_P(
    decimal, parse_number_text_test,
    ::testing::Values(
        parse_case{"12", 12}, parse_case{"05", 5}, parse_case{"30", 30}, parse_case{"12abc", 12},
        parse_case{"-.5", -0.5L}, parse_case{"1.2.3", 1.2L}, parse_case{"5-3", 5},
        parse_case{"1E3", 1000}, parse_case{"1D3", 1000}, parse_case{"1e-3", 0.001L},
        parse_case{"1E", 1}, parse_case{"E5", 0}, parse_case{".", 0}, parse_case{"-0", 0},
        parse_case{"", 0}, parse_case{"+7", 7}, parse_case{"--7", 0}, parse_case{"0.05", 0.05L},
        parse_case{"12.50", 12.5L}, parse_case{"1.5E+2", 150}, parse_case{"2.5d-1", 0.25L},
        // Leading zeros of the exponent are not counted against its 18 digits.
        parse_case{"1E-00000000000000000000003", 0.001L},
        // Integers too long for 64 bits go through the general reader.
        parse_case{"1234567890123456789", 1234567890123456789.0L},
        parse_case{"-9223372036854775808", -9223372036854775808.0L},
        parse_case{"123456789012345678", 123456789012345678.0L}));

// Blanks and tabs are skipped anywhere in a decimal number, but after an ampersand they end the
// reading: "& H1F" has no radix letter and "&H1 F" stops at 1.
INSTANTIATE_TEST_SUITE_P(
    blanks, parse_number_text_test,
    ::testing::Values(parse_case{"1 2 3", 123}, parse_case{"- 5", -5}, parse_case{"\t-\t.5", -0.5L},
                      parse_case{" 1 . 5 E 1 ", 15}, parse_case{"  &H1F", 31}, parse_case{"& H1F", 0},
                      parse_case{"&H1 F", 1}));

// The digits fill a signed 64-bit integer, so sixteen F digits read as -1 and a lone top bit as
// the lowest value. Leading zeros don't use up any of that room. A digit outside the radix ends
// the number, so "&O18" gives 1.
INSTANTIATE_TEST_SUITE_P(
    hexadecimal_and_octal, parse_number_text_test,
    ::testing::Values(parse_case{"&H1F", 31}, parse_case{"&h1f", 31}, parse_case{"&O17", 15},
                      parse_case{"&o17", 15}, parse_case{"&O18", 1}, parse_case{"&B101", 0},
                      parse_case{"&H", 0}, parse_case{"&", 0}, parse_case{"&HG", 0},
                      parse_case{"&HFFFFFFFFFFFFFFFF", -1}, parse_case{"-&H10", 0},
                      parse_case{"&H7FFFFFFFFFFFFFFF", 9223372036854775807.0L},
                      parse_case{"&H00000000000000000000000001", 1},
                      parse_case{"&O1777777777777777777777", -1},
                      parse_case{"&O0001000000000000000000000", -9223372036854775808.0L}));

struct overflow_case {
  const char* text;
};

class radix_overflow_test : public ::testing::TestWithParam<overflow_case> {};

TEST_P(radix_overflow_test, raises_overflow_and_gives_zero) {
  // Cleared first, so the code found afterwards can only come from this call.
  pending_error.store(0);
  managed_string* s = string_from_c_text(GetParam().text);
  EXPECT_EQ(parse_number_text(s), 0);
  EXPECT_EQ(pending_error.load(), 6u);
}

// Hexadecimal 1 with sixteen zeros is 16^16 = 2^64, the first value that no longer fits; octal 2
// with 21 zeros is the same number.
INSTANTIATE_TEST_SUITE_P(too_many_digits, radix_overflow_test,
                         ::testing::Values(overflow_case{"&H10000000000000000"},
                                           overflow_case{"&H00FFFFFFFFFFFFFFFFF"},
                                           overflow_case{"&O2000000000000000000000"},
                                           overflow_case{"&O17777777777777777777777"}));

TEST(parse_number_text, long_texts_keep_their_magnitude) {
  // More significant digits than the store holds: the rest still scales.
  const std::string big = "1" + std::string(399, '0');
  // 1E399 lies beyond the range of a double, so this holds only if the value stays in extended
  // precision all the way.
  EXPECT_EQ(parse_number_text(string_from_text(big.data(), static_cast<int32_t>(big.size()))), 1E399L);
  const std::string digits = std::string(300, '7') + ".25";
  const long double v = parse_number_text(string_from_text(digits.data(), static_cast<int32_t>(digits.size())));
  // The quotient is formed in long double and is close to 1; only then can it be narrowed without
  // harm.
  EXPECT_NEAR(static_cast<double>(v / 7.777777777777777777e299L), 1.0, 1e-15);
  // The 5 stands in the 301st decimal place, so the zeros after the point must count towards the
  // scale although they are not significant digits.
  const std::string tiny = "." + std::string(300, '0') + "5";
  EXPECT_EQ(parse_number_text(string_from_text(tiny.data(), static_cast<int32_t>(tiny.size()))), 5E-301L);
  const std::string huge_exponent = "1E99999";
  EXPECT_TRUE(std::isinf(parse_number_text(string_from_c_text(huge_exponent.c_str()))));
}

TEST(parse_number_text, nineteenth_exponent_digit_ends_the_reading) {
  // 18 exponent digits are taken; the 19th and what follows are not read.
  EXPECT_EQ(parse_number_text(string_from_c_text("5E-0000000000000000001")), 0.5L);
  // An exponent around minus 10^17 is far below the range of a long double, so the result
  // underflows to zero.
  EXPECT_EQ(parse_number_text(string_from_c_text("5E-1000000000000000000")), 0.0L);
}

}  // namespace
