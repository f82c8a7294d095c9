// The end prompt runs on a detached thread, because it parks that thread
// for good; the test watches the screen and the lifecycle flags.
#include "host/program_end.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "console/key_events.h"
#include "console/text_page.h"
#include "runtime/lifecycle_flags.h"
#include "runtime/managed_string.h"
#include "tests/support/key_typing.h"
#include "tests/support/page_text.h"

namespace {

const std::string prompt_row =
    "Press any key to continue" + std::string(80 - 25, ' ');

class end_prompt : public testing::Test {
 protected:
  void SetUp() override {
    string_storage_init();
    create_text_screen();
    // The dialogue filled the screen; its last rows must stay.
    for (int i = 1; i <= 30; ++i) print_literal("entry " + std::to_string(i), 1);
    print_literal("Time = ? 0", 0);
  }

  static void start() { std::thread(end_program).detach(); }

  static bool prompt_shown() { return page_row(*shown_page.load(), 25) == prompt_row; }
  static bool parked() { return (stopped_threads.load() & 1) != 0; }
};

TEST_F(end_prompt, only_a_key_pressed_after_the_prompt_ends_the_program) {
  press_key('a');   // type-ahead
  press_key('\r');
  start();
  ASSERT_TRUE(becomes_true(prompt_shown, 2000));
  EXPECT_EQ(page_row(*shown_page.load(), 1), "entry 8" + std::string(73, ' '));
  EXPECT_EQ(page_row(*shown_page.load(), 24), "Time = ? 0" + std::string(70, ' '));

  // Type-ahead is gone, and a modifier alone queues no key.
  special_key_event(112, true);
  special_key_event(112, false);
  std::this_thread::sleep_for(std::chrono::milliseconds(350));
  EXPECT_EQ(end_requested.load(), 0);
  EXPECT_FALSE(parked());

  press_key('b');
  EXPECT_TRUE(becomes_true([] { return end_requested.load() == 1; }, 2000));
  EXPECT_TRUE(becomes_true(parked, 1000));
  EXPECT_TRUE(prompt_shown());
}

TEST_F(end_prompt, the_orderly_exit_parks_it_without_a_key) {
  start();
  ASSERT_TRUE(becomes_true(prompt_shown, 2000));
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  EXPECT_FALSE(parked());
  exit_in_progress.store(1);
  EXPECT_TRUE(becomes_true(parked, 1000));
  EXPECT_EQ(end_requested.load(), 0);
}

}  // namespace
