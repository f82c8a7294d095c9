// Cost of printing a single and of one statement's string work (split a
// typed time, read its parts, build three printed items, clean up).
#include <benchmark/benchmark.h>

#include "runtime/managed_string.h"
#include "runtime/number_text.h"

namespace {

void format_single_values(benchmark::State& state) {
  string_storage_init();
  const uint32_t base = temp_string_count();
  static const float values[] = {42.1875f, 0.5f, 123456.7f, 12345678.0f, 0.00012345f, 836.2f, -3.5f, 1E-20f};
  size_t i = 0;
  for (auto _ : state) {
    managed_string* s = format_single(values[i++ & 7]);
    benchmark::DoNotOptimize(s->length);
    release_temp_strings(base, 0);
  }
}
BENCHMARK(format_single_values);

void parse_typed_time(benchmark::State& state) {
  string_storage_init();
  const uint32_t base = temp_string_count();
  static const char* const texts[] = {"12", "30", "7", "1.5E3"};
  size_t i = 0;
  for (auto _ : state) {
    long double v = parse_number_text(string_from_c_text(texts[i++ & 3]));
    benchmark::DoNotOptimize(v);
    release_temp_strings(base, 0);
  }
}
BENCHMARK(parse_typed_time);

void statement_string_work(benchmark::State& state) {
  string_storage_init();
  const uint32_t base = temp_string_count();
  managed_string* time_text = string_new_temp(0, false);
  float value = 1.0f;
  for (auto _ : state) {
    string_assign(time_text, string_from_c_text("12:30"));
    const int32_t colon = string_find(0, time_text, string_from_c_text(":"), false);
    long double hours = parse_number_text(string_left(time_text, colon - 1));
    long double minutes = parse_number_text(string_right(time_text, 2));
    release_temp_strings(base, 0);
    for (int k = 0; k < 3; ++k) {
      managed_string* holder = string_new_temp(0, false);
      string_assign(holder, string_concat(format_single(value), string_from_c_text(" ")));
      benchmark::DoNotOptimize(holder->text[0]);
      string_free(holder);
      value += 0.37f;
    }
    release_temp_strings(base, 0);
    benchmark::DoNotOptimize(hours + minutes);
  }
}
BENCHMARK(statement_string_work);

}  // namespace
