// The 80x25 text screen: its eight pages in video_memory, storing a
// character, the line break with its scroll, clearing, the view rows, and
// the race-free reads the display thread uses.
#include <cstdlib>
#include <cstring>

#include "console/page_cells.h"
#include "console/text_page.h"
#include "runtime/error_gate.h"

// Keeps the text pages that printing draws on and the display thread reads. create_text_screen
// must run first, since it sets up the page records and points output_page and shown_page at page
// 0. Drawing calls then act on whatever page output_page names, taking position, view and colours
// from its record. Writes to cells and cursor go through relaxed atomics, in 8-byte words where
// alignment allows, and the read_* functions load them the same way from the other side.
const uint32_t default_palette[16] = {
    0xFF000000, 0xFF0000AA, 0xFF00AA00, 0xFF00AAAA, 0xFFAA0000, 0xFFAA00AA, 0xFFAA5500, 0xFFAAAAAA,
    0xFF555555, 0xFF5555FF, 0xFF55FF55, 0xFF55FFFF, 0xFFFF5555, 0xFFFF55FF, 0xFFFFFF55, 0xFFFFFFFF,
};

namespace {

constexpr int screen_page_count = 8;
constexpr size_t screen_page_bytes = 4096;

// Repeats the cell in all four 16-bit lanes: 0x0720 becomes 0x0720072007200720.
uint64_t cell_word(uint16_t cell) {
  return uint64_t(cell) * 0x0001000100010001ull;
}

// A low bit set in either address or in the length survives the OR, so one test covers all three.
// A row of 80 cells is 160 bytes and passes when it starts on an 8-byte boundary.
bool word_aligned(const void* a, const void* b, size_t bytes) {
  return ((reinterpret_cast<uintptr_t>(a) | reinterpret_cast<uintptr_t>(b) | bytes) & 7) == 0;
}

text_page& out() { return *output_page.load(std::memory_order_relaxed); }

// Rows count from 1 and both ends are included. The early return also keeps the unsigned row count
// from wrapping round.
void blank_rows(text_page& p, int first_row, int last_row) {
  if (first_row > last_row) return;
  fill_cells(p.cells, size_t(first_row - 1) * p.width, size_t(last_row - first_row + 1) * p.width,
             make_cell(' ', page_attribute(p)));
}

}  // namespace

// Index and count are in cells of two bytes, whatever the page's bytes_per_cell says.
void fill_cells(uint8_t* cells, size_t index, size_t count, uint16_t cell) {
  uint8_t* at = cells + index * 2;
  size_t bytes = count * 2;
  if (word_aligned(at, at, bytes)) {
    uint64_t* words = reinterpret_cast<uint64_t*>(at);
    uint64_t value = cell_word(cell);
    for (size_t i = 0; i < bytes / 8; ++i)
      std::atomic_ref<uint64_t>(words[i]).store(value, std::memory_order_relaxed);
    return;
  }
  for (size_t i = 0; i < count; ++i) store_cell(cells, index + i, cell);
}

void move_cell_bytes(uint8_t* dst, const uint8_t* src, size_t bytes) {
  // The writer's own reads of its cells race with nothing, but they go
  // through atomic_ref as well so the source may be any page.
  if (word_aligned(dst, src, bytes)) {
    uint64_t* d = reinterpret_cast<uint64_t*>(dst);
    uint64_t* s = reinterpret_cast<uint64_t*>(const_cast<uint8_t*>(src));
    for (size_t i = 0; i < bytes / 8; ++i)
      std::atomic_ref<uint64_t>(d[i]).store(
          std::atomic_ref<uint64_t>(s[i]).load(std::memory_order_relaxed), std::memory_order_relaxed);
    return;
  }
  uint16_t* d = reinterpret_cast<uint16_t*>(dst);
  uint16_t* s = reinterpret_cast<uint16_t*>(const_cast<uint8_t*>(src));
  for (size_t i = 0; i < bytes / 2; ++i)
    std::atomic_ref<uint16_t>(d[i]).store(
        std::atomic_ref<uint16_t>(s[i]).load(std::memory_order_relaxed), std::memory_order_relaxed);
}

// Foreground bit 4 lands in bit 7 and the background keeps three bits: foreground 30 on background
// 1 gives 14 + 16 + 128 = 158.
uint8_t page_attribute(const text_page& p) {
  return static_cast<uint8_t>((p.fg_colour & 15) | ((p.bg_colour & 7) << 4) | ((p.fg_colour & 16) << 3));
}

void create_text_screen() {
  for (int n = 0; n < screen_page_count; ++n) {
    // A second call (tests) resets the pages it made the first time.
    text_page* p = screen_pages[n] ? page_from_handle(screen_pages[n]) : page_record_take();
    if (!p) {
      raise_error(257);
      return;
    }
    // A page set up by an earlier call keeps its palette buffer; a fresh record is zero-filled, so
    // its null palette leads to the allocation.
    uint32_t* palette = p->palette ? p->palette : static_cast<uint32_t*>(std::malloc(256 * sizeof(uint32_t)));
    if (!palette) {
      raise_error(257);
      return;
    }
    // Entries 16 to 255 stay 0, as the default palette fills just the first sixteen.
    std::memset(palette, 0, 256 * sizeof(uint32_t));
    std::memcpy(palette, default_palette, sizeof default_palette);
    p->lock_ref = nullptr;
    p->lock_id = 0;
    p->is_valid = 1;
    p->is_text = 1;
    p->is_console = 0;
    p->width = 80;
    p->height = 25;
    p->bytes_per_cell = 2;
    p->bits_per_cell = 16;
    p->colour_mask = 0xFFFF;
    p->screen_mode = 0;
    p->fg_colour = 7;
    p->bg_colour = 0;
    p->draw_colour = 7;
    p->font = 16;
    p->view_top = 1;
    // With 25 rows the view ends at row 24, which keeps row 25 out of the scroll.
    p->view_bottom = p->height > 1 ? p->height - 1 : 1;
    set_cursor(*p, 1, 1);
    set_cursor_visible(*p, 0);
    store_u8(p->cursor_first_line, 4);
    store_u8(p->cursor_last_line, 4);
    // A page uses 80 * 25 * 2 = 4000 bytes of its 4096, so page 1 starts at byte 4096 and the 96
    // bytes before it belong to no cell.
    p->cells = video_memory + n * screen_page_bytes;
    p->page_flags = page_owns_palette | page_is_screen;
    p->palette = palette;
    p->transparent_colour = -1;
    p->pending_wrap = 0;
    p->print_mode = 3;
    screen_pages[n] = -p->table_index;
  }
  fill_cells(video_memory, 0, sizeof video_memory / 2, make_cell(' ', 7));
  output_page.store(page_from_handle(screen_pages[0]));
  shown_page.store(page_from_handle(screen_pages[0]));
}

