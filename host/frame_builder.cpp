#include "host/frame_builder.h"

#include <cstdlib>
#include <cstring>
#include <mutex>

#include "console/text_page.h"
#include "host/font_metrics.h"
#include "host/frame_slots.h"
#include "host/glyph_tables.h"
#include "runtime/error_gate.h"
#include "runtime/lifecycle_flags.h"

frame_memory frame_builder_memory = {
    nullptr, 1, 0, {}, 0, 0, 0, -1, -1, 0, nullptr, 0,
};

namespace {

// Where a font's glyph rows come from.
struct glyph_source {
  const uint8_t* table;  // one byte per pixel, 8 per glyph row
  int glyph_bytes;       // bytes per glyph in the table
  int first_row;         // font 14 shows rows 1..14 of the 8x16 glyphs
  bool doubled;          // every glyph pixel twice, horizontally
};

glyph_source glyphs_for_font(int32_t font) {
  switch (font) {
    case 8: return {glyphs_8x8, 64, 0, false};
    case 9: return {glyphs_8x8, 64, 0, true};
    case 14: return {glyphs_8x16, 128, 1, false};
    case 15: return {glyphs_8x16, 128, 1, true};
    case 17: return {glyphs_8x16, 128, 0, true};
    default: return {glyphs_8x16, 128, 0, false};
  }
}

// Grows a buffer to at least `bytes`; the contents are not kept. False (and
// the old buffer kept) when memory runs out.
template <typename T>
bool ensure_capacity(T*& buffer, size_t& capacity, size_t bytes) {
  if (capacity >= bytes) return true;
  void* fresh = std::malloc(bytes);
  if (!fresh) return false;
  std::free(buffer);
  buffer = static_cast<T*>(fresh);
  capacity = bytes;
  return true;
}

// A glyph byte is 0 or 255: spread it to a full-width mask.
inline uint32_t pixel(uint8_t glyph, uint32_t fg, uint32_t bg) {
  return bg ^ ((fg ^ bg) & (0u - static_cast<uint32_t>(glyph >> 7)));
}

void draw_cell(uint32_t* frame, int frame_width, int x, int y, int cw, int ch, const glyph_source& src,
               uint8_t code, uint32_t fg, uint32_t bg) {
  const uint8_t* g = src.table + code * src.glyph_bytes + src.first_row * 8;
  uint32_t* out = frame + static_cast<size_t>(y) * frame_width + x;
  if (cw == 8 && !src.doubled) {
    for (int r = 0; r < ch; ++r, g += 8, out += frame_width) {
      for (int k = 0; k < 8; ++k) out[k] = pixel(g[k], fg, bg);
    }
    return;
  }
  for (int r = 0; r < ch; ++r, g += 8, out += frame_width) {
    for (int k = 0; k < cw; ++k) out[k] = pixel(g[src.doubled ? k / 2 : k], fg, bg);
  }
}

void draw_cursor(uint32_t* frame, int frame_width, int x, int y, int cw, int ch, const page_cursor& cursor,
                 uint32_t colour) {
  const cursor_span span = cursor_rows(cursor.first_line, cursor.last_line, ch);
  for (int r = span.first; r <= span.last; ++r) {
    uint32_t* out = frame + static_cast<size_t>(y + r) * frame_width + x;
    for (int k = 0; k < cw; ++k) out[k] = colour;
  }
}

// Steps 1-2 of a turn: the last free slot, else the oldest ready one, under
// the slot lock. -1 when every slot is building or shown.
int claim_slot() {
  std::lock_guard<std::mutex> hold(frame_slot_lock);
  int chosen = -1;
  for (int i = 0; i < frame_slot_count; ++i) {
    if (frame_slots[i].state == slot_ready &&
        (chosen < 0 || frame_slots[i].frame_number < frame_slots[chosen].frame_number)) {
      chosen = i;
    }
  }
  for (int i = 0; i < frame_slot_count; ++i) {
    if (frame_slots[i].state == slot_free) chosen = i;
  }
  if (chosen >= 0) {
    frame_slots[chosen].state = slot_building;
    frame_slots[chosen].frame_number = next_frame_number++;
  }
  return chosen;
}

// The newest ready or shown frame, -1 when there is none.
int newest_earlier_frame() {
  std::lock_guard<std::mutex> hold(frame_slot_lock);
  int newest = -1;
  for (int i = 0; i < frame_slot_count; ++i) {
    const frame_slot& s = frame_slots[i];
    if ((s.state == slot_ready || s.state == slot_shown) && s.frame_number > 0 &&
        (newest < 0 || s.frame_number > frame_slots[newest].frame_number)) {
      newest = i;
    }
  }
  return newest;
}

// Steps 3-15 into the building slot. False when no frame was made: no page
// to show, nothing changed, or memory ran out (then the next turn retries
// with a full redraw).
bool draw_into_slot(frame_slot& slot) {
  frame_memory& m = frame_builder_memory;
  const text_page* page = shown_page.load(std::memory_order_acquire);
  if (!page || !page->is_text) return false;
  const font_metric metric = font_cell_size(page->font);
  const int cw = metric.cell_width, ch = metric.cell_height;
  const int columns = page->width, rows = page->height;
  if (cw == 0 || columns == 0 || rows == 0) return false;
  const int frame_width = columns * cw, frame_height = rows * ch;

  const size_t cell_bytes = static_cast<size_t>(columns) * rows * 2;
  if (cell_bytes != m.saved_cells_size) {
    if (!ensure_capacity(m.saved_cells, m.saved_cells_capacity, cell_bytes)) {
      m.comparison_valid = 0;
      return false;
    }
    m.saved_cells_size = cell_bytes;
    m.comparison_valid = 0;
  }
  // Same cell area in another font: the old pixels no longer fit.
  if (page->font != m.font) {
    m.font = page->font;
    m.comparison_valid = 0;
  }
  if (!ensure_capacity(m.page_cells, m.page_cells_capacity, cell_bytes)) return false;
  read_page_cells(*page, m.page_cells, cell_bytes);

  uint32_t palette[256];
  for (int i = 0; i < 256; ++i) palette[i] = read_palette_entry(*page, i);
  if (!m.comparison_valid) {
    std::memcpy(m.saved_palette, palette, sizeof palette);
  } else if (std::memcmp(m.saved_palette, palette, sizeof palette) != 0) {
    std::memcpy(m.saved_palette, palette, sizeof palette);
    m.comparison_valid = 0;
  }

  bool changed = m.comparison_valid && std::memcmp(m.page_cells, m.saved_cells, cell_bytes) != 0;
  const uint8_t phase = (frame_counter.load(std::memory_order_relaxed) & 8) ? 1 : 0;
  const uint8_t blink_phase = phase, cursor_phase = phase;
  const page_cursor cursor = read_page_cursor(*page);
  const int cursor_column = cursor.column - 1, cursor_row = cursor.row - 1;
  const bool cursor_moved = cursor_column != m.cursor_column || cursor_row != m.cursor_row;
  const bool blink_flipped = blink_phase != m.blink_phase;
  const bool cursor_flipped = cursor_phase != m.cursor_phase;
  if (!m.comparison_valid || blink_flipped || cursor_flipped || cursor_moved) changed = true;
  if (!changed) return false;

  const size_t frame_bytes = static_cast<size_t>(frame_width) * frame_height * 4;
  size_t capacity = static_cast<size_t>(slot.capacity);
  if (!ensure_capacity(slot.pixels, capacity, frame_bytes)) {
    m.comparison_valid = 0;
    return false;
  }
  slot.capacity = static_cast<int32_t>(capacity);
  slot.width = frame_width;
  slot.height = frame_height;

  if (m.comparison_valid) {
    const int source = newest_earlier_frame();
    if (source >= 0 && frame_slots[source].width == frame_width && frame_slots[source].height == frame_height) {
      std::memcpy(slot.pixels, frame_slots[source].pixels, frame_bytes);
    } else {
      show_alert("Text Screen Update: Failed to locate previous frame's data for comparison");
      m.comparison_valid = 0;
    }
  }

  const glyph_source glyphs = glyphs_for_font(page->font);
  const bool full = !m.comparison_valid;
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < columns; ++column) {
      const size_t at = (static_cast<size_t>(row) * columns + column) * 2;
      const uint8_t c = m.page_cells[at], a = m.page_cells[at + 1];
      const bool is_cursor_cell = column == cursor_column && row == cursor_row;
      const bool needs_drawing =
          full || c != m.saved_cells[at] || a != m.saved_cells[at + 1] || ((a & 0x80) && blink_flipped) ||
          (is_cursor_cell && (cursor_flipped || cursor_moved)) ||
          (cursor_moved && column == m.cursor_column && row == m.cursor_row);
      if (!needs_drawing) continue;
      m.saved_cells[at] = c;
      m.saved_cells[at + 1] = a;
      const int background = (a >> 4) & 7;
      const int foreground = ((a & 0x80) && blink_phase) ? background : (a & 15);
      draw_cell(slot.pixels, frame_width, column * cw, row * ch, cw, ch, glyphs, c, m.saved_palette[foreground],
                m.saved_palette[background]);
      if (is_cursor_cell && cursor.visible && cursor_phase) {
        draw_cursor(slot.pixels, frame_width, column * cw, row * ch, cw, ch, cursor, m.saved_palette[a & 15]);
      }
    }
  }

  m.blink_phase = blink_phase;
  m.cursor_phase = cursor_phase;
  m.cursor_column = cursor_column;
  m.cursor_row = cursor_row;
  m.comparison_valid = 1;
  return true;
}

}  // namespace

