#pragma once
// The built-in palettes (0x00RRGGBB, alpha left at 0) and their working
// copies (0xAARRGGBB with alpha forced to 255), filled by load_palettes().
// Entries 0-15 of the 256-entry palette are the 16 PC text colours.
#include <array>
#include <cstdint>

extern const std::array<uint32_t, 256> builtin_palette_256;
extern const std::array<uint32_t, 64> builtin_palette_64;

extern uint32_t palette_256[256];
extern uint32_t palette_64[64];

void load_palettes();
