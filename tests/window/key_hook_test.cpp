// The second X connection's keys on a real window: Pause, Break (also as
// Ctrl+Scroll Lock and Ctrl+F15), the press of Shift+Tab and Ctrl with
// character keys, typed through the test
// extension as a person's keyboard would deliver them.
#include "console/key_events.h"
#include "host/x_key_hook.h"
#include "runtime/lifecycle_flags.h"
#include "runtime/managed_string.h"
#include "tests/support/xvfb_server.h"

// Before Xlib, whose None macro clashes with a name inside the test library.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

using clock_type = std::chrono::steady_clock;

// A plain mapped window of the test's own, watched by the hook.
struct hooked_window {
  Display* display = nullptr;
  Window window = 0;
  explicit hooked_window(const xvfb_server& server) {
    display = XOpenDisplay(server.display_name.c_str());
    if (!display) return;
    window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 64, 64, 0, 0, 0);
    XStoreName(display, window, "hooked");
    XSelectInput(display, window, StructureNotifyMask);
    XMapWindow(display, window);
    for (XEvent e;;) {
      XNextEvent(display, &e);
      if (e.type == MapNotify) break;
    }
  }
  ~hooked_window() {
    if (display) XCloseDisplay(display);
  }
};

// Common layouts give the F15 key another symbol. Binds F15 to a spare
// keycode for as long as the server runs, so it is typed from a fixed key
// (xdotool's own stand-in keycode is unmapped again before the hook looks).
bool give_f15_a_key(Display* display) {
  int low = 0, high = 0;
  XDisplayKeycodes(display, &low, &high);
  int per_code = 0;
  KeySym* map = XGetKeyboardMapping(display, static_cast<KeyCode>(low), high - low + 1, &per_code);
  if (!map) return false;
  int spare = 0;
  for (int code = high; code >= low && spare == 0; --code) {
    bool empty = true;
    for (int i = 0; i < per_code; ++i) empty = empty && map[(code - low) * per_code + i] == NoSymbol;
    if (empty) spare = code;
  }
  XFree(map);
  if (spare == 0) return false;
  KeySym f15 = XK_F15;
  XChangeKeyboardMapping(display, spare, 1, &f15, 1);
  XSync(display, False);
  return true;
}

// Drains the hook for a while so that every event typed has arrived.
void drain_for(int ms) {
  const auto end = clock_type::now() + std::chrono::milliseconds(ms);
  while (clock_type::now() < end) {
    drain_x_key_hook();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

std::vector<std::string> queued_keys() {
  std::vector<std::string> keys;
  for (;;) {
    managed_string* s = read_key();
    if (s->length == 0) break;
    keys.emplace_back(reinterpret_cast<const char*>(s->text), static_cast<size_t>(s->length));
  }
  return keys;
}

struct typed_case {
  const char* name;
  const char* keys;       // xdotool key name
  int32_t modifier_code;  // what the library's own callback reports for the modifier, 0 none
  std::vector<std::string> expected;
  bool ends = false;  // the press requests the end of the program
};

class hook_keys : public testing::TestWithParam<typed_case> {};

TEST_P(hook_keys, reach_the_queue_with_the_table_codes) {
  const typed_case& c = GetParam();
  xvfb_server server;
  ASSERT_TRUE(server.running());
  hooked_window w(server);
  ASSERT_NE(w.window, 0u);
  string_storage_init();
  ASSERT_TRUE(start_x_key_hook(w.window));
  EXPECT_TRUE(x_key_hook_active());

  // The modifier's own press comes through the library's special-key
  // callback, which this test has not got: hand it over directly.
  // After the hook has started: it must follow a changed keyboard map.
  ASSERT_TRUE(give_f15_a_key(w.display));
  if (c.modifier_code) key_down(c.modifier_code);
  ASSERT_TRUE(type_keys(server, w.window, {c.keys}));
  drain_for(300);
  EXPECT_EQ(queued_keys(), c.expected) << "exactly one entry per press";
  EXPECT_EQ(end_requested.load(), c.ends ? 1 : 0);
  EXPECT_FALSE(key_held(key_scroll_lock_held) || key_held(key_scroll_lock_alternative))
      << "a release matches its press";
}

INSTANTIATE_TEST_SUITE_P(
    cases, hook_keys,
    testing::Values(typed_case{"shift_tab", "shift+Tab", key_left_shift, {std::string("\0\x0f", 2)}},
                    typed_case{"ctrl_backspace", "ctrl+BackSpace", key_left_ctrl, {"\x7f"}},
                    typed_case{"ctrl_h", "ctrl+h", key_left_ctrl, {"\x08"}},
                    typed_case{"ctrl_2", "ctrl+2", key_left_ctrl, {std::string("\0\x03", 2)}},
                    typed_case{"ctrl_6", "ctrl+6", key_left_ctrl, {"\x1e"}},
                    typed_case{"ctrl_enter", "ctrl+Return", key_left_ctrl, {"\x0a"}},
                    typed_case{"ctrl_delete", "ctrl+Delete", key_left_ctrl, {std::string("\0\x93", 2)}},
                    // Break for keyboards without Pause; alone, these keys are no break.
                    typed_case{"ctrl_scroll_lock", "ctrl+Scroll_Lock", key_left_ctrl, {}, true},
                    typed_case{"ctrl_f15", "ctrl+F15", key_right_ctrl, {}, true},
                    typed_case{"scroll_lock_alone", "Scroll_Lock", 0, {}},
                    typed_case{"f15_alone", "F15", 0, {}},
                    // Plain keys are the library's: the hook leaves them alone.
                    typed_case{"plain_letter", "a", 0, {}}),
    [](const testing::TestParamInfo<typed_case>& info) { return std::string(info.param.name); });

TEST(hook_keys, pause_pauses_and_is_released_again) {
  xvfb_server server;
  ASSERT_TRUE(server.running());
  hooked_window w(server);
  ASSERT_NE(w.window, 0u);
  ASSERT_TRUE(start_x_key_hook(w.window));

  ASSERT_TRUE(type_keys(server, w.window, {"Pause"}));
  drain_for(300);
  EXPECT_EQ(paused.load(), 1);
  EXPECT_EQ(statement_event_flag.load(), 1);
  EXPECT_FALSE(key_held(key_pause)) << "the release matched its press";
  EXPECT_EQ(end_requested.load(), 0);
}

TEST(hook_keys, ctrl_pause_is_break_even_when_ctrl_is_let_go_first) {
  xvfb_server server;
  ASSERT_TRUE(server.running());
  hooked_window w(server);
  ASSERT_NE(w.window, 0u);
  ASSERT_TRUE(start_x_key_hook(w.window));

  ASSERT_EQ(run_xdotool(server, {"windowfocus", "--sync", std::to_string(w.window)}), 0);
  ASSERT_EQ(run_xdotool(server, {"keydown", "ctrl", "keydown", "Pause", "keyup", "ctrl", "keyup", "Pause"}), 0);
  drain_for(300);
  EXPECT_EQ(end_requested.load(), 1);
  EXPECT_EQ(paused.load(), 0) << "Break is not Pause";
  EXPECT_FALSE(key_held(key_break)) << "the release matched by key, not by symbol";
}

}  // namespace
