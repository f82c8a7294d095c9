// What the window shows beyond the text: the blinking cursor while input is
// awaited, and the Alt+Enter cycle through the full-screen modes and back.
#include "tests/support/program_session.h"

// Before Xlib, whose None macro clashes with a name inside the test library.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using clock_type = std::chrono::steady_clock;

constexpr uint32_t light_grey = 0xAAAAAA;
constexpr uint32_t black = 0;

// Lit pixels in each pixel row of one 8x16 cell.
std::vector<int> lit_per_row(const window_capture& c, int column, int row)
{
    std::vector<int> lit(16, 0);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 8; ++x)
            if (c.at((column - 1) * 8 + x, (row - 1) * 16 + y) != black)
                ++lit[y];
    return lit;
}

TEST(presentation, cursor_blinks_in_row_14_of_its_cell_while_input_is_awaited)
{
    program_session s;
    ASSERT_TRUE(start_program(s, IRR_PROGRAM_PATH));
    ASSERT_TRUE(wait_for_row(s, 1, "Month =?", 20000)) << s.last_seen;

    // "Month =? " leaves the cursor in column 10 of row 1.
    int shown = 0, hidden = 0;
    const auto deadline = clock_type::now() + std::chrono::milliseconds(1500);
    while (clock_type::now() < deadline)
    {
        const std::vector<int> lit = lit_per_row(capture_screen(s), 10, 1);
        for (int y = 0; y < 16; ++y)
        {
            if (y != 14)
            {
                ASSERT_EQ(lit[y], 0) << "pixel row " << y << " of the cursor cell";
            }
        }
        if (lit[14] == 8)
            ++shown;
        else if (lit[14] == 0)
            ++hidden;
        else
        {
            ADD_FAILURE() << "a partial cursor line: " << lit[14] << " pixels";
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_GT(shown, 0) << "the cursor never showed";
    EXPECT_GT(hidden, 0) << "the cursor never blinked off";

    // Once the input is finished the cursor is gone from that cell.
    ASSERT_TRUE(type_into(s, entry_keys("6")));
    ASSERT_TRUE(wait_for_row(s, 2, "Day =?")) << s.last_seen;
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    EXPECT_EQ(lit_per_row(capture_screen(s), 11, 1)[14], 0);
    send_close(s);
    EXPECT_EQ(wait_for_exit(s, 5000), 0) << program_stderr(s);
}

// Reads the text of row 1 back from a scaled capture by sampling each frame
// pixel where a nearest-neighbour scaling put it.
std::string scaled_row_1(const window_capture& c, int x1, int y1, int width, int height)
{
    window_capture frame;
    frame.width = 640;
    frame.height = 400;
    frame.pixels.resize(640 * 400);
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 640; ++x)
        {
            const int sx = x1 + static_cast<int>((x + 0.5) * width / 640);
            const int sy = y1 + static_cast<int>((y + 0.5) * height / 400);
            frame.pixels[y * 640 + x] = c.at(sx, sy);
        }
    return screen_row(frame, 1);
}

std::set<uint32_t> colours_in(const window_capture& c, int x1, int y1, int x2, int y2)
{
    std::set<uint32_t> seen;
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x)
            seen.insert(c.at(x, y));
    return seen;
}

struct screen_mode
{
    const char* name;
    bool full_screen;
    bool keeps_aspect;
    bool smooth;
};

TEST(presentation, alt_enter_cycles_through_four_full_screen_modes_and_back)
{
    program_session s;
    ASSERT_TRUE(start_program(s, IRR_PROGRAM_PATH));
    ASSERT_TRUE(wait_for_row(s, 1, "Month =?", 20000)) << s.last_seen;
    ASSERT_TRUE(type_text(s, "12"));
    ASSERT_TRUE(wait_for_row(s, 1, "Month =? 12")) << s.last_seen;

    // The private server's screen is 1024 by 768 (aspect 1.33). Keeping the
    // frame's aspect divides 1024 by the single-precision 1.6, just under
    // 640: the image is 639 rows high, rows 65 to 703, with 65 black rows
    // above and 64 below.
    const screen_mode modes[] = {
        {"stretched, sharp", true, false, false}, {"stretched, smooth", true, false, true},
        {"aspect kept, sharp", true, true, false}, {"aspect kept, smooth", true, true, true},
        {"windowed", false, false, false},
    };
    for (const screen_mode& m : modes)
    {
        SCOPED_TRACE(m.name);
        ASSERT_TRUE(type_into(s, {"alt+Return"}));
        const int want_w = m.full_screen ? 1024 : 640, want_h = m.full_screen ? 768 : 400;
        window_geometry g;
        const auto deadline = clock_type::now() + std::chrono::seconds(5);
        while (clock_type::now() < deadline &&
               !(read_window_geometry(s.display, s.window, g) && g.width == want_w && g.height == want_h))
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_EQ(g.width, want_w);
        EXPECT_EQ(g.height, want_h);
        if (m.full_screen)
        {
            EXPECT_EQ(g.x, 0);
            EXPECT_EQ(g.y, 0);
        }
        // Let a presentation in the new mode reach the window.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        const window_capture c = capture_window(s.display, s.window);
        ASSERT_EQ(c.width, want_w);

        if (!m.full_screen)
        {
            EXPECT_EQ(screen_row(c, 1), "Month =? 12");
            continue;
        }
        const int y1 = m.keeps_aspect ? 65 : 0;
        const int height = m.keeps_aspect ? 639 : 768;
        if (m.keeps_aspect)
        {
            EXPECT_EQ(colours_in(c, 0, 0, 1023, 64), std::set<uint32_t>{black}) << "bar above";
            EXPECT_EQ(colours_in(c, 0, 704, 1023, 767), std::set<uint32_t>{black}) << "bar below";
        }
        // Row 1 of the text lies in the top 16/400 of the image.
        const std::set<uint32_t> row_colours = colours_in(c, 0, y1, 1023, y1 + height * 16 / 400 - 1);
        if (m.smooth)
        {
            EXPECT_GT(row_colours.size(), 2u) << "smoothing blends grey into black";
        }
        else
        {
            EXPECT_EQ(row_colours, (std::set<uint32_t>{black, light_grey})) << "sharp pixels keep two colours";
            EXPECT_EQ(scaled_row_1(c, 0, y1, 1024, height), "Month =? 12");
            if (const char* dir = std::getenv("IRR_CAPTURE_DIR"))
                write_png(c, std::string(dir) + "/" + m.name + ".png");
        }
    }

    // Still the same dialogue after the cycle: the input goes on.
    ASSERT_TRUE(type_into(s, {"BackSpace", "Return"}));
    EXPECT_TRUE(wait_for_row(s, 2, "Day =?")) << s.last_seen;
    send_close(s);
    EXPECT_EQ(wait_for_exit(s, 5000), 0) << program_stderr(s);
}

}  // namespace
