// irradiance-split run as a user runs it: CSV in all its forms, the output
// file, the exit statuses and the messages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/batch/split_run.h"

namespace {

const std::string added = ",altitude_deg,diffuse_w_m2,direct_normal_w_m2,error";
// June 21 at noon with a total of 800, the calculator's worked example.
const std::string worked_cells = "76.81172,317.8721,495.1882,";

TEST(split_input, quoted_fields_pass_through_as_they_were) {
  const std::string row = "\"2026-06-21 12:00\",800,\"cloudy, then \"\"clear\"\"\nafter rain\"";
  const split_result r = run_split({"-q"}, "timestamp,total,comment\n" + row + "\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "timestamp,total,comment" + added + "\n" + row + "," + worked_cells + "\n");
}

TEST(split_input, crlf_byte_order_mark_and_blank_lines) {
  const split_result r =
      run_split({"-q"}, "\xEF\xBB\xBF\r\ntimestamp,total\r\n\r\n2026-06-21 12:00,800\r\n  \r\n2026-06-21 12:00,800");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "timestamp,total" + added + "\n2026-06-21 12:00,800," + worked_cells + "\n2026-06-21 12:00,800," +
                       worked_cells + "\n");
}

TEST(split_input, column_names_ignore_case_and_blanks_and_can_be_renamed) {
  const split_result plain = run_split({"-q"}, " Month ,DAY, time ,Total\n6,21,12:00,800\n");
  EXPECT_EQ(lines_of(plain.out).at(1), "6,21,12:00,800," + worked_cells) << plain.err;

  const split_result renamed = run_split({"-q", "--timestamp-column", "Zeitpunkt", "--total-column", "ghi"},
                                         "ghi,Zeitpunkt\n800,2026-06-21 12:00\n");
  EXPECT_EQ(renamed.status, 0) << renamed.err;
  EXPECT_EQ(lines_of(renamed.out).at(1), "800,2026-06-21 12:00," + worked_cells);

  // Both layouts present: month, day and time win unless a timestamp
  // column is asked for.
  const std::string both = "timestamp,month,day,time,total\n2026-03-21 12:00,6,21,12:00,800\n";
  EXPECT_EQ(lines_of(run_split({"-q"}, both).out).at(1), "2026-03-21 12:00,6,21,12:00,800," + worked_cells);
  EXPECT_EQ(lines_of(run_split({"-q", "--timestamp-column", "timestamp"}, both).out).at(1),
            "2026-03-21 12:00,6,21,12:00,800,53.90693,179.6034,767.7596,");
}

TEST(split_input, timestamps_with_an_offset_are_site_time) {
  const split_result r = run_split({"-q"}, "timestamp,total\n2026-06-21T03:00:45Z,800\n2026-06-21T05:00+02:00,800\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(lines_of(r.out), (std::vector<std::string>{"timestamp,total" + added,
                                                        "2026-06-21T03:00:45Z,800," + worked_cells,
                                                        "2026-06-21T05:00+02:00,800," + worked_cells}));
}

TEST(split_input, a_header_without_the_needed_columns_stops_before_any_output) {
  const split_result r = run_split({}, "date,clock,ghi\n2026-06-21,12:00,800\n");
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("\"date\", \"clock\", \"ghi\""), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("or timestamp and total"), std::string::npos) << r.err;
}

TEST(split_input, short_rows_and_unreadable_fields_are_flagged_and_the_run_goes_on) {
  const split_result r = run_split({}, "month,day,time,total,site\n"
                                       "6,21,12:00,800,a\n"
                                       "6,21,12:00\n"
                                       "06,21,12:00,800,b\n"
                                       "6,21,12:00,8OO,c\n"
                                       "6,21,12:00,,d\n"
                                       "6, 21 ,12:00,800\n"
                                       "6,21,12:00,800,e,extra\n"
                                       "14,1,12:00,800,f\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(lines_of(r.out), (std::vector<std::string>{
                                 "month,day,time,total,site" + added,
                                 "6,21,12:00,800,a," + worked_cells,
                                 "6,21,12:00,,,,,,missing total (the row has 3 fields)",
                                 "06,21,12:00,800,b,,,,\"unreadable month: \"\"06\"\"\"",
                                 "6,21,12:00,8OO,c,,,,\"unreadable total: \"\"8OO\"\"\"",
                                 "6,21,12:00,,d,,,,empty total",
                                 "6, 21 ,12:00,800,," + worked_cells,
                                 "6,21,12:00,800,e,extra,,,,\"the row has 6 fields, the header 5\"",
                                 "14,1,12:00,800,f,,,,error 9 at line 28: Subscript out of range",
                             }));
  EXPECT_NE(r.err.find("8 rows, 6 flagged"), std::string::npos) << r.err;
}

TEST(split_input, files_are_read_as_one_table_when_their_headers_agree) {
  scratch_dir d;
  d.write("a.csv", "timestamp,total\n2026-06-21 12:00,800\n");
  d.write("b.csv", "\xEF\xBB\xBFtimestamp,total\r\n2026-03-21 12:00,900\r\n");
  d.write("c.csv", "timestamp,ghi\n2026-06-21 12:00,800\n");
  const split_result r = run_split({"-q", d.file("a.csv"), "-", d.file("b.csv")}, "timestamp,total\n2026-06-21 12:00,0\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(lines_of(r.out), (std::vector<std::string>{"timestamp,total" + added,
                                                        "2026-06-21 12:00,800," + worked_cells,
                                                        "2026-06-21 12:00,0,76.81172,0,0,",
                                                        "2026-03-21 12:00,900,53.90693,148.5,930.004,"}));

  const split_result differing = run_split({d.file("a.csv"), d.file("c.csv")});
  EXPECT_EQ(differing.status, 2);
  EXPECT_EQ(differing.out, "");
  EXPECT_NE(differing.err.find("c.csv: its header differs"), std::string::npos) << differing.err;

  const split_result missing = run_split({d.file("a.csv"), d.file("nothing.csv")});
  EXPECT_EQ(missing.status, 2);
  EXPECT_EQ(missing.out, "");
  EXPECT_NE(missing.err.find("nothing.csv: No such file or directory"), std::string::npos) << missing.err;
}

