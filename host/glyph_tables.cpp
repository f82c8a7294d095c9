/*
 * Expands the packed built-in glyph rows into the byte-per-pixel working copies, which are all
 * zero until load_glyph_tables() runs.
 */
#include "host/glyph_tables.h"

const uint8_t builtin_glyph_rows_8x16[glyph_count * 16] = {
#include "host/glyphs_8x16.inc"
};

const uint8_t builtin_glyph_rows_8x8[glyph_count * 8] = {
#include "host/glyphs_8x8.inc"
};

uint8_t glyphs_8x16[glyph_count * 16 * 8];
uint8_t glyphs_8x8[glyph_count * 8 * 8];

namespace {

void expand_rows(const uint8_t* rows, int row_count, uint8_t* pixels) {
  for (int r = 0; r < row_count; ++r) {
    // The mask moves right from the leftmost pixel: row 0x81 becomes 255, six zeros, 255.
    for (int k = 0; k < 8; ++k) pixels[r * 8 + k] = (rows[r] & (0x80 >> k)) ? 255 : 0;
  }
}

}  // namespace

void load_glyph_tables() {
  // Glyphs lie back to back, so the font expands as one run of 4096 rows.
  expand_rows(builtin_glyph_rows_8x16, glyph_count * 16, glyphs_8x16);
  expand_rows(builtin_glyph_rows_8x8, glyph_count * 8, glyphs_8x8);
}
