// Printing on the 80x25 screen: the owed line break, control bytes, the
// scrolling view, items and print zones, page copies.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "console/text_page.h"
#include "runtime/lifecycle_flags.h"
#include "runtime/managed_string.h"
#include "tests/support/page_text.h"

namespace {

// Prints to the text page and reads back its cells, cursor, view rows and owed line break. Every
// test starts on a new screen, and most tables make another one for each row so that no output
// carries over. Columns and rows count from 1, up to 80 and 25, while the vectors from page_text
// count from 0. The pending error is shared by the whole process and turns printing calls into
// no-ops while it is set, so it is cleared before and after each test.
class printing : public ::testing::Test {
 protected:
  void SetUp() override {
    string_storage_init();
    create_text_screen();
    pending_error.store(0);
  }
  void TearDown() override { pending_error.store(0); }

  // Loads the pointer on each call, so a check made after a new screen or a change of output page
  // looks at the page now in use.
  static text_page& page() { return *output_page.load(); }

  static void print(const std::string& s, int newline) { print_literal(s, newline); }

  static void fit(int length) {
    std::string s(length, 'i');
    managed_string m{};
    // The managed string only borrows the buffer of s, which stays alive until fit_item has
    // returned.
    m.text = reinterpret_cast<uint8_t*>(s.data());
    m.length = length;
    fit_item(&m);
  }

  // Moves the cursor with the cursor-right byte, as a program would.
  static void go_to_column(int column) {
    // Byte 11 first homes the cursor, then column - 1 steps to the right follow, so the target is
    // always on row 1 and no cell is written. The column must be at least 1.
    print("\x0b" + std::string(column - 1, '\x1c'), 0);
  }

