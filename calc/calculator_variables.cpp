#include "calc/calculator_variables.h"

#include <cstring>

#include "runtime/managed_string.h"

namespace {

constexpr uint32_t entry_count = 301;  // entries 0..300
constexpr uint32_t month_count = 14;   // months 0..13

single_array make_single_array(uint32_t count) {
  single_array a{};
  a.data = static_cast<float*>(static_pool_alloc(static_cast<int32_t>(count * sizeof(float))));
  std::memset(a.data, 0, count * sizeof(float));
  a.lower_bound = 0;
  a.count = count;
  return a;
}

string_array make_string_array(uint32_t count) {
  string_array a{};
  a.data = static_cast<managed_string**>(static_pool_alloc(static_cast<int32_t>(count * sizeof(managed_string*))));
  for (uint32_t i = 0; i < count; ++i) a.data[i] = string_new_temp(0, false);
  a.lower_bound = 0;
  a.count = count;
  return a;
}

}  // namespace

calculator_variables create_calculator_variables() {
  calculator_variables v{};
  v.time_text = make_string_array(entry_count);
  v.minutes_of_day = make_single_array(entry_count);
  v.total_irradiance = make_single_array(entry_count);
  v.direct_normal = make_single_array(entry_count);
  v.cumulative_days = make_single_array(month_count);
  v.hours_of_day = make_single_array(entry_count);
  v.diffuse = make_single_array(entry_count);
  v.scalars = static_cast<calculator_scalars*>(static_pool_alloc(sizeof(calculator_scalars)));
  std::memset(v.scalars, 0, sizeof(calculator_scalars));
  return v;
}
