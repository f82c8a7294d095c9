// Frame building: a hand-made 80x25 text page is turned into frames and the
// pixels are checked against the glyph rows and colours a PC text screen
// shows. Each test runs in a fresh process, so the builder's saved state and
// the slots start as at program start.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "console/text_page.h"
#include "host/display_tables.h"
#include "host/font_metrics.h"
#include "host/frame_builder.h"
#include "host/frame_slots.h"
#include "host/glyph_tables.h"
#include "host/palette_tables.h"
#include "host/window_presentation.h"
#include "runtime/lifecycle_flags.h"
#include "tests/support/cell_decoder.h"
#include "tests/support/frame_test_page.h"
#include "tests/support/scripted_box.h"

namespace {

constexpr uint32_t black = 0xFF000000, blue = 0xFF0000AA, grey = 0xFFAAAAAA, yellow = 0xFFFFFF55,
                   white = 0xFFFFFFFF;
constexpr int frame_width = 640;

using glyph_rows = std::vector<uint8_t>;
const glyph_rows rows_of_a = {0x00, 0x00, 0x10, 0x38, 0x6C, 0xC6, 0xC6, 0xFE,
                              0xC6, 0xC6, 0xC6, 0xC6, 0x00, 0x00, 0x00, 0x00};
const glyph_rows blank_rows(16, 0x00);
const glyph_rows full_rows(16, 0xFF);

// The page's cells, palette and record are the fixture's own members.
class frame_builder_test : public ::testing::Test, protected frame_test_page {
 protected:
  void SetUp() override {
    script_message_boxes({});
    show_frame_test_page(*this);
  }

  void put(int column, int row, uint8_t c, uint8_t a) {
    cells[(row * 80 + column) * 2] = c;
    cells[(row * 80 + column) * 2 + 1] = a;
  }
  void write(int column, int row, const std::string& text, uint8_t a = 7) {
    for (size_t i = 0; i < text.size(); ++i) put(column + static_cast<int>(i), row, static_cast<uint8_t>(text[i]), a);
  }

  // One frame turn of the display thread; the frame it made, or nullptr.
  const frame_slot* turn() {
    build_frame();
    frame_counter.fetch_add(1);
    std::lock_guard<std::mutex> hold(frame_slot_lock);
    for (const frame_slot& s : frame_slots) {
      if (s.state == slot_ready && s.frame_number == latest_frame_number) return &s;
    }
    return nullptr;
  }
  // A turn at a fixed phase (the counter is put back).
  const frame_slot* turn_at(uint32_t counter) {
    frame_counter.store(counter);
    const frame_slot* s = turn();
    frame_counter.store(counter);
    return s;
  }
  // What the window thread does: the newest ready frame becomes shown, older
  // ones are released.
  void present() {
    std::lock_guard<std::mutex> hold(frame_slot_lock);
    int32_t shown_before = -1;
    choose_presented_slot(frame_slots, shown_before);
  }

  static uint32_t pixel(const frame_slot* s, int x, int y) { return s->pixels[y * s->width + x]; }

