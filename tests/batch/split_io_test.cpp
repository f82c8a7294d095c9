// irradiance-split loses nothing and harms nothing, whatever it is pointed
// at: inputs of every kind read once, -o onto every kind of name, the
// record limit, messages that quote hostile files, refused option values.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <string>
#include <thread>
#include <vector>

#include "tests/batch/split_run.h"

namespace {

using ::testing::HasSubstr;

const std::string added = ",altitude_deg,diffuse_w_m2,direct_normal_w_m2,error";
const std::string worked_cells = "76.81172,317.8721,495.1882,";
const std::string one_reading = "timestamp,total\n2026-06-21 12:00,800\n";

// A logger's minute readings, well over the 64 kB a pipe holds at once.
std::string minute_readings(int rows) {
  std::string csv = "timestamp,total\n";
  char line[64];
  for (int i = 0; i < rows; ++i) {
    std::snprintf(line, sizeof line, "2026-06-%02d %02d:%02d,%d\n", 1 + i / 1440, i % 1440 / 60, i % 60, i % 900);
    csv += line;
  }
  return csv;
}

// Writes text into a FIFO a few bytes at a time, as a slow logger would.
std::thread trickle_into(const std::string& fifo, const std::string& text, size_t step) {
  return std::thread([fifo, text, step] {
    const int fd = open(fifo.c_str(), O_WRONLY);
    for (size_t at = 0; at < text.size(); at += step) {
      if (write(fd, text.data() + at, std::min(step, text.size() - at)) < 0) break;
      if (at % (step * 64) == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    close(fd);
  });
}

}  // namespace

// Whatever kind of thing the input is, the same bytes give the same output:
// nothing is read twice, so nothing of a pipe is lost.
TEST(split_inputs, a_pipe_a_fifo_and_a_file_give_the_same_bytes) {
  scratch_dir d;
  const std::string csv = minute_readings(6000);
  d.write("log.csv", csv);
  const split_result file = run_split({"-q", d.file("log.csv")});
  ASSERT_EQ(file.status, 0) << file.err;
  ASSERT_EQ(lines_of(file.out).size(), 6001u);

  for (const std::vector<std::string>& args : {std::vector<std::string>{"-q"}, {"-q", "/dev/stdin"},
                                               {"-q", "/dev/fd/0"}, {"-q", "-j", "2", "/dev/stdin"}}) {
    const split_result piped = run_split_piped(args, csv);
    EXPECT_EQ(piped.status, 0) << args.back() << ": " << piped.err;
    EXPECT_TRUE(piped.out == file.out) << args.back() << ": " << piped.out.size() << " bytes against "
                                       << file.out.size();
  }

  ASSERT_EQ(mkfifo(d.file("fifo").c_str(), 0600), 0);
  std::thread writer = trickle_into(d.file("fifo"), csv, 333);
  const split_result fifo = run_split({"-q", d.file("fifo")});
  writer.join();
  EXPECT_EQ(fifo.status, 0) << fifo.err;
  EXPECT_TRUE(fifo.out == file.out) << fifo.out.size() << " bytes against " << file.out.size();

  // A FIFO after a file: opened only when its turn comes, its header
  // checked then, its rows after the file's.
  std::thread second = trickle_into(d.file("fifo"), one_reading, 7);
  const split_result both = run_split({"-q", d.file("log.csv"), d.file("fifo")});
  second.join();
  EXPECT_EQ(both.status, 0) << both.err;
  EXPECT_EQ(both.out, file.out + "2026-06-21 12:00,800," + worked_cells + "\n");
}

TEST(split_inputs, headers_agree_by_the_rule_of_the_lookup_and_an_empty_input_gives_no_rows) {
  scratch_dir d;
  d.write("a.csv", one_reading);
  d.write("b.csv", " TimeStamp ,TOTAL\n2026-03-21 12:00,900\n");
  d.write("empty.csv", "");
  const split_result r = run_split({d.file("a.csv"), d.file("empty.csv"), d.file("b.csv")});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(lines_of(r.out), (std::vector<std::string>{"timestamp,total" + added,
                                                        "2026-06-21 12:00,800," + worked_cells,
                                                        "2026-03-21 12:00,900,53.90693,148.5,930.004,"}));
  EXPECT_THAT(r.err, HasSubstr("empty.csv: no header line (the input is empty); it gives no rows"));
  EXPECT_THAT(r.err, HasSubstr("2 rows, 0 flagged"));

  // Two columns that both answer to a needed name: which one is meant is
  // not for the program to guess.
  const split_result twice = run_split({}, "timestamp,total, Total\n2026-06-21 12:00,800,1\n");
  EXPECT_EQ(twice.status, 2);
  EXPECT_EQ(twice.out, "");
  EXPECT_EQ(twice.err,
            "irradiance-split: standard input: the header has two columns for total: \"total\" (column 2) and "
            "\" Total\" (column 3); names are compared without case and surrounding blanks\n");
}

// -o decides by what the name finally is: a regular file or a new name is
// replaced through a temporary file; anything else is written into.
TEST(split_output, names_of_every_kind) {
  scratch_dir d;
  d.write("in.csv", one_reading);
  const std::string expected = "timestamp,total" + added + "\n2026-06-21 12:00,800," + worked_cells + "\n";

  // A file of the user's alone stays so.
  d.write("private.csv", "old\n");
  chmod(d.file("private.csv").c_str(), 0600);
  EXPECT_EQ(run_split({"-q", "-o", d.file("private.csv"), d.file("in.csv")}).status, 0);
  struct stat st {};
  stat(d.file("private.csv").c_str(), &st);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  EXPECT_EQ(d.read("private.csv"), expected);

  // A new file: the usual mode less the umask.
  const mode_t mask = umask(022);
  EXPECT_EQ(run_split({"-q", "-o", d.file("new.csv"), d.file("in.csv")}).status, 0);
  umask(mask);
  stat(d.file("new.csv").c_str(), &st);
  EXPECT_EQ(st.st_mode & 07777, 0644u);

  // A symlink stays a link; the file it names gets the rows.
  d.write("target.csv", "old\n");
  ASSERT_EQ(symlink("target.csv", d.file("link.csv").c_str()), 0);
  EXPECT_EQ(run_split({"-q", "-o", d.file("link.csv"), d.file("in.csv")}).status, 0);
  EXPECT_EQ(lstat(d.file("link.csv").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(d.read("target.csv"), expected);

  // The longest name a file may have: the temporary name still fits.
  const std::string longest(250, 'n');
  const split_result named = run_split({"-q", "-o", d.file(longest + ".csv"), d.file("in.csv")});
  EXPECT_EQ(named.status, 0) << named.err;
  EXPECT_EQ(d.read(longest + ".csv"), expected);

  // A FIFO's reader gets the rows; the FIFO stays a FIFO.
  ASSERT_EQ(mkfifo(d.file("fifo").c_str(), 0600), 0);
  std::string got;
  std::thread reader([&] {
    const int fd = open(d.file("fifo").c_str(), O_RDONLY);
    char buffer[4096];
    ssize_t n;
    while ((n = read(fd, buffer, sizeof buffer)) > 0) got.append(buffer, static_cast<size_t>(n));
    close(fd);
  });
  EXPECT_EQ(run_split({"-q", "-o", d.file("fifo"), d.file("in.csv")}).status, 0);
  reader.join();
  EXPECT_EQ(got, expected);
  stat(d.file("fifo").c_str(), &st);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));

  // Nothing left beside the files written: no temporary names.
  EXPECT_EQ(d.names(), (std::vector<std::string>{"fifo", "in.csv", "link.csv", "new.csv", longest + ".csv",
                                                 "private.csv", "target.csv"}));

  const split_result empty = run_split({"-o", "", d.file("in.csv")});
  EXPECT_EQ(empty.status, 2);
  EXPECT_THAT(empty.err, HasSubstr("--output: the file name is empty"));
}

// A replaced file of many megabytes is synced behind its writing: it is
// whole at the end, and a run that fails after some of those syncs leaves
// the old file and no temporary.
TEST(split_output, a_large_replaced_file_is_whole_or_not_there) {
  scratch_dir d;
  // June's minutes, year after year.
  std::string readings = "timestamp,total\n";
  char line[64];
  for (int i = 0; i < 450000; ++i) {
    const int minute = i % 43200;
    std::snprintf(line, sizeof line, "%d-06-%02d %02d:%02d,%d\n", 2000 + i / 43200, 1 + minute / 1440,
                  minute % 1440 / 60, minute % 60, i % 900);
    readings += line;
  }
  d.write("in.csv", readings);
  const split_result piped = run_split({"-q", d.file("in.csv")});
  ASSERT_EQ(piped.status, 0) << piped.err;
  ASSERT_GT(piped.out.size(), size_t{20} << 20);
  d.write("out.csv", "old\n");
  const split_result written = run_split({"-q", "-o", d.file("out.csv"), d.file("in.csv")});
  EXPECT_EQ(written.status, 0) << written.err;
  EXPECT_TRUE(d.read("out.csv") == piped.out);

  // The same rows, then a record over the limit: the run ends there.
  d.write("in.csv", readings + "2026-07-01 00:00," + std::string(size_t{17} << 20, '1') + "\n");
  const split_result failed = run_split({"-q", "-o", d.file("out.csv"), d.file("in.csv")});
  EXPECT_EQ(failed.status, 2);
  EXPECT_TRUE(d.read("out.csv") == piped.out);
  EXPECT_EQ(d.names(), (std::vector<std::string>{"in.csv", "out.csv"}));
}

TEST(split_output, a_device_is_written_into_not_replaced) {
  if (geteuid() != 0) GTEST_SKIP() << "making a device node needs root";
  scratch_dir d;
  d.write("in.csv", one_reading);
  // The null device's numbers, in the test's own folder.
  ASSERT_EQ(mknod(d.file("null").c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
  ASSERT_EQ(symlink("null", d.file("to-null").c_str()), 0);
  for (const char* name : {"null", "to-null"}) {
    const split_result r = run_split({"-q", "-o", d.file(name), d.file("in.csv")});
    EXPECT_EQ(r.status, 0) << name << ": " << r.err;
    struct stat st {};
    stat(d.file("null").c_str(), &st);
    EXPECT_TRUE(S_ISCHR(st.st_mode)) << name;
  }
  EXPECT_EQ(d.names(), (std::vector<std::string>{"in.csv", "null", "to-null"}));
}

TEST(split_output, the_standard_output_named_as_a_file_is_shared_not_reopened) {
  scratch_dir d;
  d.write("in.csv", one_reading);
  d.write("log.txt", "before\n");
  // Opened for appending, as `>> log.txt` does: the rows follow what was there.
  const int out = open(d.file("log.txt").c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  for (const char* name : {"/dev/stdout", "/dev/fd/1", "/proc/self/fd/1"}) {
    const split_result r = run_split_into({"-q", "-o", name, d.file("in.csv")}, out);
    EXPECT_EQ(r.status, 0) << name << ": " << r.err;
  }
  close(out);
  const std::string rows = "timestamp,total" + added + "\n2026-06-21 12:00,800," + worked_cells + "\n";
  EXPECT_EQ(d.read("log.txt"), "before\n" + rows + rows + rows);
}

// The record limit is exact and holds wherever the record stands; -o then
// leaves nothing behind.
TEST(split_inputs, a_record_longer_than_16_mib_ends_the_run_wherever_it_stands) {
  constexpr size_t limit = size_t{16} << 20;
  const std::string row = "2026-06-21 12:00,800,";
  std::string before;
  for (int i = 0; i < 100000; ++i) before += row + "\n";
  struct limit_case {
    const char* where;
    size_t rows_before;
    size_t length;  // of the long record, line end not counted
    const char* line_end;
  };
  const limit_case cases[] = {{"first", 0, limit, "\n"},          {"first", 0, limit + 1, "\n"},
                              {"later", 100000, limit, "\r\n"},   {"later", 100000, limit + 1, "\r\n"},
                              {"last, no line end", 100000, limit + 1, ""}};
  for (const limit_case& c : cases) {
    scratch_dir d;
    std::string csv = "timestamp,total,note\n" + (c.rows_before ? before : std::string());
    csv += row + std::string(c.length - row.size(), 'x') + c.line_end;
    if (*c.line_end) csv += row + "\n";
    d.write("in.csv", csv);
    const split_result r = run_split({"-q", "-o", d.file("out.csv"), d.file("in.csv")});
    const std::string what = std::string(c.where) + ", " + std::to_string(c.length) + " bytes";
    if (c.length <= limit) {
      EXPECT_EQ(r.status, 0) << what << ": " << r.err;
      EXPECT_EQ(d.names(), (std::vector<std::string>{"in.csv", "out.csv"})) << what;
    } else {
      EXPECT_EQ(r.status, 2) << what;
      const std::string line = std::to_string(c.rows_before + 2);
      EXPECT_THAT(r.err, HasSubstr("in.csv: line " + line + ": a record longer than 16 MiB (16777216 bytes)")) << what;
      EXPECT_EQ(d.names(), std::vector<std::string>{"in.csv"}) << what;
    }
  }
}

// A message quotes what a file holds as text that cannot drive a terminal,
// on one line of at most 4 kB however much the file holds.
TEST(split_messages, quote_hostile_headers_escaped_and_short) {
  std::string wide;
  for (int i = 0; i < 100000; ++i) wide += (i ? ",c" : "c") + std::to_string(i);
  struct message_case {
    std::string input;
    std::string shows;
  };
  const message_case cases[] = {
      {"a\x1b]0;title\x07\x1b[2J,b\n1,2\n", "\"a\\x1b]0;title\\x07\\x1b[2J\""},
      {"time,total\r1,2\r", "\"total\\r1\""},
      {std::string("ti\0me,total\n1,2\n", 16), "\"ti\\0me\""},
      {"\xC2\x9B" "31m,total\n", "\"\\xc2\\x9b31m\""},  // a C1 control, as UTF-8
      {wide + "\n1\n", "\"c19\" ... and 99980 more"},
  };
  for (const message_case& c : cases) {
    const split_result r = run_split({}, c.input);
    EXPECT_EQ(r.status, 2);
    EXPECT_THAT(r.err, HasSubstr(c.shows));
    EXPECT_LE(r.err.size(), 4096u);
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line";
    for (char ch : r.err.substr(0, r.err.size() - 1))
      EXPECT_TRUE(static_cast<unsigned char>(ch) >= 0x20 && ch != 0x7f) << "raw control byte in " << r.err;
  }
}

TEST(split_command_line, refuses_what_is_not_a_value) {
  const struct {
    std::vector<std::string> args;
    const char* says;
  } cases[] = {
      {{"--min-altitude", ""}, "--min-altitude: '' is not a number of degrees"},
      {{"--min-altitude", "abc"}, "'abc' is not"},
      {{"--min-altitude", "5deg"}, "'5deg' is not"},
      {{"--min-altitude", "1e999"}, "'1e999' is not"},
      {{"--min-altitude", "nan"}, "'nan' is not"},
      {{"-j", ""}, "--jobs: '' is not"},
      {{"-j", "2x"}, "--jobs: '2x' is not"},
      {{"-o", ""}, "--output: the file name is empty"},
      {{"--total-column", ""}, "--total-column: the column name is empty"},
  };
  for (const auto& c : cases) {
    const split_result r = run_split(c.args, one_reading);
    EXPECT_EQ(r.status, 2) << c.says;
    EXPECT_EQ(r.out, "");
    EXPECT_THAT(r.err, HasSubstr(c.says));
  }
  // Plain values still pass: a sign, a fraction, an exponent.
  for (const char* value : {"-5", "+5", "2.5", "5e0"})
    EXPECT_EQ(run_split({"-q", "--min-altitude", value}, one_reading).status, 0) << value;
}

TEST(split_command_line, help_and_version_that_cannot_be_written_are_errors) {
  const int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(full, 0);
  for (const char* option : {"--help", "--version"}) {
    const split_result r = run_split_into({option}, full);
    EXPECT_EQ(r.status, 2) << option;
    EXPECT_EQ(r.err, "irradiance-split: standard output: No space left on device\n") << option;
  }
  close(full);

  // A reader that has gone: the usual quiet end by the signal.
  int p[2];
  ASSERT_EQ(pipe2(p, O_CLOEXEC), 0);
  close(p[0]);
  const split_result gone = run_split_into({"--help"}, p[1]);
  close(p[1]);
  EXPECT_EQ(gone.signal, SIGPIPE);
  EXPECT_EQ(gone.err, "");
}
