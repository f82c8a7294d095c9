// The whole dialogue, headless: the real main routine on its own thread,
// the real text page and key queue, keys pressed through the host keyboard
// callbacks, message boxes answered by a script, the screen read as text.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "calc/main_routine.h"
#include "console/text_page.h"
#include "runtime/lifecycle_flags.h"
#include "runtime/managed_string.h"
#include "runtime/numeric.h"
#include "tests/support/key_typing.h"
#include "tests/support/page_text.h"
#include "tests/support/scripted_box.h"

namespace {

std::string padded(const std::string& s) { return s + std::string(80 - s.size(), ' '); }

// The result line: three numbers, each followed by a blank, in the zones
// that begin at columns 1, 15 and 29.
std::string result_line(const std::string& a, const std::string& b, const std::string& c) {
  std::string line = a + " ";
  line.resize(14, ' ');
  line += b + " ";
  line.resize(28, ' ');
  line += c + " ";
  return padded(line);
}

class dialogue : public testing::Test {
 protected:
  void SetUp() override {
    script_message_boxes({});
    static_pool_init();
    string_storage_init();
    create_text_screen();
    std::thread(main_routine).detach();
  }

  static std::vector<std::string> screen() { return page_text(*shown_page.load()); }

  // Waits until row (1-based) reads text.
  static bool row_reads(int row, const std::string& text, int ms = 3000) {
    return becomes_true([&] { return screen()[row - 1] == padded(text); }, ms);
  }

  static bool parked(int ms = 3000) {
    return becomes_true([] { return (stopped_threads.load() & 1) != 0; }, ms);
  }
};

}  // namespace

TEST_F(dialogue, june_worked_example_prints_its_result_line_in_print_zones) {
  ASSERT_TRUE(row_reads(1, "Month =? "));
  type_text("6\r21\r12:00\r800\r");
  ASSERT_TRUE(row_reads(6, "Time = (as **:**, 0 to exit)? "));
  const std::vector<std::string> rows = screen();
  EXPECT_EQ(rows[0], padded("Month =? 6"));
  EXPECT_EQ(rows[1], padded("Day =? 21"));
  EXPECT_EQ(rows[2], padded("Time = (as **:**, 0 to exit)? 12:00"));
  EXPECT_EQ(rows[3], padded("Total radiation = (in W)? 800"));
  EXPECT_EQ(rows[4], result_line(" 76.81172", " 317.8721", " 495.1882"));
  EXPECT_EQ(rows[24], padded(""));
}

TEST_F(dialogue, march_worked_example_takes_the_third_branch) {
  type_text("3\r21\r12:00\r900\r");
  ASSERT_TRUE(row_reads(6, "Time = (as **:**, 0 to exit)? "));
  EXPECT_EQ(screen()[4], result_line(" 53.90693", " 148.5", " 930.004"));
}

TEST_F(dialogue, refused_keys_never_stay_on_the_screen) {
  // A letter, a second leading zero, D as an exponent, a ninth digit with
  // a fraction: each is taken back at once.
  type_text("1x2\r05\r7:3O\r12345.6789\r");
  ASSERT_TRUE(row_reads(6, "Time = (as **:**, 0 to exit)? "));
  const std::vector<std::string> rows = screen();
  EXPECT_EQ(rows[0], padded("Month =? 12"));
  EXPECT_EQ(rows[1], padded("Day =? 0"));
  EXPECT_EQ(rows[2], padded("Time = (as **:**, 0 to exit)? 7:3O"));
  EXPECT_EQ(rows[3], padded("Total radiation = (in W)? 12345.678"));
  type_text("1\r1D5\r");
  ASSERT_TRUE(row_reads(7, "Total radiation = (in W)? 15"));
}

TEST_F(dialogue, many_entries_scroll_rows_1_to_24_and_leave_row_25_blank) {
  type_text("6\r21\r");
  for (int i = 0; i < 10; ++i) type_text("12:00\r800\r");
  ASSERT_TRUE(becomes_true([] { return screen()[23] == padded("Time = (as **:**, 0 to exit)? "); }, 5000));
  const std::vector<std::string> rows = screen();
  EXPECT_EQ(rows[22], result_line(" 76.81172", " 317.8721", " 495.1882"));
  EXPECT_EQ(rows[21], padded("Total radiation = (in W)? 800"));
  EXPECT_EQ(rows[0], padded("Total radiation = (in W)? 800"));  // month and day scrolled away
  EXPECT_EQ(rows[24], padded(""));
  EXPECT_EQ(shown_page.load()->cursor_row, 24);
}

TEST_F(dialogue, month_14_reports_line_28_and_yes_computes_from_element_0) {
  script_message_boxes({box_answer::yes});
  type_text("14\r21\r12:00\r800\r");
  ASSERT_TRUE(row_reads(6, "Time = (as **:**, 0 to exit)? "));
  const auto boxes = shown_boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, "Unhandled Error #9");
  EXPECT_EQ(boxes[0].text, "Line:28\nSubscript out of range\nContinue?");
  EXPECT_EQ(boxes[0].buttons, box_buttons::yes_no);
  // Element 0 holds 0 days: January 21st's sun is lower than June's.
  const std::string result = screen()[4];
  EXPECT_NE(result, result_line(" 76.81172", " 317.8721", " 495.1882"));
  EXPECT_EQ(result.substr(0, 3), " 33");
}

TEST_F(dialogue, month_14_answered_no_ends_without_the_prompt) {
  script_message_boxes({box_answer::no});
  type_text("14\r21\r12:00\r800\r");
  ASSERT_TRUE(parked());
  EXPECT_EQ(end_requested.load(), 1);
  EXPECT_EQ(screen()[4], padded(""));
  EXPECT_EQ(screen()[24], padded(""));
}

TEST_F(dialogue, time_0_shows_the_end_prompt_and_only_a_later_key_ends) {
  type_text("6\r21\r0\rab");  // the letters are type-ahead
  ASSERT_TRUE(row_reads(25, "Press any key to continue"));
  EXPECT_EQ(screen()[2], padded("Time = (as **:**, 0 to exit)? 0"));
  std::this_thread::sleep_for(std::chrono::milliseconds(250));
  EXPECT_EQ(end_requested.load(), 0);
  press_key('q');
  ASSERT_TRUE(parked(1000));
  EXPECT_EQ(end_requested.load(), 1);
}

TEST_F(dialogue, times_00_and_0_00_are_midnight_not_the_end) {
  type_text("6\r21\r00\r800\r0:00\r800\r");
  ASSERT_TRUE(row_reads(9, "Time = (as **:**, 0 to exit)? ", 5000));
  const std::vector<std::string> rows = screen();
  EXPECT_EQ(rows[4], rows[7]);
  EXPECT_EQ(rows[4].substr(0, 1), "-");  // the sun is below the horizon at midnight
  EXPECT_EQ(end_requested.load(), 0);
}

TEST_F(dialogue, the_exit_during_line_input_parks_the_main_routine) {
  ASSERT_TRUE(row_reads(1, "Month =? "));
  type_text("1");
  exit_in_progress.store(1);
  ASSERT_TRUE(parked(500));
  EXPECT_EQ(end_requested.load(), 0);
}
