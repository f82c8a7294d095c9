#pragma once
// The calculator's variables: single-precision scalars and arrays taken
// from the static pool once, at the start of the main routine. Every array
// carries its lower bound (0) and element count.
#include "runtime/numeric.h"

// Scalars, in the order they are created.
struct calculator_scalars {
  float pi_value;
  float month;
  float day;
  float entry_index;
  float day_number;
  float day_step;
  float day_angle;
  float latitude;
  float longitude;
  float decl_cos_part;
  float decl_sin_part;
  float declination;
  float eot_cos_part;
  float eot_sin_part;
  float equation_of_time;
  float colon_pos;
  float clock_hour;
  float clock_minute;
  float solar_time;
  float hour_angle;
  float sin_altitude;
  float altitude;
  float distance_factor;
  float extraterrestrial;
};

struct calculator_variables {
  string_array time_text;
  single_array minutes_of_day;
  single_array total_irradiance;
  single_array direct_normal;
  single_array cumulative_days;
  single_array hours_of_day;
  single_array diffuse;
  calculator_scalars* scalars;
};

// Creates every variable from the static pool, all zero; each time_text
// element gets its own permanent empty string.
calculator_variables create_calculator_variables();

// The subscript made from a single: rounded to the nearest integer, ties
// to even. A whole number is its own rounding, found without the trip
// through extended precision; every access of every statement takes one,
// so these stay inline.
inline int64_t subscript_of(float index) {
  if (index >= -2147483648.0f && index < 2147483648.0f) {
    const auto whole = static_cast<int32_t>(index);
    if (static_cast<float>(whole) == index) return whole;
  }
  return round_to_integer(static_cast<long double>(index));
}

// Offset of element `index` (a single-precision subscript), checked against
// the array's bounds: error 9 and offset 0 when outside.
inline uint32_t element_offset(const single_array& a, float index) {
  return check_subscript(subscript_of(index), a.lower_bound, a.count);
}
inline uint32_t element_offset(const string_array& a, float index) {
  return check_subscript(subscript_of(index), a.lower_bound, a.count);
}

// Element entry_index of an array, found with its subscript check: the
// value of a single-precision one, and the targets the dialogue's input
// lines fill (the typed time and the measured total).
inline float entry_value(const single_array& a, const calculator_variables& v) {
  return a.data[element_offset(a, v.scalars->entry_index)];
}
inline managed_string* time_entry(const calculator_variables& v) {
  return v.time_text.data[element_offset(v.time_text, v.scalars->entry_index)];
}
inline float* total_entry(const calculator_variables& v) {
  return &v.total_irradiance.data[element_offset(v.total_irradiance, v.scalars->entry_index)];
}
