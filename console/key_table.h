#pragma once
// The PC keyboard BIOS translation of a key press: one row per character
// code 0-255 and one per extended key at 256 + its extended code. Values:
// 0 no key, 1-255 a character, 256 or more an extended key (code x 256).
#include <array>
#include <cstdint>

struct key_row {
  uint8_t scan;       // the key's scan code; 0 for an absent character row
  uint16_t alone;     // 0 for an absent extended row
  uint16_t shift;
  uint16_t ctrl;
  uint16_t alt;
};

constexpr int key_table_rows = 512;
extern const std::array<key_row, key_table_rows> key_table;
