// The horizon guard, --min-altitude DEG: a row whose sun is lower than DEG
// keeps its altitude but gets no diffuse and no direct normal, and says why
// in a note column that exists only with the option. Thresholds come from
// altitudes the program prints, so that a row lies exactly at one.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/batch/split_run.h"

namespace {

using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::StartsWith;

const std::string plain_header = "month,day,time,total,altitude_deg,diffuse_w_m2,direct_normal_w_m2,error";

// A summer day: the sun below the horizon, just above it, low, and high.
const std::string readings =
    "month,day,time,total\n"
    "6,21,4:20,50\n"
    "6,21,4:40,50\n"
    "6,21,5:00,50\n"
    "6,21,12:00,50\n";

}  // namespace

TEST(min_altitude, without_the_option_every_row_has_its_values_and_no_note) {
  const split_result plain = run_split({"-q"}, readings);
  ASSERT_EQ(plain.status, 0) << plain.err;
  const std::vector<std::string> lines = lines_of(plain.out);
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0], plain_header);
  for (size_t k = 1; k < lines.size(); ++k) {
    const std::vector<std::string> cells = cells_of(lines[k]);
    ASSERT_EQ(cells.size(), 8u) << lines[k];
    EXPECT_FALSE(cells[5].empty()) << lines[k];
    EXPECT_FALSE(cells[6].empty()) << lines[k];
  }

  // A threshold no sun is under changes nothing but the added empty note.
  const split_result guarded = run_split({"-q", "--min-altitude", "-90"}, readings);
  ASSERT_EQ(guarded.status, 0) << guarded.err;
  const std::vector<std::string> guarded_lines = lines_of(guarded.out);
  ASSERT_EQ(guarded_lines.size(), lines.size());
  EXPECT_EQ(guarded_lines[0], plain_header + ",note");
  for (size_t k = 1; k < lines.size(); ++k) EXPECT_EQ(guarded_lines[k], lines[k] + ",");
}

TEST(min_altitude, rows_below_at_and_above_the_threshold) {
  const std::vector<std::string> plain = lines_of(run_split({"-q"}, readings).out);
  ASSERT_EQ(plain.size(), 5u);
  // The 5:00 row's printed altitude (about 5.28) is the threshold.
  const std::string at = cells_of(plain[3])[4];
  ASSERT_THAT(at, HasSubstr("."));

  const split_result r = run_split({"-q", "--min-altitude", at}, readings);
  EXPECT_EQ(r.status, 0) << "rows under the guard are not flagged: " << r.err;
  const std::vector<std::string> lines = lines_of(r.out);
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0], plain_header + ",note");
  for (size_t k : {1u, 2u}) {  // below the horizon, and at 1.7 degrees
    const std::vector<std::string> plain_cells = cells_of(plain[k]);
    EXPECT_EQ(lines[k], plain_cells[0] + "," + plain_cells[1] + "," + plain_cells[2] + "," + plain_cells[3] + "," +
                            plain_cells[4] + ",,,,below --min-altitude");
  }
  EXPECT_EQ(lines[3], plain[3] + ",") << "a row exactly at the threshold is computed";
  EXPECT_EQ(lines[4], plain[4] + ",");

  // Whatever the row, the altitude it prints is no threshold it lies below.
  for (size_t k = 1; k < plain.size(); ++k) {
    const std::string shown = cells_of(plain[k])[4];
    const std::vector<std::string> guarded = lines_of(run_split({"-q", "--min-altitude", shown}, readings).out);
    ASSERT_EQ(guarded.size(), 5u);
    EXPECT_EQ(guarded[k], plain[k] + ",") << "threshold " << shown;
  }

  // Half a unit of the last printed digit higher, everything that prints as
  // that altitude lies below the threshold.
  const std::vector<std::string> raised = lines_of(run_split({"-q", "--min-altitude", at + "5"}, readings).out);
  ASSERT_EQ(raised.size(), 5u);
  EXPECT_THAT(raised[3], EndsWith(",,,,below --min-altitude"));
  EXPECT_EQ(raised[4], plain[4] + ",");
}

TEST(min_altitude, rows_in_error_keep_their_message_and_an_empty_note) {
  const split_result r = run_split({"-q", "--min-altitude", "3"}, "month,day,time,total\n6,21,5:00,abc\n6,21,4:40,50\n");
  EXPECT_EQ(r.status, 1);
  const std::vector<std::string> lines = lines_of(r.out);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_THAT(lines[1], StartsWith("6,21,5:00,abc,,,,\"unreadable total"));
  EXPECT_THAT(lines[1], EndsWith("\","));
  EXPECT_THAT(lines[2], EndsWith(",,,,below --min-altitude"));

  for (const char* threshold : {"five", "nan", "inf", "-inf", "1e400"}) {
    const split_result bad = run_split({"-q", "--min-altitude", threshold}, readings);
    EXPECT_EQ(bad.status, 2) << threshold;
    EXPECT_EQ(bad.out, "");
    EXPECT_THAT(bad.err, HasSubstr("--min-altitude"));
  }
}
