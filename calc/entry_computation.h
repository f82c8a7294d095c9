#pragma once
// One entry's computation, shared by the calculator's dialogue and the batch
// program: lines 15 to 60 of a pass, and the values of the result line read
// as its print statement reads them.
#include <cstdint>

#include "calc/calculator_variables.h"
#include "calc/solar_site.h"

// Line 2: pi_value, set once before the dialogue starts.
void assign_pi_value(calculator_variables& v);
// Line 11: the dialogue always works on entry 1.
void select_first_entry(calculator_variables& v);

// What lines 15 to 38 read (month, day, pi_value and the site) when they
// last ran with nothing to report, for a caller that computes entry after
// entry and touches none of the variables those lines store.
struct date_terms_memo {
  bool valid = false;
  float month = 0, day = 0, pi_value = 0;
  solar_site site{};
};

// Lines 15 to 60: date terms, the split of the typed time, time terms and
// the irradiance split, for a site (the calculator's own: calculator_site).
// Reads month, day, time_text[e] and total_irradiance[e]; temp_base is the
// main routine's temporary-string base. With a memo, lines 15 to 38 are
// passed over when they would read what they read last time: they would
// store the values the variables hold, and with nothing pending and a month
// in range their gate checks would find nothing.
void compute_entry(calculator_variables& v, uint32_t temp_base, const solar_site& site,
                   date_terms_memo* memo = nullptr);

// The first value of the result line: the altitude in degrees; the others
// are entry_value of diffuse and direct_normal.
float altitude_in_degrees(const calculator_variables& v);
