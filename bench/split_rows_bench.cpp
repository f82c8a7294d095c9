// Where a row of irradiance-split spends its time, in one process: reading
// the CSV (record ends and fields), the statements (entries taken as the
// input line takes them, then the computation with its managed strings and
// gate checks), and the printed cells. Each benchmark adds one stage to the
// one before, so the differences are the stages' shares.
//
// The same for the field's models (--model): the reading, the precise sun
// of each row's moment, each model on its own, and the printing, then whole
// rows of each model and of all of them.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "batch/reading/columns.h"
#include "readers/csv_scan.h"
#include "batch/rows/reading_row.h"
#include "batch/rows/decimal_text.h"
#include "batch/rows/model_rows.h"
#include "batch/rows/row_pipeline.h"
#include "models/dirint.h"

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

row_options model_options(const std::vector<model_id>& models) {
  row_options options;
  options.models = models;
  options.run = make_model_run(models, {options.site.sun.latitude, options.site.longitude, 0},
                               std::numeric_limits<double>::quiet_NaN(), 0);
  return options;
}

// The readings alone: fields, timestamp and total as the rows take them,
// and each row's precise moment.
void model_reading(benchmark::State& state) {
  start_reading_runtime();
  const std::string& text = week_of_readings();
  const column_plan plan = timestamp_plan();
  const row_options options = model_options({model_id::disc});
  for (auto _ : state) {
    for_each_record(text, [&](csv_record_bytes r) {
      sun_moment m;
      int64_t utc = 0;
      if (read_reading_row(plan, options, r)) benchmark::DoNotOptimize(read_precise_moment(plan, options, m, utc));
      end_reading_row(true);
    });
  }
  report(state);
}
BENCHMARK(model_reading)->Unit(benchmark::kMillisecond);

// The week's moments and totals, read once.
std::vector<model_row_input> week_of_inputs() {
  std::vector<model_row_input> inputs;
  const column_plan plan = timestamp_plan();
  const row_options options = model_options({model_id::disc});
  for_each_record(week_of_readings(), [&](csv_record_bytes r) {
    model_row_input in = no_row_input();
    sun_moment m;
    if (read_reading_row(plan, options, r) && read_precise_moment(plan, options, m, in.utc_seconds))
      in.ghi = reading_total();
    end_reading_row(true);
    inputs.push_back(in);
  });
  return inputs;
}

// The precise sun of every moment, and the terms the models share.
void model_sun(benchmark::State& state) {
  start_reading_runtime();
  const std::vector<model_row_input> inputs = week_of_inputs();
  const model_run_settings run = model_options({model_id::erbs_driesse}).run;
  model_run_state run_state;
  model_row_terms terms;
  for (auto _ : state) {
    for (const model_row_input& in : inputs) {
      prepare_model_row(run, run_state, in, terms);
      benchmark::DoNotOptimize(terms.sun.zenith);
    }
  }
  report(state);
}
BENCHMARK(model_sun)->Unit(benchmark::kMillisecond);

// The same rows prepared together: their suns worked out side by side.
void model_sun_together(benchmark::State& state) {
  start_reading_runtime();
  const std::vector<model_row_input> inputs = week_of_inputs();
  const model_run_settings run = model_options({model_id::erbs_driesse}).run;
  model_run_state run_state;
  std::vector<model_row_terms> terms(inputs.size());
  for (auto _ : state) {
    prepare_model_rows(run, run_state, inputs.data(), inputs.size(), terms.data());
    benchmark::DoNotOptimize(terms.back().sun.zenith);
  }
  report(state);
}
BENCHMARK(model_sun_together)->Unit(benchmark::kMillisecond);

// One model on rows whose sun is known (DISC's and DIRINT's own first step
// included): its share of a row.
void model_alone(benchmark::State& state) {
  start_reading_runtime();
  const model_id model = static_cast<model_id>(state.range(0));
  state.SetLabel(info_of(model).name);
  const std::vector<model_row_input> inputs = week_of_inputs();
  const model_run_settings sun_only = model_options({model_id::erbs_driesse}).run;
  const model_run_settings run = model_options({model}).run;
  model_run_state run_state;
  std::vector<model_row_terms> terms(inputs.size());
  for (size_t i = 0; i < inputs.size(); ++i) prepare_model_row(sun_only, run_state, inputs[i], terms[i]);
  component_split out[model_count];
  for (auto _ : state) {
    for (size_t i = 0; i < terms.size(); ++i) {
      if (run.needs_disc) {
        terms[i].disc = disc(terms[i].ghi, terms[i].sun.zenith, terms[i].day_of_year, run.pressure_pa);
        if (run.needs_neighbours) terms[i].kt_prime = dirint_kt_prime(terms[i].disc);
      }
      finish_model_row(run, i > 0 ? &terms[i - 1] : nullptr, terms[i], i + 1 < terms.size() ? &terms[i + 1] : nullptr,
                       out);
      benchmark::DoNotOptimize(out[0].dni);
    }
  }
  report(state);
}
BENCHMARK(model_alone)->DenseRange(1, model_count - 1)->Unit(benchmark::kMillisecond);

// The printing of a row's three values: altitude and the split.
void model_printing(benchmark::State& state) {
  const std::vector<model_row_input> inputs = week_of_inputs();
  std::string out;
  for (auto _ : state) {
    out.clear();
    for (const model_row_input& in : inputs) {
      append_decimal(47.123456 + in.ghi * 1e-3, 4, out);
      append_decimal(in.ghi * 0.2, 2, out);
      append_decimal(in.ghi * 1.1, 2, out);
    }
    benchmark::DoNotOptimize(out.data());
  }
  report(state);
}
BENCHMARK(model_printing)->Unit(benchmark::kMillisecond);

// Whole rows of one model, as the program writes them; -1: every model.
void model_rows(benchmark::State& state) {
  start_reading_runtime();
  std::vector<model_id> models;
  if (state.range(0) < 0)
    for (int k = 0; k < model_count; ++k) models.push_back(static_cast<model_id>(k));
  else
    models.push_back(static_cast<model_id>(state.range(0)));
  state.SetLabel(models.size() > 1 ? "all" : info_of(models[0]).name);
  const std::string& text = week_of_readings();
  const column_plan plan = timestamp_plan();
  const row_options options = model_options(models);
  std::string out;
  const auto* data = reinterpret_cast<const uint8_t*>(text.data());
  for (auto _ : state) {
    out.clear();
    row_totals totals;
    append_model_chunk_rows(plan, options, {data, 0}, data, text.size(), {data, 0}, out, totals, nullptr, nullptr);
    benchmark::DoNotOptimize(out.data());
  }
  report(state);
}
BENCHMARK(model_rows)->DenseRange(-1, model_count - 1)->Unit(benchmark::kMillisecond);

}  // namespace