cursor_span cursor_rows(int32_t s, int32_t e, int32_t h) {
  // "Bottom n": n rows upward from the last row, but from row 14 in 16-row
  // cells so that the cell's last row keeps its glyph pixels.
  const int32_t bottom = h == 16 ? 14 : h - 1;
  auto from_bottom = [&](int32_t n) { return cursor_span{bottom - n + 1, bottom}; };
  cursor_span span;
  if (s == 0 && e == 0) span = {0, 0};
  else if (e == 0) span = {1, 0};
  else if (e < s) span = {e, h - 1};
  else if (s == e) span = s <= 3 ? cursor_span{s, s} : from_bottom(1);
  else if (s >= 3) span = e - s == 1 ? from_bottom(2) : e - s == 2 ? from_bottom(3) : cursor_span{h - h / 2, h - 1};
  else if (s <= 1) span = e <= 3 ? cursor_span{s, e} : cursor_span{s, h - 1};
  else span = e == 3 ? cursor_span{2, 3} : e == 4 ? from_bottom(3) : cursor_span{2, h - 1};
  if (span.first < 0) span.first = 0;
  if (span.last > h - 1) span.last = h - 1;
  return span;
}

void build_frame() {
  const int chosen = claim_slot();
  if (chosen < 0) {
    show_alert("Software frame buffer: Failed to find available frame");
    return;
  }
  frame_slot& slot = frame_slots[chosen];
  const bool made = draw_into_slot(slot);
  {
    std::lock_guard<std::mutex> hold(frame_slot_lock);
    latest_frame_number = slot.frame_number;
    slot.state = made ? slot_ready : slot_free;
  }
  // -1 asks for exactly one more frame; line input may meanwhile have
  // switched building back on, which must not be undone.
  int32_t one_more = -1;
  auto_display.compare_exchange_strong(one_more, 0);
}
