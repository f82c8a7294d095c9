// The split of the typed clock time into hours of the day.
#include <gtest/gtest.h>

#include <string>

#include "calc/time_split.h"
#include "runtime/lifecycle_flags.h"
#include "runtime/managed_string.h"
#include "runtime/numeric.h"
#include "tests/support/scripted_box.h"

// The rows share one entry, index 1, so each row must also overwrite what the row before it left:
// the empty text after 7:30pm has to bring hour, minute and total back to 0.
TEST(split_time_text, hours_before_the_colon_minutes_from_the_last_two_characters) {
  static_pool_init();
  string_storage_init();
  calculator_variables v = create_calculator_variables();
  v.scalars->entry_index = 1;
  const uint32_t base = temp_string_count();
  // 12:30:45 takes 12 from before the first colon and 45 from the end, so 12 * 60 + 45 = 765. In
  // 12:5 the last two characters are :5, which count as 0 and leave 720.
  const struct {
    const char* text;
    float hour, minute, minutes_of_day;
  } cases[] = {
      {"12:30", 12, 30, 750}, {"9:05", 9, 5, 545},       {"1230", 0, 30, 30},  {"12:5", 12, 0, 720},
      {"12:30:45", 12, 45, 765}, {"7:30pm", 7, 0, 420}, {"", 0, 0, 0},        {"00", 0, 0, 0},
      {"0:00", 0, 0, 0},      {" 6 : 1 5", 6, 5, 365},   {"-1:30", -1, 30, -30},
  };
  for (const auto& c : cases) {
    string_assign(v.time_text.data[1], string_from_c_text(c.text));
    // Brings the count back to base before the call, so that the check below measures the split
    // alone.
    release_temp_strings(base, 0);
    split_time_text(v, base);
    EXPECT_EQ(v.scalars->clock_hour, c.hour) << c.text;
    EXPECT_EQ(v.scalars->clock_minute, c.minute) << c.text;
    EXPECT_EQ(v.minutes_of_day.data[1], c.minutes_of_day) << c.text;
    EXPECT_EQ(v.hours_of_day.data[1], static_cast<float>(c.minutes_of_day / 60.0L)) << c.text;
    EXPECT_EQ(temp_string_count(), base) << c.text;
    EXPECT_EQ(pending_error.load(), 0u);
  }
}

TEST(split_time_text, too_many_hexadecimal_digits_before_the_colon_is_overflow_at_line_41) {
  script_message_boxes({box_answer::yes});
  static_pool_init();
  string_storage_init();
  calculator_variables v = create_calculator_variables();
  v.scalars->entry_index = 1;
  const uint32_t base = temp_string_count();
  string_assign(v.time_text.data[1], string_from_c_text("&H11111111111111111:30"));
  split_time_text(v, base);
  const auto boxes = shown_boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Line:41\nOverflow\nContinue?");
  // After Yes the hour counts as 0 and the 30 minutes still go in: 30 / 60 = 0.5.
  EXPECT_EQ(v.scalars->clock_hour, 0);
  EXPECT_EQ(v.hours_of_day.data[1], 0.5f);
}
