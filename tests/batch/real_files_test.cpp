// irradiance-split on the files real stations write: the numbers other
// tools write, a site that may not be the station's, the physical limits,
// and the spellings of options people type.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/batch/split_run.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// The value cells of a one-row run: altitude, diffuse, direct normal, error.
std::vector<std::string> value_cells(const split_result& r, char sep = ',') {
  const std::vector<std::string> lines = lines_of(r.out);
  if (lines.size() != 2) return {"no row: " + r.err};
  const std::vector<std::string> cells = cells_of(lines[1], sep);
  return std::vector<std::string>(cells.end() - 4, cells.end());
}

}  // namespace

// Totals the calculator's typed entries refuse but a file writes: read as
// the double nearest the text, rounded once to single.
TEST(file_numbers, totals_as_other_tools_write_them) {
  struct total_case {
    const char* written;
    const char* read_as;  // the same total as the calculator takes it; null: unreadable
    std::vector<std::string> options;
  };
  const total_case cases[] = {
      {"812.3333333333334", "812.3333", {}},
      {"8.5E+02", "850", {}},
      {"8.5e2", "850", {}},
      {"+800", "800", {}},
      {"0800", "800", {}},
      {"-0.5E1", "-5", {}},
      {"1e-1", ".1", {}},
      {"812,5", "812.5", {"--decimal-comma", "--delimiter", ";"}},
      {"0,8", ".8", {"--decimal-comma", "--delimiter", ";", "--total-unit", "kW/m2"}},
      {"1,2,3", nullptr, {"--decimal-comma", "--delimiter", ";"}},
      {"12a", nullptr, {}},
      {"--5", nullptr, {}},
      {"0x10", nullptr, {}},
      {"1e999", nullptr, {}},
      {"1e39", nullptr, {}},  // beyond a single
      {"-4e38", nullptr, {}},
  };
  for (const total_case& c : cases) {
    std::vector<std::string> args = c.options;
    args.push_back("-q");
    const char sep = c.options.empty() ? ',' : ';';
    const std::string row = std::string("timestamp") + sep + "total\n2026-06-21 12:00" + sep;
    const split_result r = run_split(args, row + c.written + "\n");
    if (c.read_as == nullptr) {
      EXPECT_EQ(r.status, 1) << c.written;
      EXPECT_THAT(value_cells(r, sep).back(), HasSubstr("unreadable total")) << c.written;
      continue;
    }
    const split_result plain = run_split(args, row + c.read_as + "\n");
    EXPECT_EQ(r.status, 0) << c.written << ": " << r.out;
    EXPECT_EQ(value_cells(r, sep), value_cells(plain, sep)) << c.written;
  }
  const split_result comma_fields = run_split({"--decimal-comma"}, "timestamp,total\n");
  EXPECT_EQ(comma_fields.status, 2);
  EXPECT_THAT(comma_fields.err, HasSubstr("--decimal-comma reads 812,5 as 812.5: the fields need another delimiter"));
}

TEST(file_numbers, headers_say_which_option_would_help) {
  const split_result semicolons = run_split({}, "timestamp;total\n2026-06-21 12:00;800\n");
  EXPECT_EQ(semicolons.status, 2);
  EXPECT_THAT(semicolons.err, HasSubstr("its names seem separated by ';': give --delimiter ';'"));
  const split_result ghi = run_split({}, "timestamp,ghi\n2026-06-21 12:00,800\n");
  EXPECT_THAT(ghi.err, HasSubstr("(name yours with --total-column)"));
  EXPECT_THAT(ghi.err, Not(HasSubstr("--delimiter")));
}

