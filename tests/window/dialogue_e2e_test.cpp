// The dialogue as a person meets it in the real program's window: a long
// session that scrolls, keystrokes the input refuses, the error report
// answered both ways, and every way of ending the program.
#include "tests/support/program_session.h"

// Before Xlib, whose None macro clashes with a name inside the test library.
#include <gtest/gtest.h>

#include <chrono>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

namespace {

using clock_type = std::chrono::steady_clock;

// Both prompts keep their trailing blank because the typed text follows it directly. A row that
// shows only the prompt is compared without that blank.
const std::string time_prompt = "Time = (as **:**, 0 to exit)? ";
const std::string total_prompt = "Total radiation = (in W)? ";

// Measured on the steady clock, so a change of the system time cannot distort it; fractions of a
// millisecond are cut off.
long long ms_since(clock_type::time_point t)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(clock_type::now() - t).count();
}

// Starts the program and answers the month and day prompts.
void start_with_date(program_session& s, const std::string& month, const std::string& day)
{
    // The ASSERT macros expand to a plain return, so this helper has to return void.
    ASSERT_TRUE(start_program(s, IRR_PROGRAM_PATH)) << "the program's window did not appear";
    // The first prompt gets up to 20 seconds because the program is still starting up.
    ASSERT_TRUE(wait_for_row(s, 1, "Month =?", 20000)) << s.last_seen;
    ASSERT_TRUE(type_into(s, entry_keys(month)));
    ASSERT_TRUE(wait_for_row(s, 2, "Day =?")) << s.last_seen;
    ASSERT_TRUE(type_into(s, entry_keys(day)));
    // Returns only once the time prompt stands on row 3, so that a caller can type a time at once.
    ASSERT_TRUE(wait_for_row(s, 3, "Time = (as **:**, 0 to exit)?")) << s.last_seen;
}