  // Every pixel of the cell against the glyph rows and colours.
  static void expect_cell(const frame_slot* s, int column, int row, const glyph_rows& rows, uint32_t fg,
                          uint32_t bg) {
    for (int r = 0; r < 16; ++r) {
      for (int k = 0; k < 8; ++k) {
        const uint32_t want = (rows[r] & (0x80 >> k)) ? fg : bg;
        ASSERT_EQ(pixel(s, column * 8 + k, row * 16 + r), want) << "row " << r << " pixel " << k;
      }
    }
  }
  static std::vector<uint32_t> scan_line(const uint32_t* pixels, int column, int row, int line) {
    const uint32_t* p = pixels + (row * 16 + line) * frame_width + column * 8;
    return std::vector<uint32_t>(p, p + 8);
  }
};

TEST(display_tables, glyph_rows_palette_and_metrics_match_the_pc_text_screen) {
  load_display_tables();
  struct glyph_case {
    int code;
    glyph_rows rows;
  };
  glyph_rows underscore(16, 0x00);
  underscore[13] = 0xFF;
  glyph_rows light_shade;
  for (int r = 0; r < 16; ++r) light_shade.push_back(r % 2 ? 0x44 : 0x11);
  const std::vector<glyph_case> glyphs = {
      {65, rows_of_a}, {95, underscore}, {219, full_rows}, {176, light_shade}, {0, blank_rows}, {32, blank_rows}};
  for (const glyph_case& g : glyphs) {
    SCOPED_TRACE(g.code);
    for (int r = 0; r < 16; ++r) {
      EXPECT_EQ(builtin_glyph_rows_8x16[g.code * 16 + r], g.rows[r]) << "row " << r;
      for (int k = 0; k < 8; ++k) {
        EXPECT_EQ(glyphs_8x16[g.code * 128 + r * 8 + k], (g.rows[r] & (0x80 >> k)) ? 255 : 0);
      }
    }
  }
  // The 8x8 table holds the PC's own 8x8 capital A, and a box-drawing corner.
  const uint8_t a_8x8[8] = {0x30, 0x78, 0xCC, 0xCC, 0xFC, 0xCC, 0xCC, 0x00};
  EXPECT_EQ(std::memcmp(builtin_glyph_rows_8x8 + 65 * 8, a_8x8, 8), 0);
  EXPECT_EQ(glyphs_8x8[219 * 64 + 7 * 8 + 7], 255);

  const uint32_t text_colours[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                     0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                     0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(palette_256[i], 0xFF000000 | text_colours[i]) << i;
  for (uint32_t entry : palette_256) EXPECT_EQ(entry >> 24, 0xFFu);
  for (uint32_t entry : palette_64) EXPECT_EQ(entry >> 24, 0xFFu);
  EXPECT_EQ(palette_64[63], white);

  struct metric_case {
    int font, width, height;
  };
  for (const metric_case& m : std::vector<metric_case>{
           {8, 8, 8}, {9, 16, 8}, {14, 8, 14}, {15, 16, 14}, {16, 8, 16}, {17, 16, 16}, {10, 0, 0}, {-1, 0, 0}}) {
    EXPECT_EQ(font_cell_size(m.font).cell_width, m.width) << m.font;
    EXPECT_EQ(font_cell_size(m.font).cell_height, m.height) << m.font;
  }
}

TEST(cursor_rows, shape_table) {
  struct cursor_case {
    int s, e, h, first, last;  // first > last: nothing drawn
  };
  const std::vector<cursor_case> cases = {
      {0, 0, 16, 0, 0},   {5, 0, 16, 1, 0},   {6, 3, 16, 3, 15},  {20, 18, 16, 18, 15}, {2, 2, 16, 2, 2},
      {3, 3, 8, 3, 3},    {4, 4, 16, 14, 14}, {4, 4, 14, 13, 13}, {9, 9, 8, 7, 7},      {3, 4, 16, 13, 14},
      {3, 5, 16, 12, 14}, {3, 6, 16, 8, 15},  {5, 12, 14, 7, 13}, {0, 3, 16, 0, 3},     {1, 2, 16, 1, 2},
      {1, 4, 16, 1, 15},  {0, 31, 8, 0, 7},   {2, 3, 16, 2, 3},   {2, 4, 16, 12, 14},   {2, 4, 8, 5, 7},
      {2, 5, 16, 2, 15},
  };
  for (const cursor_case& c : cases) {
    const cursor_span span = cursor_rows(c.s, c.e, c.h);
    SCOPED_TRACE("S=" + std::to_string(c.s) + " E=" + std::to_string(c.e) + " H=" + std::to_string(c.h));
    if (c.first > c.last) {
      EXPECT_GT(span.first, span.last);
    } else {
      EXPECT_EQ(span.first, c.first);
      EXPECT_EQ(span.last, c.last);
    }
  }
}

TEST_F(frame_builder_test, first_turn_draws_every_cell_and_the_text_reads_back) {
  const std::vector<std::string> lines = {
      "Month = (1-12)? 7",
      "Day = ? 15",
      "Time = (ex. 10:30)? 12:00",
      "Total radiation = (in W)? 800",
      " 77.03549     109.5469      709.0483",
  };
  for (size_t i = 0; i < lines.size(); ++i) write(0, static_cast<int>(i), lines[i]);
  write(0, 24, "Press any key to continue");
  write(50, 12, "~!@#$%^&*()_+{}|:\"<>?`-=[]\\;',./");
  const frame_slot* s = turn();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->width, 640);
  EXPECT_EQ(s->height, 400);
  for (int row = 0; row < 25; ++row) {
    std::string want(80, ' ');
    for (int column = 0; column < 80; ++column) want[column] = static_cast<char>(cells[(row * 80 + column) * 2]);
    EXPECT_EQ(decode_row(s->pixels, frame_width, row, 80, black), want) << "row " << row;
  }
}

TEST_F(frame_builder_test, unchanged_page_makes_no_frame_but_publishes_a_new_number) {
  write(0, 0, "Day = ? ");
  const frame_slot* first = turn_at(0);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(latest_frame_number, 1u);
  for (uint64_t expected = 2; expected <= 4; ++expected) {
    auto_display.store(-1);
    EXPECT_EQ(turn_at(0), nullptr);
    EXPECT_EQ(latest_frame_number, expected);
    EXPECT_EQ(auto_display.load(), 0);
  }
  int ready = 0;
  for (const frame_slot& s : frame_slots) {
    ready += s.state == slot_ready;
    EXPECT_NE(s.state, slot_building);
  }
  EXPECT_EQ(ready, 1);
  EXPECT_EQ(next_frame_number, 5u);
  auto_display.store(1);
  turn_at(0);
  EXPECT_EQ(auto_display.load(), 1);
}

TEST_F(frame_builder_test, attributes_and_codes_give_their_colours_and_glyphs) {
  struct cell_case {
    uint8_t code, attribute;
    uint32_t counter;
    const glyph_rows& rows;
    uint32_t fg, bg;
  };
  const std::vector<cell_case> cases = {
      {65, 30, 0, rows_of_a, yellow, blue},
      {65, 112, 0, rows_of_a, black, grey},
      {65, 7, 0, rows_of_a, grey, black},
      {65, 143, 0, rows_of_a, white, black},
      {65, 143, 8, rows_of_a, black, black},   // blink phase: text vanishes
      {65, 30 | 0x80, 8, rows_of_a, blue, blue},
      {219, 7, 0, full_rows, grey, black},
      {0, 7, 0, blank_rows, grey, black},
      {32, 30, 0, blank_rows, yellow, blue},
  };
  for (const cell_case& c : cases) {
    SCOPED_TRACE("code " + std::to_string(c.code) + " attribute " + std::to_string(c.attribute) + " counter " +
                 std::to_string(c.counter));
    put(10, 5, c.code, c.attribute);
    palette[200] ^= 1;  // forces a full redraw so every case starts afresh
    const frame_slot* s = turn_at(c.counter);
    ASSERT_NE(s, nullptr);
    expect_cell(s, 10, 5, c.rows, c.fg, c.bg);
    expect_cell(s, 11, 5, blank_rows, grey, black);
  }
}

TEST_F(frame_builder_test, blinking_cell_shows_for_eight_turns_then_background_for_eight) {
  put(3, 2, 'A', 143);
  frame_counter.store(0);
  for (int n = 0; n < 40; ++n) {
    const uint32_t counter = frame_counter.load();
    build_frame();
    frame_counter.fetch_add(1);
    const frame_slot* shown = nullptr;
    {
      std::lock_guard<std::mutex> hold(frame_slot_lock);
      for (const frame_slot& s : frame_slots) {
        if ((s.state == slot_ready || s.state == slot_shown) &&
            (!shown || s.frame_number > shown->frame_number)) {
          shown = &s;
        }
      }
    }
    present();
    ASSERT_NE(shown, nullptr);
    SCOPED_TRACE("counter " + std::to_string(counter));
    const bool visible = (counter & 8) == 0;
    expect_cell(shown, 3, 2, rows_of_a, visible ? white : black, black);
  }
}

TEST_F(frame_builder_test, cursor_line_in_row_14_blinks_with_the_phase) {
  write(0, 3, "? ");
  page.cursor_column = 3;
  page.cursor_row = 4;
  page.cursor_visible = 1;
  const std::vector<uint32_t> line_on(8, grey), line_off(8, black);
  const uint32_t* last = nullptr;
  for (uint32_t counter = 0; counter < 34; ++counter) {
    SCOPED_TRACE("counter " + std::to_string(counter));
    frame_counter.store(counter);
    build_frame();
    present();
    {
      std::lock_guard<std::mutex> hold(frame_slot_lock);
      for (const frame_slot& s : frame_slots) {
        if (s.state == slot_shown) last = s.pixels;
      }
    }
    ASSERT_NE(last, nullptr);
    const bool on = (counter & 8) != 0;
    EXPECT_EQ(scan_line(last, 2, 3, 14), on ? line_on : line_off);
    EXPECT_EQ(scan_line(last, 2, 3, 15), line_off);
    EXPECT_EQ(scan_line(last, 2, 3, 13), line_off);
    EXPECT_EQ(scan_line(last, 1, 3, 14), line_off);
    EXPECT_EQ(decode_row(last, frame_width, 3, 4, black), "?   ");
  }
}

TEST_F(frame_builder_test, cursor_drawn_in_column_80_while_the_line_break_is_owed) {
  write(0, 6, std::string(80, 'x'));
  page.cursor_column = 80;
  page.cursor_row = 7;
  page.pending_wrap = 1;
  page.cursor_visible = 1;
  const frame_slot* s = turn_at(8);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(scan_line(s->pixels, 79, 6, 14), std::vector<uint32_t>(8, grey));
  EXPECT_EQ(scan_line(s->pixels, 78, 6, 14), std::vector<uint32_t>(8, black));
  EXPECT_EQ(scan_line(s->pixels, 0, 7, 14), std::vector<uint32_t>(8, black));
  EXPECT_EQ(decode_row(s->pixels, frame_width, 6, 80, black), std::string(80, 'x'));
}

TEST_F(frame_builder_test, cursor_moving_onto_an_unchanged_cell_is_drawn_at_once) {
  page.cursor_visible = 1;
  ASSERT_NE(turn_at(8), nullptr);
  page.cursor_column = 2;  // same phase, same cells
  const frame_slot* s = turn_at(8);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(scan_line(s->pixels, 1, 0, 14), std::vector<uint32_t>(8, grey));
  EXPECT_EQ(scan_line(s->pixels, 0, 0, 14), std::vector<uint32_t>(8, black));
}

TEST_F(frame_builder_test, with_all_slots_in_use_the_older_ready_frame_is_overwritten) {
  ASSERT_NE(turn_at(0), nullptr);
  present();
  write(0, 0, "one");
  ASSERT_NE(turn_at(0), nullptr);
  write(0, 1, "two");
  ASSERT_NE(turn_at(0), nullptr);
  uint64_t numbers[frame_slot_count];
  const uint32_t* buffers[frame_slot_count];
  for (int i = 0; i < frame_slot_count; ++i) {
    numbers[i] = frame_slots[i].frame_number;
    buffers[i] = frame_slots[i].pixels;
  }
  const uint8_t* saved_cells = frame_builder_memory.saved_cells;
  write(0, 2, "three");
  const frame_slot* s = turn_at(0);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->frame_number, 4u);
  for (int i = 0; i < frame_slot_count; ++i) {
    if (numbers[i] == 2) {
      EXPECT_EQ(&frame_slots[i], s) << "frame 2 was the older ready one";
    } else {
      EXPECT_EQ(frame_slots[i].frame_number, numbers[i]);
    }
  }
  // Same sizes: the buffers are reused, nothing is allocated.
  for (int i = 0; i < frame_slot_count; ++i) EXPECT_EQ(frame_slots[i].pixels, buffers[i]);
  EXPECT_EQ(frame_builder_memory.saved_cells, saved_cells);
  EXPECT_EQ(decode_row(s->pixels, frame_width, 0, 5, black), "one  ");
  EXPECT_EQ(decode_row(s->pixels, frame_width, 1, 5, black), "two  ");
  EXPECT_EQ(decode_row(s->pixels, frame_width, 2, 5, black), "three");
}

