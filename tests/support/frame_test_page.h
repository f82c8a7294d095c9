#pragma once
// A hand-made 80 by 25 text page, shown to the frame builder, for tests and
// benchmarks of frame building. Header only and free of the test library,
// so benchmarks can use it too.
#include <cstdint>

#include "console/text_page.h"
#include "host/display_tables.h"
#include "host/frame_slots.h"
#include "host/palette_tables.h"
#include "runtime/lifecycle_flags.h"

struct frame_test_page {
  alignas(8) uint8_t cells[80 * 25 * 2];
  uint32_t palette[256] = {};
  text_page page{};
};

// Loads the display tables, empties the frame slots, fills the page with
// blanks in grey on black under the sixteen text colours, puts the cursor
// (off) at the top left, and makes it the shown page at frame count 0.
inline void show_frame_test_page(frame_test_page& p) {
  load_display_tables();
  frame_slots_init();
  for (int i = 0; i < 80 * 25; ++i) {
    p.cells[i * 2] = ' ';
    p.cells[i * 2 + 1] = 7;
  }
  for (int i = 0; i < 16; ++i) p.palette[i] = palette_256[i];
  p.page.is_valid = 1;
  p.page.is_text = 1;
  p.page.width = 80;
  p.page.height = 25;
  p.page.bytes_per_cell = 2;
  p.page.bits_per_cell = 16;
  p.page.font = 16;
  p.page.cursor_column = 1;
  p.page.cursor_row = 1;
  p.page.cursor_first_line = 4;
  p.page.cursor_last_line = 4;
  p.page.cells = p.cells;
  p.page.palette = p.palette;
  shown_page.store(&p.page);
  frame_counter.store(0);
}
