// A whole text taken as the input line takes a typed entry: accepted only
// when every key of it would have been, with the value the line leaves.
#include "console/typed_entry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "console/field_validation.h"
#include "runtime/managed_string.h"

namespace {

// The value is compared only when taken is true; the 0 in a refused row is a filler.
struct number_case {
  const char* text;
  bool taken;
  float value;
};

// The test library finds this by argument lookup and names a failing case by its text instead of
// by the bytes of the struct.
void PrintTo(const number_case& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class typed_number : public testing::TestWithParam<number_case> {};

TEST_P(typed_number, is_taken_only_as_the_line_would_take_it) {
  const number_case& c = GetParam();
  // No accepted case yields -7, so a value still at -7 means that nothing was written.
  float target = -7.0f;
  const bool taken = take_typed_entry(input_type_single, &target, reinterpret_cast<const uint8_t*>(c.text),
                                      static_cast<int32_t>(std::strlen(c.text)));
  EXPECT_EQ(taken, c.taken);
  if (taken) {
    EXPECT_EQ(target, c.value);
  } else {
    EXPECT_EQ(target, -7.0f) << "a refused text leaves the target alone";
  }
}

// The prefixed forms are worked out in their own base: &H320 is 3 * 256 + 2 * 16 = 800 and &O17 is
// 8 + 7 = 15. 34028235E31 is the largest single, and an entry with no digits counts as 0.
INSTANTIATE_TEST_SUITE_P(
    entries, typed_number,
    testing::Values(number_case{"800", true, 800.0f}, number_case{"-50", true, -50.0f}, number_case{".5", true, 0.5f},
                    number_case{"0.5", true, 0.5f}, number_case{"8E2", true, 800.0f},
                    number_case{"&H320", true, 800.0f}, number_case{"&O17", true, 15.0f},
                    number_case{"1E", true, 1.0f}, number_case{"", true, 0.0f}, number_case{"-", true, 0.0f},
                    // Quotes are the line's, not the number's.
                    number_case{"\"800\"", true, 800.0f}, number_case{"\"\"", true, 0.0f},
                    number_case{"34028235E31", true, 3.4028235E38f}));

INSTANTIATE_TEST_SUITE_P(
    refused, typed_number,
    testing::Values(number_case{"06", false, 0}, number_case{"00", false, 0}, number_case{"1.E5", false, 0},
                    number_case{"1D3", false, 0}, number_case{"12345.6789", false, 0},
                    number_case{"34028236E31", false, 0}, number_case{"800 ", false, 0},
                    number_case{"8,00", false, 0}, number_case{"\"8\"0", false, 0}, number_case{"8\t", false, 0},
                    number_case{"abc", false, 0}, number_case{"\xC2\xB0", false, 0},
                    // Valid as a whole, yet its first 39 digits already
                    // exceed the largest single: that key would be refused.
                    number_case{"340282360000000000000000000000000000000E-1", false, 0}));

// The counterpart of the last refused case: with its exponent the text is about 3.4E37, which fits
// a single, so only a check of each prefix can refuse it.
TEST(typed_number, a_text_the_whole_line_accepts_can_still_be_untypable) {
  const char* text = "340282360000000000000000000000000000000E-1";
  EXPECT_TRUE(validate_single_field(reinterpret_cast<const uint8_t*>(text), int32_t(std::strlen(text))).valid);
}

// The key-by-key verdict, as the line reaches it.
bool typed_key_by_key(const std::string& text) {
  // Each prefix is the line after one more key, and the first refused prefix settles the verdict.
  // An empty text has no prefix to refuse and comes out true.
  for (size_t n = 1; n <= text.size(); ++n)
    if (!single_field_accepted(reinterpret_cast<const uint8_t*>(text.data()), static_cast<int32_t>(n))) return false;
  return true;
}

// Plain decimals are taken on the whole text's verdict alone: the same as
// the key-by-key one for every text of digits, points and a leading minus
// up to five keys, and for a sample of longer ones.
TEST(typed_number, a_plain_decimal_is_taken_exactly_when_every_key_of_it_is) {
  // The minus stands last so that a remainder by 11 instead of 12 leaves it out.
  const char alphabet[] = "0123456789.-";
  std::vector<std::string> texts;
  // Every text of one to five characters, 12 + 144 + 1728 + 20736 + 248832 = 271452 in all, with
  // the minus in any position.
  for (int n = 1; n <= 5; ++n) {
    long count = 1;
    for (int i = 0; i < n; ++i) count *= 12;
    for (long c = 0; c < count; ++c) {
      std::string t;
      // Reads c as a number in base 12, lowest digit first. With n = 2 and c = 23 the digits are
      // 11 and 1, which gives the text -1.
      for (long x = c, i = 0; i < n; ++i, x /= 12) t += alphabet[x % 12];
      texts.push_back(t);
    }
  }
  // A fixed seed gives the same texts on every run, so a failure can be repeated. The unsigned
  // arithmetic wraps by definition.
  uint32_t seed = 12345;
  for (int k = 0; k < 200000; ++k) {
    std::string t;
    // Lengths run from 6 to 17. The shift drops the low bits, which repeat after short periods in
    // a generator of this kind.
    const int n = 6 + static_cast<int>((seed = seed * 1103515245 + 12345) >> 16) % 12;
    // Only the first character is drawn from all 12, so in these longer texts a minus can only
    // lead.
    for (int i = 0; i < n; ++i) t += alphabet[((seed = seed * 1103515245 + 12345) >> 16) % (i == 0 ? 12 : 11)];
    texts.push_back(t);
  }
  for (const std::string& t : texts) {
    float value = 0;
    const bool taken = take_typed_entry(input_type_single, &value, reinterpret_cast<const uint8_t*>(t.data()),
                                        static_cast<int32_t>(t.size()));
    // Stops at the first text on which the two verdicts differ, since one cause could otherwise
    // print thousands of failures.
    ASSERT_EQ(taken, typed_key_by_key(t)) << '"' << t << '"';
  }
}

struct text_case {
  const char* typed;
  bool taken;
  const char* value;
};

class typed_text : public testing::TestWithParam<text_case> {};

TEST_P(typed_text, keeps_what_the_line_splits_off) {
  // The string storage has to be set up before the temporary target is made.
  string_storage_init();
  const text_case& c = GetParam();
  managed_string* target = string_new_temp(0, false);
  const bool taken = take_typed_entry(input_type_text, target, reinterpret_cast<const uint8_t*>(c.typed),
                                      static_cast<int32_t>(std::strlen(c.typed)));
  EXPECT_EQ(taken, c.taken);
  if (taken) {
    // Built from the stored length, so the comparison does not depend on a terminating zero.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(target->text), static_cast<size_t>(target->length)),
              c.value);
  }
}

// A comma is kept inside quotes and refused outside them. Quotes around the whole text are
// stripped, text after a closing quote is refused, and a leading blank stays.
INSTANTIATE_TEST_SUITE_P(
    times, typed_text,
    testing::Values(text_case{"12:30", true, "12:30"}, text_case{"7:30pm", true, "7:30pm"},
                    text_case{" 9:05", true, " 9:05"}, text_case{"\"12,30\"", true, "12,30"},
                    text_case{"12,30", false, ""}, text_case{"\"12\":30", false, ""}, text_case{"12\t30", false, ""},
                    text_case{"", true, ""}));

TEST(typed_text, longer_than_the_line_is_refused) {
  string_storage_init();
  managed_string* target = string_new_temp(0, false);
  // The two lengths on either side of the limit: 255 characters fit and 256 do not.
  const std::string fits(255, '1'), too_long(256, '1');
  EXPECT_TRUE(take_typed_entry(input_type_text, target, reinterpret_cast<const uint8_t*>(fits.data()), 255));
  EXPECT_FALSE(take_typed_entry(input_type_text, target, reinterpret_cast<const uint8_t*>(too_long.data()), 256));
}

}  // namespace
