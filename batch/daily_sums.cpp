#include "batch/daily_sums.h"

#include <cmath>
#include <cstdio>


namespace {

// A sum with 4 decimals; what no finite sum is, in the calculator's words.
std::string four_decimals(double v) {
  if (std::isnan(v)) return "NAN";
  if (std::isinf(v)) return v < 0 ? "-INF" : "INF";
  char text[64];
  std::snprintf(text, sizeof text, "%.4f", v);
  return text;
}

}  // namespace

bool same_date(const day_record& d, const sun_moment& m) {
  return d.has_year == m.has_year && d.year == m.year && d.month == m.month && d.day == m.day;
}

day_record start_day(const sun_moment& m) {
  day_record d;
  d.has_year = m.has_year;
  d.year = m.year;
  d.month = m.month;
  d.day = m.day;
  return d;
}

void sum_into(day_record& d, const row_facts& row, int interval_minutes) {
  ++d.rows;
  if (!row.computed) {
    ++d.flagged;
    return;
  }
  ++d.computed;
  if (row.below_guard) ++d.below_guard;
  const double hours = interval_minutes / 60.0;
  d.global += static_cast<double>(row.total) * hours;
  if (!d.has_global || row.total > d.max_global) d.max_global = row.total;
  d.has_global = true;
  if (row.below_guard) return;  // no diffuse, no direct normal below the guard
  d.diffuse += static_cast<double>(row.diffuse) * hours;
  d.direct_horizontal += (static_cast<double>(row.total) - row.diffuse) * hours;
  d.direct_normal += static_cast<double>(row.direct_normal) * hours;
  if (!d.has_direct_normal || row.direct_normal > d.max_direct_normal) d.max_direct_normal = row.direct_normal;
  d.has_direct_normal = true;
}

std::string day_header(char delimiter) {
  std::string h = "date,rows,computed,flagged,below_guard,coverage,global,diffuse,direct_horizontal,direct_normal,"
                  "max_global,max_direct_normal";
  for (char& c : h)
    if (c == ',') c = delimiter;
  return h;
}

std::string day_date(const day_record& d) {
  char text[32];
  if (d.has_year)
    std::snprintf(text, sizeof text, "%04lld-%02d-%02d", static_cast<long long>(d.year), d.month, d.day);
  else
    std::snprintf(text, sizeof text, "%02d-%02d", d.month, d.day);
  return text;
}

std::string day_cells(const day_record& d, int interval_minutes, char delimiter) {
  // Coverage: the share of the day's intervals that have a computed row.
  const double intervals = 1440.0 / interval_minutes;
  const double coverage = std::fmin(1.0, static_cast<double>(d.computed) / intervals);
  const std::string sep(1, delimiter);
  std::string cells = std::to_string(d.rows) + sep + std::to_string(d.computed) + sep + std::to_string(d.flagged) + sep +
                      std::to_string(d.below_guard) + sep + four_decimals(coverage);
  for (double wh : {d.global, d.diffuse, d.direct_horizontal, d.direct_normal}) cells += sep + four_decimals(wh / 1000);
  // The largest values as the rows print them.
  cells += sep;
  if (d.has_global) append_value(d.max_global, cells);
  cells += sep;
  if (d.has_direct_normal) append_value(d.max_direct_normal, cells);
  return cells;
}

std::string day_line(const day_record& d, int interval_minutes, char delimiter) {
  return day_date(d) + delimiter + day_cells(d, interval_minutes, delimiter);
}
