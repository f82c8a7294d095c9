// Frame turns on a full 80x25 page: a full redraw (the palette changes), a
// turn with one changed cell (copy of the previous frame plus one cell) and
// a turn with no change. Goals on the 2-core development machine: under
// 1 ms, under 150 us and under 5 us.
#include <benchmark/benchmark.h>

#include "console/text_page.h"
#include "host/display_tables.h"
#include "host/frame_builder.h"
#include "host/frame_slots.h"
#include "host/palette_tables.h"
#include "runtime/lifecycle_flags.h"

namespace {

struct bench_page {
  alignas(8) uint8_t cells[80 * 25 * 2];
  uint32_t palette[256] = {};
  text_page page{};

  bench_page() {
    load_display_tables();
    frame_slots_init();
    for (int i = 0; i < 80 * 25; ++i) {
      cells[i * 2] = static_cast<uint8_t>(33 + i % 90);
      cells[i * 2 + 1] = 7;
    }
    for (int i = 0; i < 16; ++i) palette[i] = palette_256[i];
    page.is_valid = 1;
    page.is_text = 1;
    page.width = 80;
    page.height = 25;
    page.bytes_per_cell = 2;
    page.bits_per_cell = 16;
    page.font = 16;
    page.cursor_column = 1;
    page.cursor_row = 1;
    page.cursor_first_line = 4;
    page.cursor_last_line = 4;
    page.cells = cells;
    page.palette = palette;
    shown_page.store(&page);
    frame_counter.store(0);
    build_frame();
  }
};

bench_page& shared_page() {
  static bench_page p;
  return p;
}

void full_redraw(benchmark::State& state) {
  bench_page& p = shared_page();
  for (auto _ : state) {
    p.palette[200] ^= 1;
    build_frame();
  }
}
BENCHMARK(full_redraw)->Unit(benchmark::kMicrosecond);

void one_changed_cell(benchmark::State& state) {
  bench_page& p = shared_page();
  build_frame();
  for (auto _ : state) {
    p.cells[2 * (12 * 80 + 40)] ^= 1;
    build_frame();
  }
}
BENCHMARK(one_changed_cell)->Unit(benchmark::kMicrosecond);

void no_change(benchmark::State& state) {
  shared_page();
  build_frame();
  for (auto _ : state) build_frame();
}
BENCHMARK(no_change)->Unit(benchmark::kMicrosecond);

}  // namespace
