// Where a row of irradiance-split spends its time, in one process: reading
// the CSV (record ends and fields), the statements (entries taken as the
// input line takes them, then the computation with its managed strings and
// gate checks), and the printed cells. Each benchmark adds one stage to the
// one before, so the differences are the stages' shares.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "batch/columns.h"
#include "batch/csv_scan.h"
#include "batch/reading_row.h"
#include "batch/row_pipeline.h"

namespace {

constexpr int rows_per_run = 1440 * 7;  // a week of minute readings

// timestamp,total rows of a logger: every minute, totals that follow the day.
const std::string& week_of_readings() {
  static const std::string text = [] {
    std::string t;
    char line[64];
    for (int i = 0; i < rows_per_run; ++i) {
      const int minute = i % 1440;
      const int total = minute < 300 || minute > 1140 ? 0 : (minute - 300) * (1140 - minute) / 180;
      std::snprintf(line, sizeof line, "2026-06-%02d %02d:%02d,%d\n", 15 + i / 1440, minute / 60, minute % 60, total);
      t += line;
    }
    return t;
  }();
  return text;
}

column_plan timestamp_plan() {
  column_plan plan;
  std::string message;
  const std::string header = "timestamp,total";
  plan_columns({reinterpret_cast<const uint8_t*>(header.data()), header.size()}, ',', column_names{}, plan, message);
  return plan;
}

template <typename Row>
void for_each_record(const std::string& text, Row row) {
  const auto* data = reinterpret_cast<const uint8_t*>(text.data());
  size_t at = 0;
  while (at < text.size()) {
    csv_boundary_scanner scanner;
    size_t consumed = 0;
    find_record_end(scanner, data + at, text.size() - at, consumed);
    row(record_without_line_end(data + at, consumed));
    at += consumed;
  }
}

void report(benchmark::State& state) {
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * rows_per_run);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * week_of_readings().size()));
}

void read_csv(benchmark::State& state) {
  const std::string& text = week_of_readings();
  std::vector<csv_field> fields;
  std::vector<uint8_t> scratch;
  for (auto _ : state) {
    for_each_record(text, [&](csv_record_bytes r) {
      split_csv_record(r, fields, scratch);
      benchmark::DoNotOptimize(fields.data());
    });
  }
  report(state);
}
BENCHMARK(read_csv)->Unit(benchmark::kMillisecond);

void read_and_compute(benchmark::State& state) {
  start_reading_runtime();
  const std::string& text = week_of_readings();
  const column_plan plan = timestamp_plan();
  const row_options options;
  for (auto _ : state) {
    for_each_record(text, [&](csv_record_bytes r) { benchmark::DoNotOptimize(compute_reading_row(plan, options, r)); });
  }
  report(state);
}
BENCHMARK(read_and_compute)->Unit(benchmark::kMillisecond);

void read_compute_and_print(benchmark::State& state) {
  start_reading_runtime();
  const std::string& text = week_of_readings();
  const column_plan plan = timestamp_plan();
  const row_options options;
  std::string out;
  for (auto _ : state) {
    out.clear();
    row_totals totals;
    append_chunk_rows(plan, options, reinterpret_cast<const uint8_t*>(text.data()), text.size(), out, totals);
    benchmark::DoNotOptimize(out.data());
  }
  report(state);
}
BENCHMARK(read_compute_and_print)->Unit(benchmark::kMillisecond);

}  // namespace
