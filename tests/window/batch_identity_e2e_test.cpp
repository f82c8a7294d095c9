// The batch program against the calculator itself: readings typed into the
// real window, and the same readings in a CSV file through irradiance-split.
// Every computed row must carry the calculator's digits, and a flagged row
// the error and line of the calculator's report.
#include "tests/batch/split_run.h"
#include "tests/support/box_text.h"
#include "tests/support/program_session.h"

// Before Xlib, whose None macro clashes with a name inside the test library.
#include <gtest/gtest.h>

#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct reading
{
    const char* time;
    const char* total;
};

// One session of the calculator: month and day once, then up to seven
// readings, so that the screen never scrolls (each takes three rows).
struct session_case
{
    const char* name;
    const char* month;
    const char* day;
    std::vector<reading> readings;
};

void PrintTo(const session_case& c, std::ostream* os) { *os << c.name; }

const std::string time_prompt = "Time = (as **:**, 0 to exit)?";

std::vector<std::string> words(const std::string& line)
{
    std::istringstream in(line);
    std::vector<std::string> out;
    std::string w;
    while (in >> w)
        out.push_back(w);
    return out;
}

// The fields of one output row; the error cell may be quoted.
std::vector<std::string> csv_cells(const std::string& row)
{
    std::vector<std::string> cells(1);
    bool quoted = false;
    for (size_t i = 0; i < row.size(); ++i)
    {
        const char c = row[i];
        if (quoted && c == '"' && i + 1 < row.size() && row[i + 1] == '"')
            cells.back() += c, ++i;
        else if (c == '"')
            quoted = !quoted;
        else if (c == ',' && !quoted)
            cells.emplace_back();
        else
            cells.back() += c;
    }
    return cells;
}

class batch_identity : public testing::TestWithParam<session_case>
{
};

TEST_P(batch_identity, every_row_carries_the_calculators_digits)
{
    const session_case& c = GetParam();
    ASSERT_LE(c.readings.size(), 7u);

    std::string csv = "month,day,time,total\n";
    for (const reading& r : c.readings)
        csv += std::string(c.month) + "," + c.day + "," + r.time + "," + r.total + "\n";
    const split_result batch = run_split({"-q", "-j", "1"}, csv);
    const std::vector<std::string> rows = lines_of(batch.out);
    ASSERT_EQ(rows.size(), c.readings.size() + 1) << batch.err;

    program_session s;
    ASSERT_TRUE(start_program(s, IRR_PROGRAM_PATH)) << "the program's window did not appear";
    ASSERT_TRUE(wait_for_row(s, 1, "Month =?", 20000)) << s.last_seen;
    ASSERT_TRUE(type_into(s, entry_keys(c.month)));
    ASSERT_TRUE(wait_for_row(s, 2, "Day =?")) << s.last_seen;
    ASSERT_TRUE(type_into(s, entry_keys(c.day)));

    for (size_t k = 0; k < c.readings.size(); ++k)
    {
        const reading& r = c.readings[k];
        const int prompt_row = 3 + 3 * static_cast<int>(k);
        SCOPED_TRACE(std::string("reading ") + r.time + ", " + r.total);
        ASSERT_TRUE(wait_for_row(s, prompt_row, time_prompt)) << s.last_seen;
        ASSERT_TRUE(type_into(s, entry_keys(r.time)));
        ASSERT_TRUE(type_into(s, entry_keys(r.total)));

        const std::vector<std::string> cells = csv_cells(rows[k + 1]);
        ASSERT_EQ(cells.size(), 8u) << rows[k + 1];
        const std::string& error = cells[7];
        if (!error.empty())
        {
            // The calculator reports the same error in its box; Yes goes on.
            const std::vector<std::string> expected_box = {"Line:" + error.substr(error.find(" at line ") + 9,
                                                                                   error.find(':') - error.find(" at line ") - 9),
                                                           error.substr(error.find(": ") + 2), "Continue?"};
            const std::string number = error.substr(6, error.find(' ', 6) - 6);
            const unsigned long box = find_box(s, "Unhandled Error #" + number, 10000);
            ASSERT_NE(box, 0u) << "the batch flagged \"" << error << "\" but the calculator showed no report";
            EXPECT_EQ(read_box_text(s.display, box), expected_box);
            EXPECT_TRUE(cells[4].empty() && cells[5].empty() && cells[6].empty()) << rows[k + 1];
            ASSERT_TRUE(answer_box(s, box, "Return"));
        }
        ASSERT_TRUE(wait_for_row(s, prompt_row + 3, time_prompt)) << s.last_seen;
        const std::vector<std::string> shown = words(screen_rows(s)[static_cast<size_t>(prompt_row + 1)]);
        if (error.empty())
            EXPECT_EQ(shown, (std::vector<std::string>{cells[4], cells[5], cells[6]})) << rows[k + 1];
        else
            EXPECT_EQ(shown.size(), 3u) << "the calculator goes on after Yes";
    }
    EXPECT_EQ(find_box(s, "Unhandled Error #", 0), 0u);
    send_close(s);
    EXPECT_EQ(wait_for_exit(s, 5000), 0) << program_stderr(s);
}

// The two worked examples, each branch of the diffuse fraction and its
// edges (kt 0.2198/0.2206 and 0.7993/0.8008 at June 21 noon, where the
// extraterrestrial value is about 1287), a total of 0 and a negative one,
// the sun below and just at the horizon, odd time texts, totals typed
// with an exponent, a fraction or in hexadecimal, a day of 400, months on
// a tie, 0 and 13, and month 14, which the calculator reports.
INSTANTIATE_TEST_SUITE_P(
    readings, batch_identity,
    testing::Values(
        session_case{"june_noon_branches", "6", "21",
                     {{"12:00", "800"}, {"12:00", "100"}, {"12:00", "283"}, {"12:00", "284"}, {"12:00", "1029"},
                      {"12:00", "1031"}, {"12:00", "0"}}},
        session_case{"june_times_and_signs", "6", "21",
                     {{"4:30", "5"}, {"12:00", "-50"}, {"1230", "800"}, {"12:5", "800"}, {"7:30pm", "800"},
                      {"00", "800"}, {"12:30:45", "600"}}},
        session_case{"march_entry_forms", "3", "21",
                     {{"12:00", "900"}, {"9:05", "8E2"}, {"15:45", ".5"}, {"10:00", "&H320"}, {"16:30", "1E6"}}},
        session_case{"december_low_sun", "12", "31", {{"16:45", "100"}, {"12:00", "400"}, {"8:00", "30"}}},
        session_case{"day_400", "1", "400", {{"12:00", "500"}}},
        session_case{"month_2_5_reads_element_2", "2.5", "1", {{"12:00", "500"}}},
        session_case{"month_3_5_reads_element_4", "3.5", "1", {{"12:00", "500"}}},
        session_case{"month_0", "0", "15", {{"12:00", "500"}}},
        session_case{"month_13", "13", "1", {{"12:00", "500"}}},
        session_case{"month_14_is_reported", "14", "1", {{"12:00", "800"}, {"9:00", "300"}}}),
    [](const testing::TestParamInfo<session_case>& info) { return std::string(info.param.name); });

}  // namespace
