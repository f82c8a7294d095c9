/*
 * Exercises the platform layer: floating-point precision, the program's own path, message boxes
 * and their layout, key state, threads and the clock. No display is needed: the tests that could
 * reach one unset DISPLAY, and the layout is checked as arithmetic on rectangles. The box hook and
 * the thread function take no context argument, so they report through the namespace-scope
 * variables record and thread_ran. The precision test changes the control word of its own thread
 * and writes the saved word back before its EXPECT checks.
 */
#include "platform/fp_control.h"
#include "platform/key_state.h"
#include "platform/message_box.h"
#include "platform/process_info.h"
#include "platform/threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <string>

namespace {

// 1 + 2^-60 - 1 is 2^-60 with a 64-bit significand and 0 with 53 bits.
long double tiny_difference()
{
    // Volatile forces the sum to be computed at run time, under the control word then in force.
    // Next to 1, a 64-bit significand resolves steps of 2^-63 but a 53-bit one only 2^-52, so
    // 2^-60 tells them apart.
    volatile long double one = 1.0L;
    volatile long double tiny = 0x1p-60L;
    volatile long double sum = one + tiny;
    return sum - one;
}

struct control_case
{
    uint16_t start;
    const char* what;
};

class precision_control : public testing::TestWithParam<control_case> {};

TEST_P(precision_control, sets_64_bit_significand_and_keeps_the_other_fields)
{
    const uint16_t saved = read_fp_control_word();
    const control_case c = GetParam();
    write_fp_control_word(c.start);
    ASSERT_EQ(read_fp_control_word(), c.start);
    const long double before = tiny_difference();

    set_extended_precision();
    const uint16_t after_word = read_fp_control_word();
    const long double after = tiny_difference();
    // Restored before the checks, so the test framework doesn't run with altered rounding or
    // unmasked exceptions.
    write_fp_control_word(saved);

    EXPECT_EQ(after_word & fp_precision_mask, fp_precision_64);
    EXPECT_EQ(after_word & ~fp_precision_mask, c.start & ~fp_precision_mask) << "rounding or masks changed";
    EXPECT_EQ(after, 0x1p-60L);
    // The row that starts with 64 bits already keeps the small term, so only the others must show
    // the loss beforehand.
    if ((c.start & fp_precision_mask) != fp_precision_64)
    {
        EXPECT_EQ(before, 0.0L) << "the starting precision should have lost the bit";
    }
}

// A new row should not round upward at reduced precision: the sum would become 1 + 2^-52 at 53
// bits and the check for a lost bit would fail. The inexact exception must stay masked too, since
// that sum is inexact. Each test name uses the word in decimal, 0x027F giving word_639, so the
// words must differ.
INSTANTIATE_TEST_SUITE_P(
    words, precision_control,
    testing::Values(control_case{0x027F, "53 bits, nearest, all masked"},
                    control_case{0x007F, "24 bits, nearest, all masked"},
                    control_case{0x0E7F, "53 bits, toward zero"},
                    control_case{0x0672, "53 bits, downward, some exceptions unmasked"},
                    control_case{0x037F, "already 64 bits"}),
    [](const testing::TestParamInfo<control_case>& info) { return "word_" + std::to_string(info.param.start); });

TEST(executable_path, names_this_test_program)
{
    char path[4096];
    ASSERT_TRUE(executable_path(path, sizeof path));
    const std::string text(path);
    ASSERT_EQ(text.front(), '/');
    // Ties the test to the name of the built program; only the end is compared because the
    // directory varies.
    const std::string tail = "/platform_test";
    ASSERT_GE(text.size(), tail.size());
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);

    // A buffer too small for the path reports failure and holds no partial path.
    char tiny[4] = {'x', 'x', 'x', 'x'};
    EXPECT_FALSE(executable_path(tiny, sizeof tiny));
    EXPECT_EQ(tiny[0], '\0');
    // A buffer of exactly the path's length has no room for the terminating zero, so it must fail;
    // one byte more is enough.
    EXPECT_FALSE(executable_path(path, static_cast<int>(text.size())));
    EXPECT_TRUE(executable_path(path, static_cast<int>(text.size()) + 1));
    EXPECT_EQ(std::string(path), text);
}

struct hook_record
{
    std::string text;
    std::string caption;
    box_buttons buttons = box_buttons::ok;
    bool stay_on_top = false;
    int calls = 0;
};
hook_record record;

// Answers no to a yes/no box, which differs from no_answer, so the caller can tell that the reply
// came from the hook. The texts are copied into record and remain readable after the call.
box_answer scripted_box(const char* text, const char* caption, box_buttons buttons, bool stay_on_top)
{
    record.text = text;
    record.caption = caption;
    record.buttons = buttons;
    record.stay_on_top = stay_on_top;
    ++record.calls;
    return buttons == box_buttons::yes_no ? box_answer::no : box_answer::ok;
}

