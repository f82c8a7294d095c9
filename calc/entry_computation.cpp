#include "calc/entry_computation.h"

#include "calc/solar_computation.h"
#include "calc/statement.h"
#include "calc/time_split.h"

void assign_pi_value(calculator_variables& v) {
  v.scalars->pi_value = 3.141592f;
  gate_check(2);
}

void select_first_entry(calculator_variables& v) {
  v.scalars->entry_index = 1;
  gate_check(11);
}

void compute_entry(calculator_variables& v, uint32_t temp_base, const solar_site& site) {
  solar_date_terms(v, site);      // lines 15 to 38
  split_time_text(v, temp_base);  // lines 40 to 44
  solar_time_terms(v, site);      // lines 46 to 60
}

float altitude_in_degrees(const calculator_variables& v) {
  const calculator_scalars& sc = *v.scalars;
  return static_cast<float>(static_cast<long double>(sc.altitude) * 180.0f / sc.pi_value);
}
