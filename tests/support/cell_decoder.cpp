/*
 * Turns a cell of pixels into bits by picking one colour as ink, then looks for a glyph with the
 * same sixteen row bytes. decode_cell finds the cell's one or two colours and tries them as ink
 * through match_with_foreground, which calls match_glyph; decode_row repeats that across a row.
 * Where several codes fit, preferred settles the choice.
 */
#include "tests/support/cell_decoder.h"

#include "host/glyph_tables.h"

namespace {

constexpr int cursor_scan_line = 14;

// With blank glyphs at 0, 32 and 255, 0 is taken first, 32 replaces it as printable, and 255 then
// loses.
bool preferred(int candidate, int best) {
  if (best < 0) return true;
  const bool printable = candidate >= 32 && candidate <= 126;
  const bool best_printable = best >= 32 && best <= 126;
  if (printable != best_printable) return printable;
  return candidate < best;
}

// Best code whose glyph rows equal `rows`, optionally ignoring one row.
int match_glyph(const uint8_t rows[16], int ignored_row) {
  int best = -1;
  for (int code = 0; code < glyph_count; ++code) {
    const uint8_t* g = builtin_glyph_rows_8x16 + code * 16;
    bool same = true;
    for (int r = 0; r < 16 && same; ++r) same = r == ignored_row || g[r] == rows[r];
    if (same && preferred(code, best)) best = code;
  }
  return best;
}

int match_with_foreground(const uint32_t* cell, int frame_width, uint32_t foreground) {
  uint8_t rows[16];
  for (int r = 0; r < 16; ++r) {
    rows[r] = 0;
    for (int k = 0; k < 8; ++k) {
      // The leftmost pixel goes to the highest bit: ink at k = 0 and k = 7 gives 0x81.
      if (cell[r * frame_width + k] == foreground) rows[r] |= static_cast<uint8_t>(0x80 >> k);
    }
  }
  const int exact = match_glyph(rows, -1);
  // Row 14 is ignored only when it is solid ink and nothing matched exactly, so a glyph with its
  // own full row there is still found first.
  if (exact >= 0 || rows[cursor_scan_line] != 0xFF) return exact;
  return match_glyph(rows, cursor_scan_line);
}

}  // namespace

int decode_cell(const uint32_t* frame, int frame_width, int column, int row, std::optional<uint32_t> background) {
  const uint32_t* cell = frame + static_cast<size_t>(row) * 16 * frame_width + column * 8;
  uint32_t colours[2] = {cell[0], cell[0]};
  int distinct = 1;
  for (int r = 0; r < 16; ++r) {
    for (int k = 0; k < 8; ++k) {
      const uint32_t p = cell[r * frame_width + k];
      if (p == colours[0] || (distinct == 2 && p == colours[1])) continue;
      if (distinct == 2) return -1;
      colours[distinct++] = p;
    }
  }
  if (distinct == 1) {
    const bool foreground_only = background && *background != colours[0];
    return foreground_only ? match_with_foreground(cell, frame_width, colours[0]) : 32;
  }
  int best = -1;
  // Without a known background either colour may be the ink, so both readings compete and an
  // inverted letter can still be found.
  for (uint32_t foreground : colours) {
    if (background && foreground == *background) continue;
    const int code = match_with_foreground(cell, frame_width, foreground);
    if (code >= 0 && preferred(code, best)) best = code;
  }
  return best;
}

std::string decode_row(const uint32_t* frame, int frame_width, int row, int columns,
                       std::optional<uint32_t> background) {
  std::string text;
  for (int column = 0; column < columns; ++column) {
    const int code = decode_cell(frame, frame_width, column, row, background);
    text.push_back(code < 0 ? '?' : static_cast<char>(code));
  }
  return text;
}