TEST(message_box_hook, replaces_the_box_until_removed)
{
    // Matters for the last call, made without the hook: with a display set, a real box could open
    // and wait for someone to click it.
    unsetenv("DISPLAY");
    set_message_box_hook(scripted_box);
    EXPECT_EQ(message_box("Line:28\nSubscript out of range\nContinue?", "Unhandled Error #9", box_buttons::yes_no, true),
              box_answer::no);
    EXPECT_EQ(record.text, "Line:28\nSubscript out of range\nContinue?");
    EXPECT_EQ(record.caption, "Unhandled Error #9");
    EXPECT_EQ(record.buttons, box_buttons::yes_no);
    EXPECT_TRUE(record.stay_on_top);

    // Null texts reach the hook as empty ones.
    EXPECT_EQ(message_box(nullptr, nullptr, box_buttons::ok, false), box_answer::ok);
    // Assigning a null pointer to the std::string in record would be undefined, so message_box has
    // to replace null texts before it calls the hook.
    EXPECT_EQ(record.text, "");
    EXPECT_EQ(record.caption, "");
    EXPECT_EQ(record.calls, 2);

    set_message_box_hook(nullptr);
    EXPECT_EQ(message_box("x", "Alert", box_buttons::ok, false), box_answer::no_answer) << "no display: no box";
    EXPECT_EQ(record.calls, 2);
}

TEST(key_state, reads_up_and_off_without_a_display)
{
    unsetenv("DISPLAY");
    for (state_key k : {state_key::scroll_lock, state_key::caps_lock, state_key::num_lock, state_key::left_shift,
                        state_key::right_shift, state_key::left_ctrl, state_key::right_ctrl, state_key::left_alt,
                        state_key::right_alt})
    {
        EXPECT_FALSE(key_is_held(k)) << static_cast<int>(k);
        EXPECT_FALSE(key_is_toggled(k)) << static_cast<int>(k);
    }
}

struct layout_case
{
    int widest_line;
    int line_count;
    int line_height;
    int char_width;
    box_buttons buttons;
};

class box_layout_fit : public testing::TestWithParam<layout_case> {};

// Strict comparisons let rectangles share an edge without overlapping. One with no width or height
// still overlaps when it lies strictly inside the other, which matters for the rows with empty
// text.
bool overlaps(const box_rect& a, const box_rect& b)
{
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

bool within(const box_rect& r, int width, int height)
{
    return r.x >= 0 && r.y >= 0 && r.x + r.width <= width && r.y + r.height <= height;
}

TEST_P(box_layout_fit, holds_the_text_and_the_buttons)
{
    const layout_case c = GetParam();
    const box_layout l = lay_out_message_box(c.widest_line, c.line_count, c.line_height, c.char_width, c.buttons);
    // The space the text needs, from the same measures given to the layout: 3 lines of 13 make a
    // height of 39.
    const box_rect text{l.text_x, l.text_y, c.widest_line, c.line_count * c.line_height};
    ASSERT_EQ(l.button_count, c.buttons == box_buttons::ok ? 1 : 2);
    EXPECT_TRUE(within(text, l.width, l.height));
    for (int i = 0; i < l.button_count; ++i)
    {
        const box_rect& b = l.buttons[i];
        EXPECT_TRUE(within(b, l.width, l.height)) << i;
        EXPECT_FALSE(overlaps(b, text)) << i;
        EXPECT_GE(b.height, c.line_height) << "label must fit";
        // Three characters is the width of "Yes", the longest of the labels.
        EXPECT_GE(b.width, 3 * c.char_width) << "label must fit";
    }
    if (l.button_count == 2)
    {
        EXPECT_FALSE(overlaps(l.buttons[0], l.buttons[1]));
        EXPECT_LT(l.buttons[0].x, l.buttons[1].x) << "Yes stands left of No";
    }
    // Sized to the content: no more than a modest frame around the wider part.
    const int buttons_width = l.buttons[l.button_count - 1].x + l.buttons[l.button_count - 1].width - l.buttons[0].x;
    // The floor of 160 lets a box with little or no text keep a usable size, so the limit never
    // drops below 224; for a line of 2400 it is 2464.
    EXPECT_LE(l.width, std::max({c.widest_line, buttons_width, 160}) + 64);
}

INSTANTIATE_TEST_SUITE_P(texts, box_layout_fit,
                         testing::Values(layout_case{138, 3, 13, 6, box_buttons::yes_no},
                                         layout_case{0, 1, 13, 6, box_buttons::ok},
                                         layout_case{2400, 1, 13, 6, box_buttons::ok},
                                         layout_case{60, 40, 18, 9, box_buttons::yes_no},
                                         layout_case{10, 0, 13, 6, box_buttons::yes_no}));

// Atomic because the new thread writes it while the test thread polls it.
std::atomic<int> thread_ran{0};

void mark_thread()
{
    thread_ran.store(1);
}

TEST(threads, start_sleep_and_clock)
{
    const uint64_t start = monotonic_ms();
    ASSERT_TRUE(start_thread(mark_thread));
    // Waits up to 500 times 10 ms, about five seconds, but goes on as soon as the thread has run.
    for (int i = 0; i < 500 && thread_ran.load() == 0; ++i)
        sleep_ms(10);
    EXPECT_EQ(thread_ran.load(), 1);
    EXPECT_FALSE(start_thread(nullptr));

    const uint64_t before = monotonic_ms();
    sleep_ms(20);
    EXPECT_GE(monotonic_ms() - before, 20u) << "a sleep may be longer, never shorter";
    sleep_ms(0);
    // A negative time must return like zero does; taken as an unsigned number it would be an
    // enormous wait.
    sleep_ms(-5);
    EXPECT_GE(monotonic_ms(), start);
}

}  // namespace
