#include "batch/report_chart.h"

#include <algorithm>
#include <cmath>

#include "batch/calendar.h"

namespace {

int64_t floor_to(int64_t minute, int width) { return floor_div(minute, width) * width; }

void merge_into(chart_bucket& into, const chart_bucket& from) {
  if (from.computed > 0 && (into.computed == 0 || from.total_max > into.total_max)) into.total_max = from.total_max;
  into.computed += from.computed;
  into.with_split += from.with_split;
  into.total_sum += from.total_sum;
  into.diffuse_sum += from.diffuse_sum;
  into.direct_normal_sum += from.direct_normal_sum;
  into.altitude_sum += from.altitude_sum;
}

// Runs of buckets with the same start at the current width become one.
void merge_neighbours(report_chart& c) {
  size_t kept = 0;
  for (size_t i = 0; i < c.buckets.size(); ++i) {
    chart_bucket b = c.buckets[i];
    b.start = floor_to(b.start, c.width);
    if (kept > 0 && c.buckets[kept - 1].start == b.start)
      merge_into(c.buckets[kept - 1], b);
    else
      c.buckets[kept++] = b;
  }
  c.buckets.resize(kept);
}

}  // namespace

int64_t chart_minute(const sun_moment& m) {
  const int64_t days = days_from_civil(m.has_year ? m.year : 2000, m.month, m.day);
  return days * 1440 + m.hour * 60 + m.minute;
}

void start_chart(report_chart& c, int interval_minutes, bool calendar, size_t budget) {
  c = report_chart{};
  c.interval = c.width = interval_minutes > 0 ? interval_minutes : 1;
  c.calendar = calendar;
  c.budget = budget;
}

void add_to_chart(report_chart& c, const row_facts& row) {
  if (!row.moment_known) return;
  chart_bucket b;
  b.start = floor_to(chart_minute(row.moment), c.width);
  if (row.computed) {
    b.computed = 1;
    b.total_sum = row.total;
    b.total_max = row.total;
    b.altitude_sum = row.altitude;
    if (!row.below_guard) {
      b.with_split = 1;
      b.diffuse_sum = row.diffuse;
      b.direct_normal_sum = row.direct_normal;
    }
  }
  if (!c.buckets.empty() && c.buckets.back().start == b.start)
    merge_into(c.buckets.back(), b);
  else
    c.buckets.push_back(b);
  // Over the budget: twice the width, neighbours merged, as often as it
  // takes (rows out of time order merge less).
  while (c.buckets.size() > c.budget && c.width < (1 << 30)) {
    c.width *= 2;
    merge_neighbours(c);
  }
}

void finish_chart(report_chart& c) {
  std::stable_sort(c.buckets.begin(), c.buckets.end(),
                   [](const chart_bucket& a, const chart_bucket& b) { return a.start < b.start; });
  merge_neighbours(c);
}
