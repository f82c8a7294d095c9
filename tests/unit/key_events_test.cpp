// Key presses through the key table into the queue, and the presses that
// queue nothing: Pause, Break, Alt+Enter.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/key_events.h"
#include "runtime/lifecycle_flags.h"
#include "runtime/managed_string.h"

namespace {

class key_events : public ::testing::Test {
 protected:
  void SetUp() override {
    string_storage_init();
    base = temp_string_count();
  }

  // Everything waiting in the queue, one string per key.
  std::vector<std::string> drain() {
    std::vector<std::string> keys;
    for (;;) {
      managed_string* s = read_key();
      std::string key(reinterpret_cast<const char*>(s->text), s->length);
      release_temp_strings(base, 0);
      if (key.empty()) return keys;
      keys.push_back(key);
    }
  }

  uint32_t base = 0;
};

enum class via { code, character, special };

struct press_case {
  const char* name;
  std::vector<int32_t> held;  // modifier codes held during the press
  via how;
  int value;
  int host_modifiers;  // for character keys: 1 Shift, 2 Ctrl, 4 Alt
  std::string expected;
};

std::string ext(int scan) { return std::string(1, '\0') + char(scan); }

TEST_F(key_events, presses_translate_through_the_key_table) {
  const int32_t shift = key_left_shift, ctrl = key_right_ctrl, alt = key_left_alt;
  const press_case cases[] = {
      {"a", {}, via::character, 'a', 0, "a"},
      {"Shift+a arrives as A", {shift}, via::character, 'A', 1, "A"},
      {"Left", {}, via::special, 100, 0, ext(75)},
      {"F1", {}, via::special, 1, 0, ext(59)},
      {"F11", {}, via::special, 11, 0, ext(133)},
      {"Ctrl+F1", {ctrl}, via::special, 1, 0, ext(94)},
      {"Alt+F12", {alt}, via::special, 12, 0, ext(140)},
      {"Shift+Home stays Home", {shift}, via::special, 106, 0, ext(71)},
      {"Shift+Tab", {shift}, via::code, 9, 0, ext(15)},
      {"Ctrl+Tab", {ctrl}, via::code, 9, 0, ext(148)},
      {"Ctrl+A", {ctrl}, via::character, 1, 2, "\x01"},
      {"Ctrl+Shift+A", {ctrl, shift}, via::character, 1, 3, "\x01"},
      {"Ctrl+Enter", {ctrl}, via::character, 10, 2, "\n"},
      {"Ctrl+Backspace", {ctrl}, via::code, 8, 0, "\x7f"},
      {"Ctrl+2", {ctrl}, via::code, '2', 0, ext(3)},
      {"Ctrl+6", {ctrl}, via::code, '6', 0, "\x1e"},
      {"Ctrl+1 gives nothing", {ctrl}, via::code, '1', 0, ""},
      {"Ctrl+[", {ctrl}, via::code, '[', 0, "\x1b"},
      {"Alt+A", {alt}, via::character, 'a', 4, ext(30)},
      {"Alt beats Ctrl", {ctrl, alt}, via::character, 1, 6, ext(30)},
      {"Alt+Space gives nothing", {alt}, via::character, ' ', 4, ""},
      {"Alt+1", {alt}, via::character, '1', 4, ext(120)},
      {"Alt+!", {alt, shift}, via::character, '!', 5, ext(120)},
      {"Alt+0", {alt}, via::character, '0', 4, ext(129)},
      {"Alt+-", {alt}, via::character, '-', 4, ext(130)},
      {"Alt+;", {alt}, via::character, ';', 4, ext(39)},
      {"Alt+Backspace", {alt}, via::code, 8, 0, ext(14)},
      {"Delete", {}, via::character, 127, 0, ext(83)},
      {"Ctrl+Delete", {ctrl}, via::character, 127, 2, ext(147)},
      {"character 0", {}, via::character, 0, 0, std::string(1, '\0')},
      {"character without a row", {}, via::character, 200, 0, "\xc8"},
      {"extended code without a row", {}, via::code, 0x3000, 0, ext(0x30)},
      {"unknown special key", {}, via::special, 109, 0, ""},
      {"a modifier alone", {}, via::special, 112, 0, ""},
  };
  for (const press_case& c : cases) {
    for (int32_t m : c.held) key_down(m);
    switch (c.how) {
      case via::code: key_down(c.value); key_up(c.value); break;
      case via::character: char_key_event(c.value, true, c.host_modifiers); char_key_event(c.value, false, c.host_modifiers); break;
      case via::special: special_key_event(c.value, true); special_key_event(c.value, false); break;
    }
    for (int32_t m : c.held) key_up(m);
    std::vector<std::string> keys = drain();
    EXPECT_EQ(keys, c.expected.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.expected})
        << c.name;
  }
}