TEST(split_output, a_file_appears_only_when_the_run_succeeds) {
  scratch_dir d;
  d.write("in.csv", "timestamp,total\n2026-06-21 12:00,800\n");
  const split_result ok = run_split({"-q", "-o", d.file("out.csv"), d.file("in.csv")});
  EXPECT_EQ(ok.status, 0) << ok.err;
  EXPECT_EQ(ok.out, "");
  EXPECT_EQ(d.read("out.csv"), "timestamp,total" + added + "\n2026-06-21 12:00,800," + worked_cells + "\n");
  EXPECT_EQ(d.names(), (std::vector<std::string>{"in.csv", "out.csv"}));

  // Cut off inside a quoted field: status 2, the earlier file untouched,
  // no half-written file beside it.
  d.write("cut.csv", "timestamp,total,note\n2026-06-21 12:00,800,\"ok\"\n2026-06-21 12:00,800,\"never clo");
  const split_result cut = run_split({"-q", "-o", d.file("out.csv"), d.file("cut.csv")});
  EXPECT_EQ(cut.status, 2);
  EXPECT_NE(cut.err.find("line 3: the input ends inside a quoted field"), std::string::npos) << cut.err;
  EXPECT_EQ(d.read("out.csv"), "timestamp,total" + added + "\n2026-06-21 12:00,800," + worked_cells + "\n");
  EXPECT_EQ(d.names(), (std::vector<std::string>{"cut.csv", "in.csv", "out.csv"}));

  const split_result fresh = run_split({"-q", "-o", d.file("new.csv"), d.file("cut.csv")});
  EXPECT_EQ(fresh.status, 2);
  EXPECT_EQ(d.names(), (std::vector<std::string>{"cut.csv", "in.csv", "out.csv"}));
}

TEST(split_output, the_input_may_be_replaced_by_its_own_output) {
  scratch_dir d;
  d.write("data.csv", "timestamp,total\n2026-06-21 12:00,800\n");
  const split_result r = run_split({"-q", "-o", d.file("data.csv"), d.file("data.csv")});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(d.read("data.csv"), "timestamp,total" + added + "\n2026-06-21 12:00,800," + worked_cells + "\n");
}

// Rows spread over worker processes come back in input order, with the
// digits of a run in one process, also when quoted line breaks and long
// records fall on the chunks' edges.
TEST(split_workers, give_the_same_output_in_the_same_order) {
  std::string csv = "timestamp,total,note\n";
  size_t output_lines = 1;
  for (int i = 0; i < 40000; ++i) {
    const int minute = i % 1440;
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "2026-%02d-%02d %02d:%02d", 1 + i / 1440 % 12, 1 + i / 17 % 28, minute / 60,
                  minute % 60);
    csv += std::string(stamp) + "," + std::to_string(i % 1100) + ",";
    output_lines += 1;
    if (i % 97 == 0) {
      csv += "\"two\nlines, " + std::string(static_cast<size_t>(i % 3000), 'x') + "\"";
      output_lines += 1;
    }
    if (i % 1013 == 0) csv += "\n";  // a blank line now and then
    csv += i % 2 ? "\n" : "\r\n";
  }
  const split_result one = run_split({"-q", "-j", "1"}, csv);
  const split_result three = run_split({"-q", "-j", "3"}, csv);
  ASSERT_EQ(one.status, 0) << one.err;
  EXPECT_EQ(three.status, 0) << three.err;
  EXPECT_EQ(lines_of(one.out).size(), output_lines);
  EXPECT_TRUE(one.out == three.out) << "outputs of " << one.out.size() << " and " << three.out.size() << " bytes";
}

TEST(split_command_line, help_fits_a_screen_version_and_usage_errors) {
  const split_result help = run_split({"--help"});
  EXPECT_EQ(help.status, 0);
  const std::vector<std::string> lines = lines_of(help.out);
  EXPECT_LE(lines.size(), 24u) << help.out;
  for (const std::string& l : lines) EXPECT_LE(l.size(), 80u) << l;
  EXPECT_NE(help.out.find("seconds are dropped"), std::string::npos);
  EXPECT_NE(help.out.find("--min-altitude"), std::string::npos);

  const split_result version = run_split({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out.rfind("irradiance-split ", 0), 0u) << version.out;

  for (const std::vector<std::string>& bad :
       {std::vector<std::string>{"--frobnicate"}, {"-j", "0"}, {"--min-altitude", "high"}, {"-", "-"},
        {"--timestamp-column", "t", "--time-column", "c"}}) {
    const split_result r = run_split(bad, "timestamp,total\n");
    EXPECT_EQ(r.status, 2) << bad[0];
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.rfind("irradiance-split: ", 0), 0u) << r.err;
  }
}

TEST(split_command_line, empty_input_and_a_header_alone) {
  const split_result empty = run_split({});
  EXPECT_EQ(empty.status, 2);
  EXPECT_NE(empty.err.find("no header line"), std::string::npos) << empty.err;

  const split_result header = run_split({}, "timestamp,total\n");
  EXPECT_EQ(header.status, 0);
  EXPECT_EQ(header.out, "timestamp,total" + added + "\n");
  EXPECT_EQ(header.err, "irradiance-split: 0 rows, 0 flagged\n");
}

}  // namespace
