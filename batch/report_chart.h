#pragma once
// The points of the report's charts, gathered as the rows stream by. Rows
// fall into buckets of equal time; when the buckets pass the budget, the
// width doubles and neighbours merge, so the page holds at most about
// `budget` points whatever the input's length. A bucket keeps the means
// of its rows' values and the largest total.
#include <cstdint>
#include <vector>

#include "batch/reading_row.h"

struct chart_bucket {
  int64_t start = 0;  // minute of the site clock, from the chart's origin
  uint32_t computed = 0, with_split = 0;
  double total_sum = 0, diffuse_sum = 0, direct_normal_sum = 0, altitude_sum = 0;
  float total_max = 0;
};

struct report_chart {
  int width = 1;            // minutes a bucket spans; starts at the interval
  int interval = 1;         // minutes a row stands for
  size_t budget = 100000;
  bool calendar = false;    // the calculator's calendar: no year
  std::vector<chart_bucket> buckets;
};

// The minute of a moment from the origin: 1970-01-01 00:00 for dated rows;
// for the calculator's calendar, 2000-01-01 (a leap year, so that 29
// February has a place).
int64_t chart_minute(const sun_moment& m);

void start_chart(report_chart& c, int interval_minutes, bool calendar, size_t budget = 100000);
void add_to_chart(report_chart& c, const row_facts& row);
// Puts the buckets in time order, merging any that share a start.
void finish_chart(report_chart& c);