TEST_F(key_events, the_queue_holds_fifteen_in_order_across_the_wrap) {
  EXPECT_TRUE(drain().empty());
  for (int i = 0; i < 16; ++i) key_down('a');
  EXPECT_EQ(drain(), std::vector<std::string>(15, "a"));

  // Offsets now sit mid-ring; fill it, take some, refill past the wrap.
  std::vector<std::string> expected;
  for (int i = 0; i < 15; ++i) {
    key_down('a' + i);
    expected.push_back(std::string(1, char('a' + i)));
  }
  std::vector<std::string> got;
  for (int i = 0; i < 7; ++i) {
    managed_string* s = read_key();
    got.push_back(std::string(reinterpret_cast<const char*>(s->text), s->length));
  }
  for (int i = 0; i < 7; ++i) {
    key_down('A' + i);
    expected.push_back(std::string(1, char('A' + i)));
  }
  key_down('z');  // the sixteenth waiting key is dropped
  std::vector<std::string> rest = drain();
  got.insert(got.end(), rest.begin(), rest.end());
  EXPECT_EQ(got, expected);
}

TEST_F(key_events, a_pending_error_leaves_the_queue_alone) {
  key_down('q');
  pending_error.store(6);
  managed_string* s = read_key();
  EXPECT_EQ(s->length, 0);
  pending_error.store(0);
  EXPECT_EQ(drain(), std::vector<std::string>{"q"});
}

TEST_F(key_events, pause_holds_until_the_next_key_which_is_not_queued) {
  key_down(key_pause);
  EXPECT_EQ(paused.load(), 1);
  EXPECT_EQ(statement_event_flag.load(), 1);
  key_down('5');
  EXPECT_EQ(paused.load(), 0);
  key_down('6');
  EXPECT_EQ(drain(), std::vector<std::string>{"6"});

  // Ctrl+Num Lock pauses too; a Shift press ends the pause.
  key_down(key_left_ctrl);
  key_down(key_num_lock);
  key_up(key_left_ctrl);
  EXPECT_EQ(paused.load(), 1);
  key_down(key_right_shift);
  EXPECT_EQ(paused.load(), 0);
  EXPECT_TRUE(drain().empty());
}

TEST_F(key_events, break_requests_the_end) {
  key_down(key_scroll_lock_held);
  EXPECT_EQ(end_requested.load(), 0);  // Scroll Lock alone is no break
  key_down(key_break);
  EXPECT_EQ(end_requested.load(), 1);
  end_requested.store(0);
  key_down(key_left_ctrl);
  key_down(key_scroll_lock_held);
  EXPECT_EQ(end_requested.load(), 1);
  key_up(key_scroll_lock_held);
  key_up(key_left_ctrl);
  EXPECT_TRUE(drain().empty());
}

int fullscreen_switches = 0;

TEST_F(key_events, alt_enter_goes_to_the_fullscreen_switch_and_queues_nothing) {
  key_down(key_right_alt);
  key_down(13);  // no switch installed: consumed all the same
  toggle_fullscreen_hook = [] { ++fullscreen_switches; };
  char_key_event(13, true, 4);
  key_up(key_right_alt);
  key_down(13);
  key_up(13);
  EXPECT_EQ(fullscreen_switches, 1);
  EXPECT_EQ(drain(), std::vector<std::string>{"\r"});
  toggle_fullscreen_hook = nullptr;
}

TEST_F(key_events, held_keys_answer_for_keypad_twins_without_duplicates) {
  key_down(keypad_key_base + 13);
  EXPECT_TRUE(key_held(13));
  key_up(keypad_key_base + 13);
  EXPECT_FALSE(key_held(13));

  key_down(key_left_shift);
  key_down(key_left_shift);  // a repeat adds no second entry
  key_up(key_left_shift);
  EXPECT_FALSE(key_held(key_left_shift));

  held_keys_add(key_scroll_lock_state);
  EXPECT_TRUE(key_held(key_scroll_lock_state));
  held_keys_remove(key_scroll_lock_state);
  EXPECT_FALSE(key_held(key_scroll_lock_state));
  EXPECT_TRUE(drain().empty());
}

}  // namespace
