// The days' sums of --daily: each row stands for its interval, the days
// are the site-clock dates of the rows' moments, and the sums are the same
// whatever the number of workers.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/batch/split_run.h"

namespace {

using ::testing::HasSubstr;

const std::string daily_header =
    "date,rows,computed,flagged,below_guard,implausible,coverage,global,diffuse,direct_horizontal,direct_normal,"
    "max_global,max_direct_normal";

}  // namespace

TEST(daily_sums, a_constant_500_w_over_a_day_of_hours_is_12_kwh) {
  std::string csv = "timestamp,total\n";
  // Means stamped at the end of each hour: 01:00 to 24:00 of 21 June.
  for (int h = 1; h <= 24; ++h) {
    char line[64];
    std::snprintf(line, sizeof line, "2026-06-%s %02d:00,500\n", h == 24 ? "22" : "21", h % 24);
    csv += line;
  }
  scratch_dir d;
  d.write("day.csv", csv);
  // 500 W/m2 at night is no reading of the sky: kept here all the same.
  const split_result r = run_split({"-q", "--interval", "60", "--keep-implausible", "--daily", d.file("days.csv"), "-o",
                                    d.file("out.csv"), d.file("day.csv")});
  EXPECT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> lines = lines_of(d.read("days.csv"));
  ASSERT_EQ(lines.size(), 2u) << d.read("days.csv");
  EXPECT_EQ(lines[0], daily_header);
  const std::vector<std::string> cells = cells_of(lines[1]);
  EXPECT_EQ(cells[0], "2026-06-21");
  EXPECT_EQ(cells[1], "24");
  EXPECT_EQ(cells[6], "1.0000");
  EXPECT_EQ(cells[7], "12.0000");
  EXPECT_EQ(cells[11], "500");
  // The parts add up to the whole.
  EXPECT_NEAR(std::stod(cells[8]) + std::stod(cells[9]), 12.0, 1e-3);
}

TEST(daily_sums, flagged_and_guarded_rows_and_the_days_they_fall_on) {
  // 10-minute means of 21 June: a flagged row, two under the horizon guard;
  // the mean stamped 00:00 belongs to the day before; 20 June comes back
  // later and gets a line of its own.
  const std::string csv =
      "timestamp,total\n"
      "2026-06-21 00:00,0\n"       // 20 June 23:55, below the guard
      "2026-06-21 12:00,800\n"
      "2026-06-21 12:10,-9999\n"   // missing: flagged
      "2026-06-21 12:20,600\n"
      "2026-06-21 23:50,0\n"       // below the guard
      "2026-06-20 12:00,700\n";
  scratch_dir d;
  d.write("in.csv", csv);
  const split_result r = run_split({"-q", "--interval", "10", "--na", "-9999", "--min-altitude", "5", "--daily",
                                    d.file("days.csv"), "-o", d.file("out.csv"), d.file("in.csv")});
  EXPECT_EQ(r.status, 1) << r.err;
  const std::vector<std::string> lines = lines_of(d.read("days.csv"));
  ASSERT_EQ(lines.size(), 4u) << d.read("days.csv");
  const std::vector<std::string> first = cells_of(lines[1]), day = cells_of(lines[2]), again = cells_of(lines[3]);
  EXPECT_EQ(first[0], "2026-06-20");
  EXPECT_EQ(std::vector<std::string>(first.begin() + 1, first.begin() + 7),
            (std::vector<std::string>{"1", "1", "0", "1", "0", "0.0069"}));
  EXPECT_EQ(day[0], "2026-06-21");
  // rows, computed, flagged, below the guard, implausible; coverage 3 of
  // 144 intervals.
  EXPECT_EQ(std::vector<std::string>(day.begin() + 1, day.begin() + 7),
            (std::vector<std::string>{"4", "3", "1", "1", "0", "0.0208"}));
  // Global: (800 + 600 + 0) W/m2 for 10 minutes each. Diffuse and direct
  // only from the two rows above the guard.
  EXPECT_EQ(day[7], "0.2333");
  const std::vector<std::string> out = lines_of(d.read("out.csv"));
  const double diffuse = (std::stod(cells_of(out[2])[4]) + std::stod(cells_of(out[4])[4])) / 6 / 1000;
  EXPECT_NEAR(std::stod(day[8]), diffuse, 6e-5);
  EXPECT_NEAR(std::stod(day[8]) + std::stod(day[9]), 0.2333, 2e-4);
  EXPECT_EQ(day[11], "800");
  EXPECT_EQ(again[0], "2026-06-20");
  EXPECT_EQ(again[1], "1");
}

TEST(daily_sums, are_the_same_whatever_the_workers_and_month_day_rows_have_no_year) {
  std::string csv = "month,day,time,total\n";
  for (int i = 0; i < 30000; ++i) {
    const int minute = i % 1440, day = 1 + i / 1440;
    csv += "1," + std::to_string(day) + "," + std::to_string(minute / 60) + ":" + (minute % 60 < 10 ? "0" : "") +
           std::to_string(minute % 60) + "," + std::to_string((i * 37) % 1000) + "\n";
  }
  scratch_dir d;
  d.write("in.csv", csv);
  std::string first;
  for (const char* jobs : {"1", "2", "3"}) {
    const split_result r = run_split({"-q", "-j", jobs, "--interval", "1", "--daily", d.file("days.csv"), "-o",
                                      d.file("out.csv"), d.file("in.csv")});
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string days = d.read("days.csv");
    if (first.empty()) first = days;
    EXPECT_EQ(days, first) << "-j " << jobs;
  }
  const std::vector<std::string> lines = lines_of(first);
  // 31 December and 1 to 21 January, and what the sums left out: totals up
  // to 999 W/m2 at night.
  ASSERT_EQ(lines.size(), 24u);
  EXPECT_EQ(lines.back().rfind("# left out of the sums: ", 0), 0u) << lines.back();
  // 1 January 00:00 stamped at the end of its minute is 31 December.
  EXPECT_EQ(cells_of(lines[1])[0], "12-31");
  EXPECT_EQ(cells_of(lines[2])[0], "01-01");
}

TEST(daily_sums, need_an_interval_and_a_place_of_their_own) {
  const std::string reading = "timestamp,total\n2026-06-21 12:00,800\n";
  const split_result no_interval = run_split({"--daily", "days.csv"}, reading);
  EXPECT_EQ(no_interval.status, 2);
  EXPECT_THAT(no_interval.err, HasSubstr("--daily sums each row over the time it stands for: give --interval"));
  const split_result both_out = run_split({"--interval", "1", "--daily", "-"}, reading);
  EXPECT_EQ(both_out.status, 2);
  EXPECT_THAT(both_out.err, HasSubstr("--daily -: standard output already has the rows; give -o FILE"));

  const split_result same_file =
      run_split({"--interval", "1", "--daily", "out.csv", "-o", "out.csv"}, reading);
  EXPECT_EQ(same_file.status, 2);
  EXPECT_THAT(same_file.err, HasSubstr("each need a file of their own"));

  // With the rows in a file, the days may go to standard output.
  scratch_dir d;
  const split_result days = run_split({"-q", "--interval", "1", "--daily", "-", "-o", d.file("out.csv")}, reading);
  EXPECT_EQ(days.status, 0) << days.err;
  EXPECT_EQ(lines_of(days.out).at(0), daily_header);
}
