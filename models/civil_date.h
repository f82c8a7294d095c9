#pragma once
// Dates of the proleptic Gregorian calendar as days since 1970-01-01, and
// back: for timestamps, and for the day of the year a model reads.
#include <cstdint>

bool is_leap_year(int64_t year);
int days_in_month(int64_t year, int month);  // month 1..12

// Days since 1970-01-01, and back.
int64_t days_from_civil(int64_t year, int month, int day);
void civil_from_days(int64_t days, int64_t& year, int& month, int& day);

// 1 for 1 January.
int day_of_year(int64_t year, int month, int day);

// a / b rounded down, also for a negative a: days of a moment before 1970.
inline int64_t floor_div(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