TEST(dialogue, ten_entries_scroll_rows_1_to_24_and_leave_row_25_blank)
{
    // An empty result_line marks a row that is checked for its layout only; the 12:00 entry is
    // compared digit for digit.
    struct entry
    {
        const char* time;
        const char* total;
        const char* result_line;
    };
    const entry entries[] = {
        {"6:00", "100", ""},  {"7:00", "200", ""},   {"8:00", "300", ""},  {"9:00", "400", ""},
        {"10:00", "500", ""}, {"11:30", "600", ""},  {"12:00", "800", " 76.81172      317.8721      495.1882"},
        {"13:15", "700", ""}, {"14:00", "500", ""},  {"15:45", "250", ""},
    };
    program_session s;
    start_with_date(s, "6", "21");
    // The transcript models all lines the program has written, without regard to scrolling: 2 for
    // the date, 3 for each entry and the last prompt, 2 + 30 + 1 = 33.
    std::vector<std::string> transcript = {"Month =? 6", "Day =? 21"};
    for (const entry& e : entries)
    {
        ASSERT_TRUE(type_into(s, entry_keys(e.time)));
        ASSERT_TRUE(type_into(s, entry_keys(e.total)));
        transcript.push_back(time_prompt + e.time);
        transcript.push_back(total_prompt + e.total);
        transcript.push_back(e.result_line);
    }
    transcript.push_back("Time = (as **:**, 0 to exit)?");
    ASSERT_GT(transcript.size(), 24u);

    // Result lines are pinned elsewhere; here they only need to be there.
    std::vector<std::string> rows;
    // Polls for about 5 seconds. When the time runs out the loop simply ends, and the comparisons
    // below report what the rows held.
    for (int tries = 0; tries < 200; ++tries)
    {
        rows = screen_rows(s);
        if (rows[23] == "Time = (as **:**, 0 to exit)?")
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    // Of 33 lines the first 9 have scrolled away: the date, two whole entries and the time line of
    // the third. Row 1 must therefore show the total 300.
    const std::vector<std::string> shown(transcript.end() - 24, transcript.end());
    for (int row = 0; row < 24; ++row)
    {
        if (!shown[row].empty())
        {
            EXPECT_EQ(rows[row], shown[row]) << "row " << row + 1;
            continue;
        }
        // Three numbers, each in its own 14-column print zone.
        ASSERT_GT(rows[row].size(), 29u) << "row " << row + 1 << " should be a result line: " << rows[row];
        // Offsets 0, 14 and 28 are the sign places at the start of the zones, blank for a number
        // that is not negative. The length check above keeps substr from starting past the end,
        // where it would throw.
        EXPECT_EQ(rows[row].substr(0, 1) + rows[row].substr(14, 1) + rows[row].substr(28, 1), "   ")
            << "row " << row + 1 << ": " << rows[row];
    }
    EXPECT_EQ(rows[24], "") << "row 25 takes no part in scrolling";

    send_close(s);
    EXPECT_EQ(wait_for_exit(s, 5000), 0) << program_stderr(s);
}

TEST(dialogue, refused_keystrokes_never_appear)
{
    program_session s;
    ASSERT_TRUE(start_program(s, IRR_PROGRAM_PATH));
    ASSERT_TRUE(wait_for_row(s, 1, "Month =?", 20000)) << s.last_seen;

    struct step
    {
        std::vector<std::string> keys;
        int row;
        const char* shows;
        const char* what;
    };
    // The steps build on each other and cannot be reordered: a leading Return sends the entry that
    // the step before left on its row. In the Tab step, six blanks bring 12 up to eight
    // characters, so seven Backspaces remove the x and those blanks. Nine Backspaces later clear
    // the nine characters of 12345.678.
    const step steps[] = {
        {{"0", "0"}, 1, "Month =? 0", "a second leading zero is refused"},
        {{"BackSpace", "BackSpace"}, 1, "Month =?", "Backspace, also on an empty line"},
        {{"a", "6", "x", "Escape", "Left", "F1"}, 1, "Month =? 6", "letters, Escape and special keys in a number"},
        {{"Return", "2", "D", "1"}, 2, "Day =? 21", "D is no exponent letter"},
        {{"Return", "1", "2", "Tab", "x"}, 3, "Time = (as **:**, 0 to exit)? 12      x", "Tab pads to the next tab stop"},
        {{"BackSpace", "BackSpace", "BackSpace", "BackSpace", "BackSpace", "BackSpace", "BackSpace", "colon", "0",
          "0"},
         3, "Time = (as **:**, 0 to exit)? 12:00", "Backspace takes back the blanks of a Tab one by one"},
        {{"Return", "1", "2", "3", "4", "5", "period", "6", "7", "8", "9"}, 4, "Total radiation = (in W)? 12345.678",
         "a ninth digit with a fraction"},
        {{"BackSpace", "BackSpace", "BackSpace", "BackSpace", "BackSpace", "BackSpace", "BackSpace", "BackSpace",
          "BackSpace", "8", "0", "0", "a", "comma"},
         4, "Total radiation = (in W)? 800", "Backspace to the start, then a fresh entry"},
    };
    for (const step& st : steps)
    {
        ASSERT_TRUE(type_into(s, st.keys));
        EXPECT_TRUE(wait_for_row(s, st.row, st.shows)) << st.what << "; row reads: " << s.last_seen;
    }
    // Sends 800 for 12:00 on June 21, so the result proves that the refused keys did not reach the
    // values either.
    ASSERT_TRUE(type_into(s, {"Return"}));
    EXPECT_TRUE(wait_for_row(s, 5, " 76.81172      317.8721      495.1882")) << s.last_seen;
    EXPECT_TRUE(wait_for_row(s, 6, "Time = (as **:**, 0 to exit)?")) << s.last_seen;

    // The line holds at most 255 characters: the 256th is ignored. The
    // prompt takes 30 columns, so 255 characters fill rows 6 to 9.
    ASSERT_TRUE(type_text(s, std::string(256, '7')));
    const std::string line = time_prompt + std::string(255, '7');
    // Prompt and text make 30 + 255 = 285 characters: three full rows of 80 and 45 on row 9.
    // Waiting for that last row first means the rows above are complete when they are read. A
    // 256th digit would make it 46.
    EXPECT_TRUE(wait_for_row(s, 9, line.substr(240), 10000)) << s.last_seen;
    const std::vector<std::string> rows = screen_rows(s);
    EXPECT_EQ(rows[5], line.substr(0, 80));
    EXPECT_EQ(rows[6], line.substr(80, 80));
    EXPECT_EQ(rows[7], line.substr(160, 80));
    EXPECT_EQ(rows[9], "");

    send_close(s);
    EXPECT_EQ(wait_for_exit(s, 5000), 0) << program_stderr(s);
}

// The key is what gets pressed in the report; the name only becomes the suffix of the test's name.
struct error_answer
{
    const char* key;
    const char* name;
};

class error_report : public testing::TestWithParam<error_answer>
{
};

// Month 14 has no entry in the table of month lengths: error 9 after the
// statement that reads it.
TEST_P(error_report, month_14_reports_error_9_and_the_answer_decides)
{
    // One side is made a std::string so that the characters are compared and not the two pointers.
    const bool yes = GetParam().key == std::string("Return");
    program_session s;
    start_with_date(s, "14", "21");
    ASSERT_TRUE(type_into(s, entry_keys("12:00")));
    ASSERT_TRUE(type_into(s, entry_keys("800")));
    const unsigned long box = find_box(s, "Unhandled Error #9", 10000);
    ASSERT_NE(box, 0u) << "no error report appeared";
    // Here the wait is expected to run out: 200 ms pass without an exit while the box is open.
    EXPECT_EQ(wait_for_exit(s, 200), session_still_running) << "the report waits for its answer";
    ASSERT_TRUE(answer_box(s, box, GetParam().key));

    if (yes)
    {
        // The computation goes on: a result line and the next prompt follow.
        EXPECT_TRUE(wait_for_row(s, 6, "Time = (as **:**, 0 to exit)?")) << s.last_seen;
        // Index 4 is row 5, and rfind from position 0 tests only whether the row begins with a
        // blank. The digits are left open, since the computation went on after an error.
        EXPECT_EQ(screen_rows(s)[4].rfind(" ", 0), 0u) << "result line: " << screen_rows(s)[4];
        EXPECT_EQ(find_box(s, "Unhandled Error #9", 0), 0u) << "the box is gone";
        send_close(s);
        EXPECT_EQ(wait_for_exit(s, 5000), 0) << program_stderr(s);
    }
    else
    {
        // No ends the program at once, without the end prompt.
        int status = session_still_running;
        const auto deadline = clock_type::now() + std::chrono::seconds(5);
        // Polls in steps of 20 ms instead of waiting once, because the end prompt has to be looked
        // for while the program is still running. Index 24 is row 25, where that prompt would
        // stand.
        while (status == session_still_running && clock_type::now() < deadline)
        {
            EXPECT_NE(screen_rows(s)[24], "Press any key to continue");
            status = wait_for_exit(s, 20);
        }
        EXPECT_EQ(status, 0) << program_stderr(s);
    }
}

INSTANTIATE_TEST_SUITE_P(answers, error_report,
                         testing::Values(error_answer{"Return", "yes"}, error_answer{"Escape", "no"}),
                         [](const testing::TestParamInfo<error_answer>& info) { return std::string(info.param.name); });

TEST(ending, end_prompt_ignores_shift_and_ends_on_a_letter)
{
    program_session s;
    start_with_date(s, "6", "21");
    ASSERT_TRUE(type_into(s, entry_keys("0")));
    EXPECT_TRUE(wait_for_row(s, 25, "Press any key to continue")) << s.last_seen;
    EXPECT_EQ(screen_rows(s)[2], "Time = (as **:**, 0 to exit)? 0");

    ASSERT_TRUE(type_into(s, {"shift"}));
    // A check that nothing happens needs a time limit: an exit caused by Shift would have to show
    // within these 400 ms.
    EXPECT_EQ(wait_for_exit(s, 400), session_still_running) << "Shift alone queues no key";

    // The focus is set before the clock starts, and the key is then sent without a delay, so that
    // the time measured covers little besides the key and the exit.
    ASSERT_EQ(run_xdotool(s.server, {"windowfocus", "--sync", std::to_string(s.window)}), 0);
    const auto pressed = clock_type::now();
    ASSERT_EQ(run_xdotool(s.server, {"key", "--delay", "0", "q"}), 0);
    EXPECT_EQ(wait_for_exit(s, 5000), 0) << program_stderr(s);
    const long long took = ms_since(pressed);
    std::cout << "end prompt: exit " << took << " ms after the key\n";
    RecordProperty("key_to_exit_ms", static_cast<int>(took));
    EXPECT_LT(took, 150 + 250) << "about 150 ms, with slack for a shared machine";
}

TEST(ending, closing_the_window_while_input_is_awaited_exits_with_status_0)
{
    program_session s;
    start_with_date(s, "6", "21");
    // No Return follows, so the entry stays open. Seeing 12:3 on the row shows that the program is
    // reading input when the close arrives.
    ASSERT_TRUE(type_text(s, "12:3"));
    ASSERT_TRUE(wait_for_row(s, 3, time_prompt + "12:3")) << s.last_seen;

    // Taken before the close is sent, so the time measured includes the sending itself.
    const auto sent = clock_type::now();
    send_close(s);
    EXPECT_EQ(wait_for_exit(s, 5000), 0) << program_stderr(s);
    const long long took = ms_since(sent);
    std::cout << "close: exit " << took << " ms after WM_DELETE_WINDOW\n";
    RecordProperty("close_to_exit_ms", static_cast<int>(took));
    EXPECT_LT(took, 100 + 150) << "about 100 ms, with slack for a shared machine";
}

TEST(ending, pause_holds_the_next_statement_a_key_resumes_and_break_ends)
{
    // The error report holds the program inside a statement, which gives
    // Pause a sure place to land: pressed while the report is open, it
    // holds the program at the gate after the next statement.
    program_session s;
    start_with_date(s, "14", "21");
    ASSERT_TRUE(type_into(s, entry_keys("12:00")));
    ASSERT_TRUE(type_into(s, entry_keys("800")));
    const unsigned long box = find_box(s, "Unhandled Error #9", 10000);
    ASSERT_NE(box, 0u) << "no error report appeared";
    ASSERT_TRUE(type_into(s, {"Pause"}));
    // The box must be answered after Pause is pressed; the other way round, the program could
    // print its result before the pause took hold.
    ASSERT_TRUE(answer_box(s, box, "Return"));
    // Gives a program that was not held enough time to print its result; without the wait an empty
    // row would prove nothing.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(screen_rows(s)[4], "") << "no result line while paused";

    // The key that ends the pause is not queued; the next one is.
    ASSERT_TRUE(type_into(s, {"9"}));
    // The bare prompt shows that the 9 was used up by ending the pause. After the next key the row
    // must read 1 and not 91.
    EXPECT_TRUE(wait_for_row(s, 6, "Time = (as **:**, 0 to exit)?")) << s.last_seen;
    ASSERT_TRUE(type_into(s, {"1"}));
    EXPECT_TRUE(wait_for_row(s, 6, time_prompt + "1")) << s.last_seen;

    // Break is pressed with the 1 still unsent, so it has to end the program from within an open
    // input line.
    ASSERT_TRUE(type_into(s, {"ctrl+Pause"}));
    EXPECT_EQ(wait_for_exit(s, 5000), 0) << program_stderr(s);
}

TEST(ending, ctrl_scroll_lock_ends_like_break_and_scroll_lock_alone_does_not)
{
    // For keyboards without a Pause key.
    program_session s;
    start_with_date(s, "6", "21");
    ASSERT_TRUE(type_into(s, {"Scroll_Lock"}));
    EXPECT_EQ(wait_for_exit(s, 500), session_still_running) << "Scroll Lock alone ended the program";
    // Still running is not enough: a program held by Scroll Lock would be running too, so a key
    // has to appear on the input line.
    ASSERT_TRUE(type_into(s, {"1"}));
    EXPECT_TRUE(wait_for_row(s, 3, time_prompt + "1")) << "the input still takes keys; read " << s.last_seen;

    // The same key, now with Ctrl, has to end the program with status 0, as Ctrl+Pause does in the
    // test above.
    ASSERT_TRUE(type_into(s, {"ctrl+Scroll_Lock"}));
    EXPECT_EQ(wait_for_exit(s, 5000), 0) << program_stderr(s);
}

}  // namespace