TEST_F(frame_builder_test, palette_change_redraws_the_whole_page) {
  write(0, 0, "top");
  write(77, 24, "end");
  ASSERT_NE(turn_at(0), nullptr);
  palette[7] = 0xFF00FF00;
  const frame_slot* s = turn_at(0);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(pixel(s, 8 * 40 + 3, 16 * 12 + 7), black);
  expect_cell(s, 79, 24, glyph_rows(builtin_glyph_rows_8x16 + 'd' * 16, builtin_glyph_rows_8x16 + 'd' * 16 + 16),
              0xFF00FF00, black);
  EXPECT_EQ(decode_row(s->pixels, frame_width, 0, 4, black), "top ");
  for (int column = 0; column < 3; ++column) {
    bool uses_new_colour = false;
    for (int r = 0; r < 16; ++r) {
      for (int k = 0; k < 8; ++k) uses_new_colour |= pixel(s, column * 8 + k, r) == 0xFF00FF00;
    }
    EXPECT_TRUE(uses_new_colour) << column;
  }
}

// The incremental frame (copy of the previous one plus redrawn cells) must
// equal a full redraw of the same page at the same phase.
TEST_F(frame_builder_test, incremental_frames_equal_full_redraws) {
  page.cursor_visible = 1;
  const uint8_t attributes[] = {7, 30, 143, 112, 0x9F};
  uint32_t counter = 0;
  for (int step = 0; step < 48; ++step) {
    SCOPED_TRACE("step " + std::to_string(step));
    if (step % 3 == 0) put((step * 7) % 80, (step * 5) % 25, static_cast<uint8_t>('a' + step % 26), attributes[step % 5]);
    if (step % 4 == 1) {
      page.cursor_column = static_cast<int16_t>(1 + (step * 11) % 80);
      page.cursor_row = static_cast<int16_t>(1 + (step * 3) % 25);
    }
    frame_counter.store(counter);
    build_frame();
    const frame_slot* incremental = nullptr;
    {
      std::lock_guard<std::mutex> hold(frame_slot_lock);
      for (const frame_slot& s : frame_slots) {
        if ((s.state == slot_ready || s.state == slot_shown) &&
            (!incremental || s.frame_number > incremental->frame_number)) {
          incremental = &s;
        }
      }
    }
    ASSERT_NE(incremental, nullptr);
    std::vector<uint32_t> got(incremental->pixels, incremental->pixels + 640 * 400);
    frame_builder_memory.comparison_valid = 0;
    const frame_slot* full = turn_at(counter);
    ASSERT_NE(full, nullptr);
    ASSERT_TRUE(std::equal(got.begin(), got.end(), full->pixels));
    present();
    counter += 3;
  }
}

