#pragma once
// Reads text back from pixels: an 8x16 cell of a frame or screenshot is
// matched against the built-in 8x16 glyphs. Colours are only compared for
// equality, so any 32-bit pixel format works as long as it is used
// throughout. Several codes share a glyph (0, 32 and 255 are all blank):
// printable ASCII wins, otherwise the lowest code.
#include <cstdint>
#include <optional>
#include <string>

// Code shown in the cell at (column, row), 0-based, of a frame frame_width
// pixels wide; -1 when no glyph fits. A cursor line over row 14 is
// tolerated. With the background colour known, a cell of one other colour
// reads as the full block; without it, any one-colour cell reads as blank.
int decode_cell(const uint32_t* frame, int frame_width, int column, int row,
                std::optional<uint32_t> background = std::nullopt);

// The codes of one text row of `columns` cells, '?' where no glyph fits.
std::string decode_row(const uint32_t* frame, int frame_width, int row, int columns,
                       std::optional<uint32_t> background = std::nullopt);