// Stores at the cursor without moving it; the caller advances. Column 5 of row 2 is cell 1 * 80 +
// 4 = 84. Nothing checks the range, so the cursor must lie on the page.
void put_char(uint8_t c) {
  text_page& p = out();
  size_t index = size_t(p.cursor_row - 1) * p.width + size_t(p.cursor_column - 1);
  store_cell(p.cells, index, make_cell(c, page_attribute(p)));
}

// Leaves pending_wrap alone, so callers settle the owed break themselves. A cursor below the view
// scrolls it too: from row 25 with view 1 to 24, the text moves up and the cursor lands on row 24.
void new_line() {
  text_page& p = out();
  int row = p.cursor_row + 1;
  if (row <= p.view_bottom) {
    set_cursor(p, 1, static_cast<int16_t>(row));
    return;
  }
  // Scroll the view alone: rows outside it (row 25 on the screen) stay.
  size_t row_bytes = size_t(p.width) * p.bytes_per_cell;
  uint8_t* top = p.cells + size_t(p.view_top - 1) * row_bytes;
  // View 1 to 24 moves 23 rows, 3680 bytes. A one-row view moves nothing and is just blanked
  // below.
  move_cell_bytes(top, top + row_bytes, size_t(p.view_bottom - p.view_top) * row_bytes);
  blank_rows(p, p.view_bottom, p.view_bottom);
  set_cursor(p, 1, p.view_bottom);
}

void clear_text_view() {
  text_page& p = out();
  set_cursor(p, 1, p.view_top);
  blank_rows(p, p.view_top, p.view_bottom);
  // The page's last row is cleared even when it lies outside the view.
  blank_rows(p, p.height, p.height);
}

void set_view_rows(int32_t top, int32_t bottom) {
  text_page& p = out();
  // Checked before any store, so a refused range leaves view and cursor as they were.
  if (top < 1 || top > bottom || bottom > p.height) {
    raise_error(5);
    return;
  }
  p.view_top = static_cast<int16_t>(top);
  p.view_bottom = static_cast<int16_t>(bottom);
  set_cursor(p, 1, static_cast<int16_t>(top));
  // An owed break left standing would make the next text start one row below the new top.
  p.pending_wrap = 0;
}

void set_cursor(text_page& p, int16_t column, int16_t row) {
  store_i16(p.cursor_column, column);
  store_i16(p.cursor_row, row);
}

void set_cursor_visible(text_page& p, uint8_t visible) {
  store_u8(p.cursor_visible, visible);
}

page_cursor read_page_cursor(const text_page& p) {
  // atomic_ref needs a non-const object; the page is still only read. Each field is its own load,
  // so the result is not one snapshot of the cursor.
  text_page& q = const_cast<text_page&>(p);
  page_cursor c;
  c.column = std::atomic_ref<int16_t>(q.cursor_column).load(std::memory_order_relaxed);
  c.row = std::atomic_ref<int16_t>(q.cursor_row).load(std::memory_order_relaxed);
  c.visible = std::atomic_ref<uint8_t>(q.cursor_visible).load(std::memory_order_relaxed);
  c.first_line = std::atomic_ref<uint8_t>(q.cursor_first_line).load(std::memory_order_relaxed);
  c.last_line = std::atomic_ref<uint8_t>(q.cursor_last_line).load(std::memory_order_relaxed);
  return c;
}

void read_page_cells(const text_page& p, uint8_t* out_bytes, size_t bytes) {
  size_t page_bytes = size_t(p.width) * p.height * p.bytes_per_cell;
  // A larger request is cut to the page, and the rest of out_bytes stays untouched.
  if (bytes > page_bytes) bytes = page_bytes;
  uint8_t* cells = p.cells;
  size_t done = 0;
  if ((reinterpret_cast<uintptr_t>(cells) & 7) == 0) {
    for (; done + 8 <= bytes; done += 8) {
      uint64_t w = std::atomic_ref<uint64_t>(*reinterpret_cast<uint64_t*>(cells + done))
                       .load(std::memory_order_relaxed);
      // The caller's buffer may have any alignment, hence memcpy rather than a word store.
      std::memcpy(out_bytes + done, &w, 8);
    }
  }
  // Takes the tail of under 8 bytes, or the whole copy when the cells are not word aligned.
  for (; done < bytes; ++done)
    out_bytes[done] = std::atomic_ref<uint8_t>(cells[done]).load(std::memory_order_relaxed);
}

uint32_t read_palette_entry(const text_page& p, int index) {
  if (!p.palette || index < 0 || index > 255) return 0;
  return std::atomic_ref<uint32_t>(p.palette[index]).load(std::memory_order_relaxed);
}
