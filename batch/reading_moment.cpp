#include "batch/reading_moment.h"

#include "batch/calendar.h"

namespace {

constexpr int64_t seconds_per_day = 86400;

void append_two_digits(int v, std::string& out) {
  out += static_cast<char>('0' + v / 10);
  out += static_cast<char>('0' + v % 10);
}

}  // namespace

const char* label_name(interval_label label) {
  switch (label) {
    case interval_label::end: return "end";
    case interval_label::start: return "start";
    case interval_label::center: return "center";
  }
  return "end";
}

int64_t seconds_to_middle(const reading_interval& interval) {
  const int64_t half = int64_t{interval.minutes} * 30;
  switch (interval.label) {
    case interval_label::end: return -half;
    case interval_label::start: return half;
    case interval_label::center: return 0;
  }
  return 0;
}

sun_moment timestamp_moment(const site_clock_reading& r, const reading_interval& interval) {
  // A leap second is the last second of its minute.
  const int second = r.second > 59 ? 59 : r.second;
  const int64_t seconds = days_from_civil(r.year, r.month, r.day) * seconds_per_day + r.hour * 3600 + r.minute * 60 +
                          second + seconds_to_middle(interval);
  const int64_t minutes = floor_div(seconds, 60);
  const int64_t days = floor_div(minutes, 1440);
  const int64_t of_day = minutes - days * 1440;
  sun_moment m;
  m.has_year = true;
  civil_from_days(days, m.year, m.month, m.day);
  m.hour = static_cast<int>(of_day / 60);
  m.minute = static_cast<int>(of_day % 60);
  return m;
}

bool calendar_moment(int month, int day, int64_t seconds_of_day, const reading_interval& interval, sun_moment& out) {
  if (month < 1 || month > 12 || day < 1 || day > (month == 2 ? 29 : days_in_month(2001, month))) return false;
  if (seconds_of_day < 0 || seconds_of_day > seconds_per_day) return false;
  const int64_t seconds = seconds_of_day + seconds_to_middle(interval);
  const int64_t days = floor_div(seconds, seconds_per_day);
  const int64_t of_day = (seconds - days * seconds_per_day) / 60;
  out = sun_moment{};
  out.hour = static_cast<int>(of_day / 60);
  out.minute = static_cast<int>(of_day % 60);
  out.month = month;
  out.day = day;
  if (days != 0) {
    // 29 February is 28 February going back and 1 March going forward.
    int from = day_of_common_year(month, month == 2 && day == 29 ? 28 : day);
    if (month == 2 && day == 29 && days < 0) ++from;
    const int64_t to = ((from + days) % 365 + 365) % 365;
    common_year_date(static_cast<int>(to), out.month, out.day);
  }
  return true;
}

void append_sun_time(const sun_moment& m, std::string& out) {
  append_two_digits(m.month, out);
  out += '-';
  append_two_digits(m.day, out);
  out += ' ';
  append_two_digits(m.hour, out);
  out += ':';
  append_two_digits(m.minute, out);
}
