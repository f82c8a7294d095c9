#include "calc/entry_computation.h"

#include <cstring>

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

namespace {

bool same_bits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }
bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

bool same_site(const solar_site& a, const solar_site& b) {
  return same_bits(a.latitude, b.latitude) && same_bits(a.longitude, b.longitude) &&
         same_bits(a.clock_meridian, b.clock_meridian);
}

bool date_terms_stand(const calculator_variables& v, const solar_site& site, const date_terms_memo& m) {
  const calculator_scalars& sc = *v.scalars;
  return m.valid && statement_event_flag.load() == 0 && same_bits(sc.month, m.month) && same_bits(sc.day, m.day) &&
         same_bits(sc.pi_value, m.pi_value) && same_site(site, m.site);
}

void remember_date_terms(const calculator_variables& v, const solar_site& site, date_terms_memo& m) {
  const calculator_scalars& sc = *v.scalars;
  // Only a month outside the table (error 9 at line 28) makes those lines
  // report anything; such a month is never passed over.
  const int64_t month = round_to_integer(static_cast<long double>(sc.month));
  m.valid = month >= 0 && month <= 13;
  m.month = sc.month;
  m.day = sc.day;
  m.pi_value = sc.pi_value;
  m.site = site;
}

}  // namespace

void compute_entry(calculator_variables& v, uint32_t temp_base, const solar_site& site, date_terms_memo* memo) {
  if (memo == nullptr || !date_terms_stand(v, site, *memo)) {
    solar_date_terms(v, site);    // lines 15 to 38
    if (memo != nullptr) remember_date_terms(v, site, *memo);
  }
  split_time_text(v, temp_base);  // lines 40 to 44
  solar_time_terms(v, site);      // lines 46 to 60
}

float altitude_in_degrees(const calculator_variables& v) {
  const calculator_scalars& sc = *v.scalars;
  return static_cast<float>(static_cast<long double>(sc.altitude) * 180.0f / sc.pi_value);
}
