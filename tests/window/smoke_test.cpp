// The calculator as a whole in a real window on a private X server: the
// window, the first prompt read back from the window's pixels, a worked
// entry with its result line, and every way of ending the program.
#include "tests/support/program_session.h"

// Before Xlib, whose None macro clashes with a name inside the test library.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

namespace {

using clock_type = std::chrono::steady_clock;

TEST(calculator_window, worked_entry_from_first_prompt_to_exit) {
  program_session s;
  ASSERT_TRUE(s.server.running());
  ASSERT_TRUE(start_program(s, IRR_PROGRAM_PATH)) << "no window titled Untitled";
  ASSERT_TRUE(wait_viewable(s));
  window_geometry g;
  ASSERT_TRUE(read_window_geometry(s.display, s.window, g));
  EXPECT_EQ(g.width, 640);
  EXPECT_EQ(g.height, 400);

  EXPECT_TRUE(wait_for_row(s, 1, "Month =?")) << s.last_seen;
  ASSERT_TRUE(type_into(s, {"6", "Return", "2", "1", "Return"}));
  ASSERT_TRUE(type_into(s, {"1", "2", "colon", "0", "0", "Return", "8", "0", "0", "Return"}));
  EXPECT_TRUE(wait_for_row(s, 4, "Total radiation = (in W)? 800")) << s.last_seen;
  EXPECT_TRUE(wait_for_row(s, 5, " 76.81172      317.8721      495.1882")) << s.last_seen;
  EXPECT_TRUE(wait_for_row(s, 6, "Time = (as **:**, 0 to exit)?")) << s.last_seen;

  ASSERT_TRUE(type_into(s, {"0", "Return"}));
  EXPECT_TRUE(wait_for_row(s, 25, "Press any key to continue")) << s.last_seen;
  EXPECT_EQ(wait_for_exit(s, 300), session_still_running) << "ended before the key";
  ASSERT_TRUE(type_into(s, {"x"}));
  EXPECT_EQ(wait_for_exit(s, 3000), 0);
}

// Polls until the window has this size.
bool wait_for_size(program_session& s, int width, int height) {
  const auto deadline = clock_type::now() + std::chrono::seconds(5);
  window_geometry g;
  while (clock_type::now() < deadline) {
    if (read_window_geometry(s.display, s.window, g) && g.width == width && g.height == height) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

TEST(calculator_window, alt_enter_cycles_through_full_screen_and_back) {
  program_session s;  // its server's screen is 1024 by 768
  ASSERT_TRUE(s.server.running());
  ASSERT_TRUE(start_program(s, IRR_PROGRAM_PATH));
  ASSERT_TRUE(wait_viewable(s));
  ASSERT_TRUE(wait_for_row(s, 1, "Month =?")) << s.last_seen;

  // Stretched, stretched smooth, aspect kept, aspect kept smooth: full screen
  // throughout; the fifth press gives the 640 by 400 window back.
  for (int press = 1; press <= 5; ++press) {
    ASSERT_TRUE(type_into(s, {"alt+Return"}));
    if (press < 5) {
      EXPECT_TRUE(wait_for_size(s, 1024, 768)) << "press " << press;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // one presentation per press
  }
  EXPECT_TRUE(wait_for_size(s, 640, 400));
  move_to_corner(s);
  EXPECT_TRUE(wait_for_row(s, 1, "Month =?")) << "Alt+Enter queues no key; read " << s.last_seen;
  ASSERT_TRUE(type_into(s, {"ctrl+Pause"}));
  EXPECT_EQ(wait_for_exit(s, 3000), 0);
}

enum class ending { key_after_zero, answer_no, close_window, break_key };

const char* ending_name(ending e) {
  switch (e) {
    case ending::key_after_zero: return "key after 0";
    case ending::answer_no: return "No in the error report";
    case ending::close_window: return "close";
    case ending::break_key: return "Break";
  }
  return "";
}

// Repeats an action until the program ends, for keys that may arrive
// before the program listens for them. The exit status, or
// session_still_running.
template <typename action>
int act_until_exit(program_session& s, action act, int attempts = 20) {
  for (int i = 0; i < attempts; ++i) {
    act();
    const int status = wait_for_exit(s, 250);
    if (status != session_still_running) return status;
  }
  return session_still_running;
}

int start_and_end(program_session& s, ending how) {
  if (!start_program(s, IRR_PROGRAM_PATH)) return -100;
  if (!wait_viewable(s)) return -101;
  switch (how) {
    case ending::key_after_zero:
      type_into(s, {"6", "Return", "2", "1", "Return", "0", "Return"});
      return act_until_exit(s, [&] { type_into(s, {"space"}); });
    case ending::answer_no: {
      // Month 14 has no table entry: error 9 after the computation's statement.
      type_into(s, {"1", "4", "Return", "1", "Return", "1", "2", "colon", "0", "0", "Return"});
      type_into(s, {"8", "0", "0", "Return"});
      const unsigned long box = find_box(s, "Unhandled Error #9", 10000);
      if (box == 0) return -102;
      return act_until_exit(s, [&] { answer_box(s, box, "n"); }, 5);
    }
    case ending::close_window:
      return act_until_exit(s, [&] { send_close(s); }, 5);
    case ending::break_key:
      return act_until_exit(s, [&] { type_into(s, {"ctrl+Pause"}); });
  }
  return -103;
}

TEST(calculator_window, fifty_starts_and_ends_all_exit_with_status_zero) {
  program_session s;  // one server for all fifty runs
  ASSERT_TRUE(s.server.running());
  const ending endings[] = {ending::key_after_zero, ending::answer_no, ending::close_window, ending::break_key};
  for (int run = 0; run < 50; ++run) {
    const ending how = endings[run % 4];
    EXPECT_EQ(start_and_end(s, how), 0) << "run " << run << ", ended by " << ending_name(how);
  }
}

}  // namespace