  static void expect_cursor(int column, int row, int wrap, const std::string& what) {
    EXPECT_EQ(page().cursor_column, column) << what;
    EXPECT_EQ(page().cursor_row, row) << what;
    // pending_wrap is 1 when column 80 has been filled and the line break is still owed: the
    // cursor stays at 80 until later output settles it.
    EXPECT_EQ(page().pending_wrap, wrap) << what;
  }
};

struct print_step {
  std::string text;
  int newline;
};

struct wrap_case {
  const char* name;
  std::vector<print_step> steps;
  int column, row, wrap;
  std::string row1, row2;  // expected starts of rows 1 and 2
};

TEST_F(printing, line_ends_and_the_owed_break) {
  const std::string line80(80, 'x');
  const std::string line81 = line80 + "y";
  // The break is put off so that a full row followed by a newline moves down one row, not two.
  // Byte 13 inside the text breaks at once, so "ab\r" with a newline ends on row 3. The explicit
  // lengths keep byte 0, at which a string made from a plain literal would end.
  const wrap_case cases[] = {
      {"80 without newline owes the break", {{line80, 0}}, 80, 1, 1, line80, ""},
      {"then an empty newline print breaks once", {{line80, 0}, {"", 1}}, 1, 2, 0, line80, " "},
      {"an empty print without newline keeps the debt", {{line80, 0}, {"", 0}}, 80, 1, 1, line80, " "},
      {"the next text starts on the next row", {{line80, 0}, {"z", 0}}, 2, 2, 0, line80, "z "},
      {"81 puts the last on the next row", {{line81, 0}}, 2, 2, 0, line80, "y "},
      {"80 with newline breaks once", {{line80, 1}}, 1, 2, 0, line80, " "},
      {"ending in 13 with newline breaks twice", {{"ab\r", 1}}, 1, 3, 0, "ab ", " "},
      {"10 breaks like 13", {{"a\nb", 0}}, 2, 2, 0, "a ", "b "},
      {"bytes 0, 8 and 27 are glyphs", {{std::string("\x00\x08\x1b", 3), 0}}, 4, 1, 0,
       std::string("\x00\x08\x1b ", 4), " "},
      {"an empty print changes nothing", {{"", 0}}, 1, 1, 0, " ", " "},
  };
  for (const wrap_case& c : cases) {
    create_text_screen();
    for (const print_step& s : c.steps) print(s.text, s.newline);
    expect_cursor(c.column, c.row, c.wrap, c.name);
    // Only as many cells as the expected text has are compared; a trailing blank in it proves that
    // the cell after the output was left empty, and an empty text checks nothing.
    EXPECT_EQ(page_row(page(), 1).substr(0, c.row1.size()), c.row1) << c.name;
    EXPECT_EQ(page_row(page(), 2).substr(0, c.row2.size()), c.row2) << c.name;
  }
}

TEST_F(printing, scrolling_moves_the_view_rows_only) {
  // A view of row 25 alone lets the status text be written below the view 1 to 24 that scrolls
  // next.
  set_view_rows(25, 25);
  print("status", 0);
  set_view_rows(1, 24);
  // The last row is printed without a newline, since that would already scroll the view.
  for (int r = 1; r <= 24; ++r) print(std::string(1, char('A' + r - 1)) + "-row", r < 24);
  expect_cursor(6, 24, 0, "before the scroll");

  print("", 1);
  std::vector<std::string> rows = page_text(page());
  // After one scroll row r holds the text of row r + 1, so row 1 starts with B and row 23 with X.
  for (int r = 1; r <= 23; ++r) EXPECT_EQ(rows[r - 1].substr(0, 5), std::string(1, char('A' + r)) + "-row");
  EXPECT_EQ(rows[23], std::string(80, ' '));
  EXPECT_EQ(rows[24].substr(0, 7), "status ");
  expect_cursor(1, 24, 0, "after the scroll");

  // A one-row view: the break blanks that row and nothing else.
  set_view_rows(25, 25);
  print("bottom line", 1);
  rows = page_text(page());
  EXPECT_EQ(rows[24], std::string(80, ' '));
  EXPECT_EQ(rows[0].substr(0, 5), "B-row");
  expect_cursor(1, 25, 0, "one-row view");

  // Byte 12 clears the view and the last row, and homes the cursor.
  set_view_rows(3, 10);
  print("q\x0c", 0);
  rows = page_text(page());
  for (int r = 3; r <= 10; ++r) EXPECT_EQ(rows[r - 1], std::string(80, ' ')) << r;
  // Rows 2 and 11 lie just outside the view 3 to 10, so their letters, C and L, must survive the
  // clearing.
  EXPECT_EQ(rows[1].substr(0, 5), "C-row");
  EXPECT_EQ(rows[10].substr(0, 5), "L-row");
  expect_cursor(1, 3, 0, "after clearing");
}

TEST_F(printing, scrolled_and_cleared_rows_get_blank_cells) {
  // 24 times 80 characters fill the view and leave a break owed; the newline settles it with a
  // single scroll, so row 24 is blank and row 23 still full.
  print(std::string(24 * 80, '#'), 1);
  // 25 rows of 80 cells take 2 bytes each, the character and then its attribute, hence 4000. Row
  // 24 starts at byte 23 * 80 * 2 = 3680.
  std::vector<uint8_t> cells(4000);
  read_page_cells(page(), cells.data(), cells.size());
  for (int c = 0; c < 80; ++c) {
    EXPECT_EQ(cells[(23 * 80 + c) * 2], ' ');
    EXPECT_EQ(cells[(23 * 80 + c) * 2 + 1], 7);
    EXPECT_EQ(cells[(22 * 80 + c) * 2], '#');
    EXPECT_EQ(cells[(22 * 80 + c) * 2 + 1], 7);
  }
}

struct tab_case {
  int start;
  std::string text;
  int newline;
  int column, row, wrap;
  int first_blank, last_blank;  // on row 1
};

TEST_F(printing, tabs_blank_up_to_the_next_multiple_of_eight) {
  // From column 9 the blanks cover 9 to 16 and the cursor lands on 17. From 73 the next stop would
  // be 81, so the blanks end at 80 and a break is owed, which a newline or the next character then
  // settles.
  const tab_case cases[] = {
      {1, "\t", 0, 9, 1, 0, 1, 8},
      {8, "\t", 0, 9, 1, 0, 8, 8},
      {9, "\t", 0, 17, 1, 0, 9, 16},
      {73, "\t", 0, 80, 1, 1, 73, 80},
      {73, "\t", 1, 1, 2, 0, 73, 80},
      {73, "\tX", 0, 2, 2, 0, 73, 80},
  };
  for (const tab_case& c : cases) {
    create_text_screen();
    // The filled row makes each blank visible. It also leaves a break owed, which homing the
    // cursor in go_to_column drops.
    print(std::string(80, '#'), 0);
    go_to_column(c.start);
    print(c.text, c.newline);
    std::string what = "tab from column " + std::to_string(c.start) + " newline " + std::to_string(c.newline);
    expect_cursor(c.column, c.row, c.wrap, what);
    std::string expected_row = std::string(80, '#');
    for (int col = c.first_blank; col <= c.last_blank; ++col) expected_row[col - 1] = ' ';
    EXPECT_EQ(page_row(page(), 1), expected_row) << what;
  }
}

struct cursor_case {
  int column, row;
  char byte;
  int to_column, to_row;
};

TEST_F(printing, cursor_bytes_stop_at_the_edges) {
  // Bytes 28 to 31 move right, left, up and down, and 11 homes. Left from column 1 goes to column
  // 80 of the row above and right from 80 to the next row, but the corners of the view hold: 80,
  // 24 stays put, as row 25 lies outside the view.
  const cursor_case cases[] = {
      {1, 1, 29, 1, 1},    {1, 5, 29, 80, 4},   {40, 5, 29, 39, 5},
      {80, 24, 28, 80, 24}, {80, 10, 28, 1, 11}, {5, 5, 28, 6, 5},
      {5, 1, 30, 5, 1},    {5, 5, 30, 5, 4},    {5, 24, 31, 5, 24},
      {5, 23, 31, 5, 24},  {40, 12, 11, 1, 1},
  };
  for (const cursor_case& c : cases) {
    set_cursor(page(), static_cast<int16_t>(c.column), static_cast<int16_t>(c.row));
    print(std::string(1, c.byte), 0);
    std::string what = "byte " + std::to_string(int(c.byte)) + " at " + std::to_string(c.column) + "," +
                       std::to_string(c.row);
    expect_cursor(c.to_column, c.to_row, 0, what);
  }
  // No case starts a new screen, so this one check covers them all: moving the cursor writes no
  // cell.
  EXPECT_EQ(page_text(page()), std::vector<std::string>(25, std::string(80, ' ')));
}

TEST_F(printing, fit_item_breaks_only_when_the_item_does_not_fit) {
  // Columns 70 to 80 hold 11 cells, so 11 characters fit exactly and 12 need the break. fit_item
  // prints nothing itself.
  const struct {
    int length, column, row;
  } cases[] = {{11, 70, 1}, {12, 1, 2}};
  for (const auto& c : cases) {
    create_text_screen();
    go_to_column(70);
    fit(c.length);
    expect_cursor(c.column, c.row, 0, "item of " + std::to_string(c.length));
  }
  // With the break owed, or at column 1, nothing happens.
  create_text_screen();
  print(std::string(80, 'x'), 0);
  fit(40);
  expect_cursor(80, 1, 1, "break owed");
}

TEST_F(printing, next_print_zone_stops_at_zones_that_fit) {
  // Zones are 14 columns wide and start at 1, 15, 29, 43 and 57. One starting at 71 would run to
  // column 84, so from 57 the cursor goes to 80 with nothing owed; only from 80 itself does a
  // break become owed.
  const struct {
    int start, column, wrap;
  } cases[] = {{1, 15, 0}, {15, 29, 0}, {29, 43, 0}, {57, 80, 0}, {60, 80, 0}, {80, 80, 1}};
  for (const auto& c : cases) {
    create_text_screen();
    print(std::string(c.start - 1, 'v'), 0);
    next_print_zone();
    expect_cursor(c.column, 1, c.wrap, "from column " + std::to_string(c.start));
  }
  // An owed break is paid with one line break and no blanks.
  create_text_screen();
  print(std::string(80, 'v'), 0);
  next_print_zone();
  expect_cursor(1, 2, 0, "break owed");
  EXPECT_EQ(page_row(page(), 2), std::string(80, ' '));
}

TEST_F(printing, set_view_rows_rejects_rows_outside_the_page) {
  // Valid views satisfy 1 <= top <= bottom <= 25, and a single row is enough.
  const struct {
    int top, bottom;
    uint32_t error;
  } cases[] = {{0, 25, 5}, {20, 26, 5}, {10, 9, 5}, {25, 25, 0}, {1, 1, 0}};
  for (const auto& c : cases) {
    create_text_screen();
    // An error left by the previous row would make the print below do nothing.
    pending_error.store(0);
    print("abc", 0);
    set_view_rows(c.top, c.bottom);
    std::string what = std::to_string(c.top) + ".." + std::to_string(c.bottom);
    EXPECT_EQ(pending_error.load(), c.error) << what;
    // A rejected call leaves the view at 1 to 24 and the cursor after "abc"; an accepted one homes
    // the cursor to the top of the new view.
    if (c.error) {
      EXPECT_EQ(page().view_top, 1) << what;
      EXPECT_EQ(page().view_bottom, 24) << what;
      expect_cursor(4, 1, 0, what);
    } else {
      EXPECT_EQ(page().view_top, c.top) << what;
      EXPECT_EQ(page().view_bottom, c.bottom) << what;
      expect_cursor(1, c.top, 0, what);
    }
  }
}

TEST_F(printing, nothing_changes_while_an_error_is_pending) {
  print("before", 0);
  const std::vector<std::string> before = page_text(page());
  // Each call below would otherwise show: text, a break, a cleared view, cursor steps, and an item
  // of 80 that cannot fit from column 7.
  pending_error.store(9);
  print("after\r\x0c", 1);
  print("\x1e\x1e", 0);
  fit(80);
  next_print_zone();
  EXPECT_EQ(page_text(page()), before);
  expect_cursor(7, 1, 0, "pending error");
}

TEST_F(printing, byte_7_changes_no_cell) {
  print("ab", 0);
  const std::vector<std::string> before = page_text(page());
  // Unlike bytes 0, 8 and 27, which are written as glyphs, byte 7 neither takes a cell nor moves
  // the cursor.
  print("\a", 0);
  EXPECT_EQ(page_text(page()), before);
  expect_cursor(3, 1, 0, "after byte 7");
}

TEST_F(printing, page_copies_take_output_and_give_it_back) {
  const int32_t screen = shown_page_handle();
  EXPECT_LT(screen, 0);
  EXPECT_EQ(output_page_handle(), screen);

  print("on screen", 0);
  const int32_t copy = copy_page(screen);
  ASSERT_LT(copy, 0);
  ASSERT_NE(copy, screen);
  EXPECT_EQ(page_row(*page_from_handle(copy), 1).substr(0, 9), "on screen");

  set_output_page(copy);
  EXPECT_EQ(output_page_handle(), copy);
  // Byte 11 homes the cursor, so "on copy" overwrites the first seven cells of "on screen" and
  // leaves "en" behind it.
  print("\x0bon copy", 0);
  EXPECT_EQ(page_row(*shown_page.load(), 1).substr(0, 9), "on screen");

  copy_cells(copy, screen);
  EXPECT_EQ(page_row(*shown_page.load(), 1).substr(0, 9), "on copyen");
  EXPECT_EQ(shown_page.load()->cursor_column, 10);  // cells only, never the cursor

  // The copy is still the output page here; freeing it must hand the output back to the screen.
  free_page(copy);
  EXPECT_EQ(output_page_handle(), screen);
  EXPECT_EQ(page_from_handle(copy), nullptr);
  EXPECT_EQ(copy_page(screen), copy);  // the freed index is reused first
  EXPECT_EQ(pending_error.load(), 0u);

  const struct {
    const char* what;
    void (*call)(int32_t);
    int32_t handle;
    uint32_t error;
  } errors[] = {
      {"freeing a screen page", free_page, screen, 5},
      {"output to no page", set_output_page, -4000, 258},
      {"output to screen page 8", set_output_page, 8, 258},
  };
  for (const auto& e : errors) {
    pending_error.store(0);
    e.call(e.handle);
    EXPECT_EQ(pending_error.load(), e.error) << e.what;
    // A refused call only raises its error; output stays on the screen page.
    EXPECT_EQ(output_page_handle(), screen) << e.what;
  }
}

}  // namespace
