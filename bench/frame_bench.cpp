// Frame turns on a full 80x25 page: a full redraw (the palette changes), a
// turn with one changed cell (copy of the previous frame plus one cell) and
// a turn with no change. Goals on the 2-core development machine: under
// 1 ms, under 150 us and under 5 us.
#include <benchmark/benchmark.h>

#include "host/frame_builder.h"
#include "tests/support/frame_test_page.h"

namespace {

struct bench_page : frame_test_page {
  bench_page() {
    show_frame_test_page(*this);
    for (int i = 0; i < 80 * 25; ++i) cells[i * 2] = static_cast<uint8_t>(33 + i % 90);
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
