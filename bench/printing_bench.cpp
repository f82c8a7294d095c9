// Printing cost: a result line that scrolls the whole view each time, and
// the display thread's read of the page.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "console/text_page.h"
#include "runtime/managed_string.h"

namespace {

void print_line_and_scroll(benchmark::State& state) {
  string_storage_init();
  create_text_screen();
  std::string line = " 35.2  120.5  640.25 ";
  managed_string m{};
  m.text = reinterpret_cast<uint8_t*>(line.data());
  m.length = static_cast<int32_t>(line.size());
  print_text(&m, 0);
  for (int i = 0; i < 30; ++i) print_text(&m, 1);  // from here on every line scrolls
  for (auto _ : state) print_text(&m, 1);
}
BENCHMARK(print_line_and_scroll);

void read_whole_page(benchmark::State& state) {
  string_storage_init();
  create_text_screen();
  const text_page& p = *shown_page.load();
  std::vector<uint8_t> cells(4000);
  for (auto _ : state) {
    read_page_cells(p, cells.data(), cells.size());
    benchmark::DoNotOptimize(cells.data());
  }
}
BENCHMARK(read_whole_page);

}  // namespace
