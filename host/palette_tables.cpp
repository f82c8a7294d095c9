#include "host/palette_tables.h"

#include <array>

namespace {

// The display adapter's converters hold 6 bits per channel; widen to 8 so
// that 63 becomes 255 and 42 becomes 170 (0xAA).
constexpr uint32_t widen(uint32_t v6) { return (v6 << 2) | (v6 >> 4); }
constexpr uint32_t rgb6(uint32_t r, uint32_t g, uint32_t b) {
  return (widen(r) << 16) | (widen(g) << 8) | widen(b);
}

constexpr std::array<uint32_t, 256> make_palette_256() {
  std::array<uint32_t, 256> p{};
  constexpr uint32_t text_colours[16] = {
      0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
      0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
  for (int i = 0; i < 16; ++i) p[i] = text_colours[i];
  constexpr uint32_t greys[16] = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};
  for (int i = 0; i < 16; ++i) p[16 + i] = rgb6(greys[i], greys[i], greys[i]);
  // Nine rings of 24 hues (blue, magenta, red, yellow, green, cyan and back),
  // each ring from five levels: low, three steps, high. Three brightnesses,
  // each at high, medium and low saturation.
  constexpr uint32_t rings[9][5] = {
      {0, 16, 31, 47, 63}, {31, 39, 47, 55, 63}, {45, 49, 54, 58, 63},
      {0, 7, 14, 21, 28},  {14, 17, 21, 24, 28}, {20, 22, 24, 26, 28},
      {0, 4, 8, 12, 16},   {8, 10, 12, 14, 16},  {11, 12, 13, 15, 16}};
  int n = 32;
  for (const auto& l : rings) {
    const uint32_t lo = l[0], hi = l[4];
    for (int s = 0; s < 4; ++s) p[n++] = rgb6(l[s], lo, hi);      // blue to magenta
    for (int s = 4; s > 0; --s) p[n++] = rgb6(hi, lo, l[s]);      // magenta to red
    for (int s = 0; s < 4; ++s) p[n++] = rgb6(hi, l[s], lo);      // red to yellow
    for (int s = 4; s > 0; --s) p[n++] = rgb6(l[s], hi, lo);      // yellow to green
    for (int s = 0; s < 4; ++s) p[n++] = rgb6(lo, hi, l[s]);      // green to cyan
    for (int s = 4; s > 0; --s) p[n++] = rgb6(lo, l[s], hi);      // cyan to blue
  }
  // 248-255 stay black.
  return p;
}

// Six colour bits, rgbRGB: the upper three add two thirds of a channel, the
// lower three one third.
constexpr std::array<uint32_t, 64> make_palette_64() {
  std::array<uint32_t, 64> p{};
  for (uint32_t i = 0; i < 64; ++i) {
    const uint32_t b = ((i & 1) ? 0xAA : 0) + ((i & 8) ? 0x55 : 0);
    const uint32_t g = ((i & 2) ? 0xAA : 0) + ((i & 16) ? 0x55 : 0);
    const uint32_t r = ((i & 4) ? 0xAA : 0) + ((i & 32) ? 0x55 : 0);
    p[i] = (r << 16) | (g << 8) | b;
  }
  return p;
}

}  // namespace

constinit const std::array<uint32_t, 256> builtin_palette_256 = make_palette_256();
constinit const std::array<uint32_t, 64> builtin_palette_64 = make_palette_64();

uint32_t palette_256[256];
uint32_t palette_64[64];

void load_palettes() {
  for (int i = 0; i < 256; ++i) palette_256[i] = builtin_palette_256[i] | 0xFF000000u;
  for (int i = 0; i < 64; ++i) palette_64[i] = builtin_palette_64[i] | 0xFF000000u;
}
