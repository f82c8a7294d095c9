#include "batch/timestamp.h"

namespace {

constexpr int site_offset_minutes = 9 * 60;

struct cursor {
  const uint8_t* p;
  const uint8_t* end;
};

// Exactly n decimal digits.
bool read_digits(cursor& c, int n, int& value) {
  if (c.end - c.p < n) return false;
  value = 0;
  for (int i = 0; i < n; ++i) {
    const uint8_t d = c.p[i];
    if (d < '0' || d > '9') return false;
    value = value * 10 + (d - '0');
  }
  c.p += n;
  return true;
}

bool take(cursor& c, uint8_t ch) {
  if (c.p < c.end && *c.p == ch) {
    ++c.p;
    return true;
  }
  return false;
}

bool is_leap_year(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int days_in_month(int y, int m) {
  static constexpr int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && is_leap_year(y) ? 29 : days[m - 1];
}

// Days since 1970-01-01 of a proleptic Gregorian date, and back.
int64_t days_from_civil(int64_t y, int m, int d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

void civil_from_days(int64_t z, int& m, int& d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
}

// The offset east of UTC in minutes; true with no offset at all (site time).
bool read_offset(cursor& c, bool& given, int& minutes) {
  given = false;
  minutes = 0;
  if (c.p == c.end) return true;
  given = true;
  if (take(c, 'Z') || take(c, 'z')) return c.p == c.end;
  int sign = 0;
  if (take(c, '+')) sign = 1;
  else if (take(c, '-')) sign = -1;
  else return false;
  int hours = 0, mins = 0;
  if (!read_digits(c, 2, hours) || hours > 23) return false;
  if (c.p != c.end) {
    take(c, ':');
    if (!read_digits(c, 2, mins) || mins > 59) return false;
  }
  minutes = sign * (hours * 60 + mins);
  return c.p == c.end;
}

}  // namespace

bool read_site_timestamp(const uint8_t* text, uint32_t length, site_clock_reading& out) {
  cursor c{text, text + length};
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  if (!read_digits(c, 4, year) || !take(c, '-') || !read_digits(c, 2, month) || !take(c, '-') ||
      !read_digits(c, 2, day))
    return false;
  if (!(take(c, 'T') || take(c, 't') || take(c, ' '))) return false;
  if (!read_digits(c, 2, hour) || !take(c, ':') || !read_digits(c, 2, minute)) return false;
  if (take(c, ':')) {
    if (!read_digits(c, 2, second) || second > 60) return false;   // 60: a leap second
    if (take(c, '.') || take(c, ',')) {
      if (c.p == c.end || *c.p < '0' || *c.p > '9') return false;
      while (c.p < c.end && *c.p >= '0' && *c.p <= '9') ++c.p;
    }
  }
  bool offset_given = false;
  int offset = 0;
  if (!read_offset(c, offset_given, offset)) return false;
  if (month < 1 || month > 12 || day < 1 || day > days_in_month(year, month)) return false;
  if (hour > 23 || minute > 59) return false;

  if (offset_given && offset != site_offset_minutes) {
    const int64_t minutes = (days_from_civil(year, month, day) * 1440 + hour * 60 + minute) - offset +
                            site_offset_minutes;
    const int64_t days = minutes >= 0 ? minutes / 1440 : -((-minutes + 1439) / 1440);
    const int64_t of_day = minutes - days * 1440;
    civil_from_days(days, month, day);
    hour = static_cast<int>(of_day / 60);
    minute = static_cast<int>(of_day % 60);
  }
  out.month = month;
  out.day = day;
  out.time_text[0] = static_cast<char>('0' + hour / 10);
  out.time_text[1] = static_cast<char>('0' + hour % 10);
  out.time_text[2] = ':';
  out.time_text[3] = static_cast<char>('0' + minute / 10);
  out.time_text[4] = static_cast<char>('0' + minute % 10);
  out.time_text[5] = '\0';
  return true;
}
