// Cost of one sun position: the whole algorithm, and the by-day path as the
// batch program calls it, moment after moment through a year at one site
// (1-minute steps; hourly steps show what the day's terms cost when few rows
// share them).
#include <benchmark/benchmark.h>

#include "models/solar_position.h"

namespace {

constexpr int64_t year_2025 = 1735689600;  // 2025-01-01 00:00 UT
constexpr int64_t minutes_in_year = 365 * 1440;
constexpr sun_site golden{39.742, -105.178, 1829};
constexpr double delta_t_2025 = 69.2;

void whole_algorithm(benchmark::State& state) {
  int64_t minute = 0;
  for (auto _ : state) {
    const sun_position p = solar_position(year_2025 + minute * 60, golden, delta_t_2025);
    benchmark::DoNotOptimize(p);
    minute = (minute + 1) % minutes_in_year;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(whole_algorithm);

void by_day(benchmark::State& state) {
  const int64_t step = state.range(0);  // minutes
  sun_day_terms terms;
  int64_t minute = 0;
  for (auto _ : state) {
    const sun_position p = solar_position_by_day(terms, year_2025 + minute * 60, golden, delta_t_2025);
    benchmark::DoNotOptimize(p);
    minute = (minute + step) % minutes_in_year;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(by_day)->Arg(1)->Arg(60);

}  // namespace
