#pragma once
// The built-in PC text fonts and their working copies. The built-in tables
// hold one byte per glyph row (bit value 128 is the leftmost pixel); the
// working copies, filled by load_glyph_tables(), hold one byte per pixel:
// 0 for background, 255 for foreground, leftmost pixel first.
#include <cstdint>

constexpr int glyph_count = 256;

// 8x16: code-page-437 VGA glyphs; code c's rows start at c * 16.
extern const uint8_t builtin_glyph_rows_8x16[glyph_count * 16];
// 8x8: the PC 8x8 glyphs; code c's rows start at c * 8.
extern const uint8_t builtin_glyph_rows_8x8[glyph_count * 8];

// Working copies: glyph c starts at c * 128 (8x16) or c * 64 (8x8), row r of
// it r * 8 bytes further on.
extern uint8_t glyphs_8x16[glyph_count * 16 * 8];
extern uint8_t glyphs_8x8[glyph_count * 8 * 8];

void load_glyph_tables();
