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

// Offset of element `index` (a single-precision subscript), checked against
// the array's bounds: error 9 and offset 0 when outside.
uint32_t element_offset(const single_array& a, float index);
uint32_t element_offset(const string_array& a, float index);

// Element entry_index of an array, found with its subscript check: the
// value of a single-precision one, and the targets the dialogue's input
// lines fill (the typed time and the measured total).
float entry_value(const single_array& a, const calculator_variables& v);
managed_string* time_entry(const calculator_variables& v);
float* total_entry(const calculator_variables& v);