TEST_F(frame_builder_test, no_free_or_ready_slot_alerts_and_makes_no_frame) {
  {
    std::lock_guard<std::mutex> hold(frame_slot_lock);
    for (frame_slot& s : frame_slots) s.state = slot_shown;
  }
  auto_display.store(-1);
  const size_t before = shown_boxes().size();
  build_frame();
  const std::vector<shown_box> boxes = shown_boxes();
  ASSERT_EQ(boxes.size(), before + 1);
  EXPECT_EQ(boxes.back().text, "Software frame buffer: Failed to find available frame");
  EXPECT_EQ(boxes.back().caption, "Alert");
  EXPECT_EQ(latest_frame_number, 0u);
  EXPECT_EQ(next_frame_number, 1u);
  EXPECT_EQ(auto_display.load(), -1);  // the one more frame is still owed
}

TEST_F(frame_builder_test, lost_previous_frame_alerts_and_draws_in_full) {
  write(0, 0, "kept");
  ASSERT_NE(turn_at(0), nullptr);
  {
    std::lock_guard<std::mutex> hold(frame_slot_lock);
    for (frame_slot& s : frame_slots) s.state = slot_free;
  }
  write(0, 1, "new");
  const size_t before = shown_boxes().size();
  const frame_slot* s = turn_at(0);
  ASSERT_NE(s, nullptr);
  const std::vector<shown_box> boxes = shown_boxes();
  ASSERT_EQ(boxes.size(), before + 1);
  EXPECT_EQ(boxes.back().text, "Text Screen Update: Failed to locate previous frame's data for comparison");
  EXPECT_EQ(decode_row(s->pixels, frame_width, 0, 5, black), "kept ");
  EXPECT_EQ(decode_row(s->pixels, frame_width, 1, 5, black), "new  ");
  EXPECT_EQ(frame_builder_memory.comparison_valid, 1);
}

}  // namespace