// A site that may not be the station's is said once before the rows and in
// the summary; the rows stay as they are.
TEST(site_warnings, a_foreign_clock_without_a_site_and_a_longitude_far_from_its_meridian) {
  const std::string lamont = "timestamp,total\n2019-07-05T12:30-06:00,800\n2019-07-05T12:31-06:00,810\n";
  const split_result unnamed = run_split({}, lamont);
  EXPECT_EQ(unnamed.status, 0);
  EXPECT_THAT(unnamed.err, HasSubstr("warning: the rows' timestamps are at UTC-06:00 but no site is named: they are "
                                     "computed for the calculator's site 36.2 N 139.26 E, clock UTC+09:00; for the "
                                     "station give --latitude, --longitude and --utc-offset"));
  EXPECT_THAT(unnamed.err, HasSubstr("warning: 2 rows stamped at UTC-06:00 were computed for the calculator's"));
  EXPECT_EQ(unnamed.out, run_split({"-q"}, lamont).out);
  // UTC is another clock too: converted as ever, and said.
  EXPECT_THAT(run_split({}, "timestamp,total\n2026-06-21T03:00Z,800\n").err,
              HasSubstr("warning: the rows' timestamps are at UTC+00:00 but no site is named"));

  const split_result east = run_split({"--lat", "36.605", "--lon", "97.485", "--utc-offset", "-06:00"}, lamont);
  EXPECT_THAT(east.err,
              HasSubstr("warning: longitude 97.485 E is 187\u00b0 from the meridian of UTC-06:00 (90 W): is its sign "
                        "right?"));

  // Where clocks and meridians part by less: no word.
  const struct {
    std::vector<std::string> site;
    const char* row;
  } quiet[] = {
      {{}, "2026-06-21T12:00+09:00,800"},
      {{"--lat", "1.87", "--lon", "-157.4", "--utc-offset", "+14:00"}, "2026-06-21T12:00+14:00,800"},  // Kiritimati
      {{"--lat", "39.47", "--lon", "75.99", "--utc-offset", "+08:00"}, "2026-06-21T12:00+08:00,800"},  // Kashgar
      {{"--lat", "-33.87", "--lon", "151.21", "--utc-offset", "+10:00"}, "2026-06-21T12:00+10:00,800"},
  };
  for (const auto& q : quiet) {
    const split_result r = run_split(q.site, std::string("timestamp,total\n") + q.row + "\n");
    EXPECT_EQ(r.status, 0) << q.row;
    EXPECT_THAT(r.err, Not(HasSubstr("warning"))) << q.row;
  }
}

// --qc: a row beyond the physical limits keeps its altitude, loses its
// split and says why; the days leave such rows out unless they are kept.
TEST(plausibility, qc_rows_and_the_days_that_leave_them_out) {
  const std::string csv =
      "timestamp,total\n"
      "2026-06-21 02:00,50\n"       // night: up to 100 W/m2 is possible
      "2026-06-21 12:00,800\n"
      "2026-06-21 12:10,99999\n"    // no sky gives that
      "2026-06-21 04:28,60\n"       // sunrise: a direct normal above the extraterrestrial
      "2026-06-21 12:20,780\n";
  const split_result qc = run_split({"--qc"}, csv);
  EXPECT_EQ(qc.status, 0) << qc.err;
  const std::vector<std::string> rows = lines_of(qc.out);
  ASSERT_EQ(rows.size(), 6u);
  EXPECT_EQ(rows[0], "timestamp,total,altitude_deg,diffuse_w_m2,direct_normal_w_m2,error,note");
  EXPECT_THAT(rows[1], HasSubstr(",,"));
  EXPECT_EQ(cells_of(rows[1]).size(), 7u);
  EXPECT_EQ(cells_of(rows[1])[3].empty(), false);
  EXPECT_THAT(rows[3], HasSubstr(",,,,\"total above the physically possible 2,014 W/m\u00b2\""));
  EXPECT_THAT(rows[4], HasSubstr(",,,,\"direct normal "));
  EXPECT_THAT(rows[4], HasSubstr(" W/m\u00b2 above the extraterrestrial 1,322\""));
  EXPECT_EQ(cells_of(rows[2]).back(), "");
  EXPECT_THAT(qc.err, HasSubstr("5 rows, 0 flagged, 2 implausible (split left empty)"));

  scratch_dir d;
  d.write("in.csv", csv);
  const split_result left_out = run_split({"-q", "--interval", "10", "--label", "center", "--daily",
                                           d.file("days.csv"), "-o", d.file("rows.csv"), d.file("in.csv")});
  EXPECT_EQ(left_out.status, 0);
  const std::vector<std::string> days = lines_of(d.read("days.csv"));
  ASSERT_EQ(days.size(), 3u) << d.read("days.csv");
  EXPECT_EQ(days[0],
            "date,rows,computed,flagged,below_guard,implausible,coverage,global,diffuse,direct_horizontal,"
            "direct_normal,max_global,max_direct_normal");
  EXPECT_THAT(days[1], HasSubstr("2026-06-21,5,5,0,0,2,0.0208,"));
  EXPECT_EQ(cells_of(days[1])[7], "0.2717");  // (50 + 800 + 780) W/m2 for 10 minutes
  EXPECT_EQ(cells_of(days[1])[11], "800");
  EXPECT_THAT(days[2], HasSubstr("# left out of the sums: 2 implausible rows"));
  // The rows themselves are as ever.
  EXPECT_EQ(d.read("rows.csv"), run_split({"-q", "--interval", "10", "--label", "center"}, csv).out);

  const split_result kept = run_split({"-q", "--interval", "10", "--label", "center", "--keep-implausible", "--daily",
                                       d.file("days.csv"), "-o", "/dev/null", d.file("in.csv")});
  EXPECT_EQ(kept.status, 0);
  const std::vector<std::string> all = lines_of(d.read("days.csv"));
  ASSERT_EQ(all.size(), 2u);
  EXPECT_THAT(all[1], HasSubstr("2026-06-21,5,5,0,0,2,0.0347,"));
  EXPECT_EQ(cells_of(all[1])[11], "99999");
}

