// The two worked examples typed into the real program, from the first
// prompt to the end prompt and the exit. The same scenario runs against
// the sanitizer builds of the program, so it also checks that nothing was
// written to standard error.
#include "tests/support/program_session.h"

// Before Xlib, whose None macro clashes with a name inside the test library.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The sanitizer builds point the test at their own program.
std::string program_path()
{
    if (const char* p = std::getenv("IRR_PROGRAM"))
        return p;
    return IRR_PROGRAM_PATH;
}

std::string file_text(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

struct worked_example
{
    const char* month;
    const char* day;
    const char* time;
    const char* total;
    const char* result_line;
};

void PrintTo(const worked_example& ex, std::ostream* os)
{
    *os << "month " << ex.month << ", day " << ex.day << ", " << ex.time << ", " << ex.total;
}

class worked_example_session : public testing::TestWithParam<worked_example>
{
};

TEST_P(worked_example_session, result_line_end_prompt_and_clean_exit)
{
    const worked_example& ex = GetParam();
    program_session s;
    ASSERT_TRUE(start_program(s, program_path())) << "the program's window did not appear";
    window_geometry g;
    ASSERT_TRUE(read_window_geometry(s.display, s.window, g));
    EXPECT_EQ(g.width, 640);
    EXPECT_EQ(g.height, 400);

    EXPECT_TRUE(wait_for_row(s, 1, "Month =?", 20000)) << s.last_seen;
    ASSERT_TRUE(type_into(s, entry_keys(ex.month)));
    EXPECT_TRUE(wait_for_row(s, 2, "Day =?", 10000)) << s.last_seen;
    ASSERT_TRUE(type_into(s, entry_keys(ex.day)));
    EXPECT_TRUE(wait_for_row(s, 3, "Time = (as **:**, 0 to exit)?", 10000)) << s.last_seen;
    ASSERT_TRUE(type_into(s, entry_keys(ex.time)));
    EXPECT_TRUE(wait_for_row(s, 4, "Total radiation = (in W)?", 10000)) << s.last_seen;
    ASSERT_TRUE(type_into(s, entry_keys(ex.total)));

    const std::vector<std::string> dialogue = {
        std::string("Month =? ") + ex.month,
        std::string("Day =? ") + ex.day,
        std::string("Time = (as **:**, 0 to exit)? ") + ex.time,
        std::string("Total radiation = (in W)? ") + ex.total,
        ex.result_line,
        "Time = (as **:**, 0 to exit)?",
    };
    EXPECT_TRUE(wait_for_screen(s, dialogue, 10000)) << s.last_seen;

    // The time 0 ends the dialogue: the prompt stands alone on row 25 and
    // the rows above keep the dialogue.
    ASSERT_TRUE(type_into(s, entry_keys("0")));
    std::vector<std::string> ending = dialogue;
    ending.back() += " 0";
    ending.resize(25);
    ending[24] = "Press any key to continue";
    EXPECT_TRUE(wait_for_screen(s, ending, 10000)) << s.last_seen;
    EXPECT_EQ(wait_for_exit(s, 300), session_still_running) << "ended before a key was pressed";

    ASSERT_TRUE(type_into(s, {"space"}));
    EXPECT_EQ(wait_for_exit(s, 10000), 0);
    EXPECT_EQ(file_text(s.stderr_path), "");
}

INSTANTIATE_TEST_SUITE_P(
    examples, worked_example_session,
    testing::Values(worked_example{"6", "21", "12:00", "800", " 76.81172      317.8721      495.1882"},
                    worked_example{"3", "21", "12:00", "900", " 53.90693      148.5         930.004"}),
    [](const testing::TestParamInfo<worked_example>& info) {
        return std::string(info.param.month[0] == '6' ? "june" : "march");
    });

}  // namespace
