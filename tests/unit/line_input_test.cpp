// Line input driven from a second thread: keys go in through the keyboard
// callbacks, the statement runs on its own thread against the real text
// page and key queue, and the finished screen is read back as text.
#include "console/line_input.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "console/key_events.h"
#include "console/text_page.h"
#include "runtime/lifecycle_flags.h"
#include "runtime/managed_string.h"
#include "tests/support/key_typing.h"
#include "tests/support/page_text.h"

namespace {

constexpr int special = special_key;
constexpr int left_arrow = special + 100;
constexpr int f1_key = special + 1;
constexpr int delete_key = 127;   // arrives as a character and becomes extended

using key_list = std::vector<int>;

// Each char widens to one key code, so the texts passed in stay within ASCII; where char is
// signed, a byte above 127 would turn into a negative key.
key_list keys_of(const std::string& s) { return key_list(s.begin(), s.end()); }

key_list operator+(key_list a, const key_list& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

std::string text_of(const managed_string* s) {
  return std::string(reinterpret_cast<const char*>(s->text), size_t(s->length));
}

// The text may have at most 80 characters: with 81 the unsigned subtraction wraps to a huge count
// and the string constructor throws.
std::string padded(const std::string& s) { return s + std::string(80 - s.size(), ' '); }

class line_input_screen : public testing::Test {
 protected:
  void SetUp() override {
    string_storage_init();
    create_text_screen();
    time_text = string_new_temp(0, false);
  }

  void TearDown() override {
    // A worker is still joinable here only when a test stopped before returns_within joined it.
    // The exit flag makes line_input give up its wait, so the join can end; destroying a joinable
    // std::thread would terminate the whole test program.
    if (worker.joinable()) {
      exit_in_progress.store(1);
      worker.join();
    }
  }

  void start(uint32_t type, void* target) {
    print_literal("? ", 0);
    // The tables are filled before the thread is created, which makes the entries visible to it.
    // Targets count from slot 1, and the prompt already on the page puts the first typed character
    // in column 3.
    input_type_table[1] = type;
    input_target_table[1] = target;
    worker = std::thread([this] {
      line_input(1, 1);
      returned.store(true);
    });
  }

  // Waits for the statement to return; false if it is still waiting.
  bool returns_within(int ms) {
    // Counts the sleeps asked for, not the time passed, so on a busy machine the real limit is
    // somewhat longer than ms.
    for (int waited = 0; waited < ms && !returned.load(); waited += 5) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (!returned.load()) return false;
    // The join orders the worker's writes to its target before the test reads them, and leaves the
    // thread object free for the next start in a loop; assigning to a joinable thread would
    // terminate the program.
    worker.join();
    return true;
  }

  void type(const key_list& keys) {
    type_keys(keys);
  }

  static text_page& page() { return *output_page.load(); }

  managed_string* time_text = nullptr;
  std::thread worker;
  std::atomic<bool> returned{false};
};

struct number_case {
  const char* what;
  key_list keys;
  std::string shown;
  float value;
};

TEST_F(line_input_screen, numbers_show_only_accepted_keys_and_store_what_is_shown) {
  // In "19\b2" the Backspace takes the 9 back and the 2 follows the 1, giving 12. In "05" the 5 is
  // refused after the leading 0, so both the row and the value stay at 0.
  const number_case cases[] = {
      {"plain entry", keys_of("12\r"), "? 12", 12.0f},
      {"refused letter", keys_of("1x2\r"), "? 12", 12.0f},
      {"Enter at once", keys_of("\r"), "? ", 0.0f},
      {"Backspace on an empty line", keys_of("\b\b5\r"), "? 5", 5.0f},
      {"Backspace then retype", keys_of("19\b2\r"), "? 12", 12.0f},
      {"Esc refused", keys_of("1\x1b" "2\r"), "? 12", 12.0f},
      {"Tab blanks refused", keys_of("1\t2\r"), "? 12", 12.0f},
      {"arrows, F-keys and Delete ignored",
       keys_of("1") + key_list{left_arrow, f1_key, delete_key} + keys_of("2\r"), "? 12", 12.0f},
      {"leading zero", keys_of("05\r"), "? 0", 0.0f},
      {"ignored control bytes", keys_of("3\x0c\x0b\x1c" "4\r"), "? 34", 34.0f},
  };
  for (const number_case& c : cases) {
    SCOPED_TRACE(c.what);
    create_text_screen();
    // If this stayed true from the previous case, returns_within would skip its timed wait and
    // block in join for as long as the statement runs.
    returned.store(false);
    // No case expects -1, so the 0 wanted for Enter at once shows that the statement really stores
    // a value for an empty line.
    float value = -1.0f;
    start(input_type_single, &value);
    type(c.keys);
    ASSERT_TRUE(returns_within(3000));
    // The comparison covers all 80 columns, so a refused or erased key that left a mark further
    // right would fail too.
    EXPECT_EQ(page_row(page(), 1), padded(c.shown));
    EXPECT_EQ(value, c.value);
    EXPECT_EQ(page().cursor_row, 2);
    EXPECT_EQ(page().cursor_column, 1);
    EXPECT_EQ(page().cursor_visible, 0);
  }
}

struct text_case {
  const char* what;
  key_list keys;
  std::string shown;
  std::string stored;
};

TEST_F(line_input_screen, text_fields_keep_what_is_typed) {
  // Tab stops count from the start of the typed text, not from the screen column: "abc" has 3
  // characters, so 5 blanks bring it to 8, although the prompt puts the cursor in column 6. Quotes
  // around a field are shown but not stored.
  const text_case cases[] = {
      {"clock time", keys_of("12:30\r"), "? 12:30", "12:30"},
      {"Tab after 3 characters adds 5 blanks", keys_of("abc\tX\r"), "? abc     X", "abc     X"},
      {"Esc is kept", keys_of("a\x1b" "b\r"), "? a\x1b" "b", "a\x1b" "b"},
      {"comma refused outside quotes", keys_of("1,2\r"), "? 12", "12"},
      {"comma inside quotes", keys_of("\"1,2\"\r"), "? \"1,2\"", "1,2"},
      {"nothing after the closing quote", keys_of("\"ab\"c\r"), "? \"ab\"", "ab"},
      {"quote inside the field is a character", keys_of("a\"b\r"), "? a\"b", "a\"b"},
      {"arrows ignored", keys_of("1") + key_list{left_arrow} + keys_of("2\r"), "? 12", "12"},
  };
  for (const text_case& c : cases) {
    SCOPED_TRACE(c.what);
    create_text_screen();
    returned.store(false);
    // The same string is the target in each case, so every statement must replace the earlier
    // contents rather than add to them.
    start(input_type_text, time_text);
    type(c.keys);
    ASSERT_TRUE(returns_within(3000));
    EXPECT_EQ(page_row(page(), 1), padded(c.shown));
    EXPECT_EQ(text_of(time_text), c.stored);
  }
}

TEST_F(line_input_screen, two_targets_take_one_field_each) {
  float first = -1.0f, second = -1.0f;
  print_literal("? ", 0);
  // start fills a single slot, so this test sets up both itself. The first comma moves on to the
  // second field; the next is refused because no target is left, and 4 and 5 join to 45.
  input_type_table[1] = input_type_single;
  input_target_table[1] = &first;
  input_type_table[2] = input_type_single_element;
  input_target_table[2] = &second;
  worker = std::thread([this] {
    line_input(2, 1);
    returned.store(true);
  });
  type(keys_of("3,4,5\r"));   // no third field
  ASSERT_TRUE(returns_within(3000));
  EXPECT_EQ(page_row(page(), 1), padded("? 3,45"));
  EXPECT_EQ(first, 3.0f);
  EXPECT_EQ(second, 45.0f);
}

TEST_F(line_input_screen, the_256th_character_is_ignored) {
  start(input_type_text, time_text);
  // The 254 letters and the b make 255 characters; c and d are dropped, yet Enter still has to be
  // accepted on the full line.
  type(keys_of(std::string(254, 'a') + "bcd\r"));
  ASSERT_TRUE(returns_within(10000));
  EXPECT_EQ(text_of(time_text), std::string(254, 'a') + "b");
  // "? " and 255 characters fill three rows and 17 columns of the fourth.
  EXPECT_EQ(page_row(page(), 4), padded(std::string(16, 'a') + "b"));
  EXPECT_EQ(page().cursor_row, 5);
}

struct wrap_case {
  const char* what;
  key_list keys_after_backspace;
  std::string row2;
  int cursor_row;
};

// "? " plus 78 characters end in column 80 with the line break owed; the
// 79th goes to the next row. Backspace must restore the owed break.
TEST_F(line_input_screen, backspace_after_a_wrap_returns_to_column_80_with_the_break_owed) {
  // With the break owed, c goes to row 2 and Enter then moves to row 3. Enter alone uses up the
  // owed break instead of adding a second one, so the cursor stops in row 2.
  const wrap_case cases[] = {
      {"next character wraps again", keys_of("c\r"), "c", 3},
      {"Enter gives one line break", keys_of("\r"), "", 2},
  };
  for (const wrap_case& c : cases) {
    SCOPED_TRACE(c.what);
    create_text_screen();
    returned.store(false);
    start(input_type_text, time_text);
    type(keys_of(std::string(78, 'a') + "b\b") + c.keys_after_backspace);
    ASSERT_TRUE(returns_within(5000));
    EXPECT_EQ(page_row(page(), 1), "? " + std::string(78, 'a'));
    EXPECT_EQ(page_row(page(), 2), padded(c.row2));
    EXPECT_EQ(page().cursor_row, c.cursor_row);
    EXPECT_EQ(page().cursor_column, 1);
  }
}

// A wrap on the last view row scrolls; taking the key back rebuilds the
// screen as it stood before the scroll.
TEST_F(line_input_screen, taking_back_a_key_undoes_the_scroll_it_caused) {
  // The 23 lines fill rows 1 to 23 and leave the prompt on row 24, the last one, so the 79th typed
  // character has to scroll.
  for (int i = 1; i <= 23; ++i) print_literal("line " + std::to_string(i), 1);
  start(input_type_text, time_text);
  type(keys_of(std::string(78, 'a') + "b\b\r"));
  ASSERT_TRUE(returns_within(5000));
  // Only Enter's own line break scrolled the view.
  EXPECT_EQ(page_row(page(), 1), padded("line 2"));
  EXPECT_EQ(page_row(page(), 22), padded("line 23"));
  EXPECT_EQ(page_row(page(), 23), "? " + std::string(78, 'a'));
  EXPECT_EQ(page_row(page(), 24), padded(""));
  EXPECT_EQ(text_of(time_text), std::string(78, 'a'));
}

TEST_F(line_input_screen, returns_at_once_when_the_exit_begins) {
  float value = -1.0f;
  start(input_type_single, &value);
  type(keys_of("42"));
  while (queued_keys() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  // An empty queue only shows that the last key was taken out, not that it has reached the line.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));   // the last key is handled
  exit_in_progress.store(1);
  ASSERT_TRUE(returns_within(1000));
  EXPECT_EQ(value, 42.0f);   // stored as typed, although Enter never came
  EXPECT_EQ(page().cursor_row, 1);   // no line break
}

TEST_F(line_input_screen, does_nothing_while_an_error_is_pending) {
  float value = 7.0f;
  pending_error.store(9);
  // The key stays queued to show that the statement reads nothing. The call runs on the test's own
  // thread, so it must return without waiting for an Enter that is never pressed.
  press_key('5');
  input_type_table[1] = input_type_single;
  input_target_table[1] = &value;
  line_input(1, 1);
  pending_error.store(0);
  EXPECT_EQ(value, 7.0f);
  EXPECT_EQ(page().cursor_row, 1);
  EXPECT_EQ(page().cursor_column, 1);
  EXPECT_EQ(queued_keys(), 1);
}

}  // namespace