TEST(option_spellings, short_names_offsets_units_and_did_you_mean) {
  const std::string reading = "timestamp,total\n2026-06-21T12:00-06:00,800\n";
  const split_result canonical =
      run_split({"-q", "--latitude", "36.6", "--longitude", "-97.5", "--utc-offset", "-06:00"}, reading);
  for (const char* offset : {"-6", "-06", "-0600", "-06:00", "-6:00"}) {
    const split_result r = run_split({"-q", "--lat", "36.6", "--lon", "-97.5", "--utc-offset", offset}, reading);
    EXPECT_EQ(r.status, 0) << offset << ": " << r.err;
    EXPECT_EQ(r.out, canonical.out) << offset;
  }
  const split_result india = run_split({"-q", "--lat", "28.6", "--lon", "77.2", "--utc-offset", "+5:30"},
                                       "timestamp,total\n2026-06-21T12:00+05:30,800\n");
  EXPECT_EQ(india.out, run_split({"-q", "--lat", "28.6", "--lon", "77.2", "--utc-offset", "+0530"},
                                 "timestamp,total\n2026-06-21T12:00+05:30,800\n")
                           .out);
  for (const char* offset : {"6", "+6:0", "-123", "+15", "-12:30", "+5:60"})
    EXPECT_EQ(run_split({"--lat", "0", "--lon", "0", "--utc-offset", offset}, reading).status, 2) << offset;

  const std::string watts = run_split({"-q"}, "timestamp,total\n2026-06-21 12:00,800\n").out;
  for (const char* unit : {"W/m^2", "W/m\u00b2", " W/m2 "})
    EXPECT_EQ(run_split({"-q", "--total-unit", unit}, "timestamp,total\n2026-06-21 12:00,800\n").out, watts) << unit;
  const split_result hourly = run_split({"-q", "--interval", "60"}, "timestamp,total\n2026-06-21 12:00,500\n");
  EXPECT_EQ(value_cells(run_split({"-q", "--interval", "60", "--total-unit", "MJ/m^2"},
                                  "timestamp,total\n2026-06-21 12:00,1.8\n")),
            value_cells(hourly));

  const struct {
    std::vector<std::string> args;
    const char* says;
  } typos[] = {
      {{"--intreval", "5"}, "unknown option --intreval; did you mean --interval?"},
      {{"--latitud", "5"}, "did you mean --latitude?"},
      {{"--mdoel", "disc"}, "did you mean --model?"},
      {{"--frobnicate"}, "unknown option --frobnicate\n"},
  };
  for (const auto& t : typos) {
    const split_result r = run_split(t.args, reading);
    EXPECT_EQ(r.status, 2) << t.says;
    EXPECT_THAT(r.err, HasSubstr(t.says));
  }
}
