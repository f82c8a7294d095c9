// Real message boxes on a private X server, answered from the keyboard and
// the mouse as a person would.
#include "platform/message_box.h"
#include "tests/support/program_session.h"
#include "tests/support/xvfb_server.h"

// Before Xlib, whose None macro clashes with a name inside the test library.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <future>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Three lines, the middle one the longest at 22 characters, so a layout that measured just the
// first or the last line would come out too narrow.
const char* const error_text = "Line:28\nSubscript out of range\nContinue?";

// The box blocks the thread that shows it, so it is shown from a worker of
// the test. The worker is detached: a box that never answers must fail the
// test, not hang it in a join.
std::future<box_answer> show_on_worker(const std::string& text, const std::string& caption, box_buttons buttons,
                                       bool stay_on_top)
{
    std::promise<box_answer> promise;
    // The future has to be taken before the promise moves into the thread, since a moved-from
    // promise no longer has a state to share.
    std::future<box_answer> answer = promise.get_future();
    // Text and caption are captured by copy because the detached thread may outlive the caller's
    // strings; the copies keep both c_str pointers valid until message_box returns. A promise can
    // only be moved, and set_value changes it, hence mutable.
    std::thread([promise = std::move(promise), text, caption, buttons, stay_on_top]() mutable {
        promise.set_value(message_box(text.c_str(), caption.c_str(), buttons, stay_on_top));
    }).detach();
    return answer;
}

box_answer answer_within(std::future<box_answer>& answer, std::chrono::milliseconds limit = 10s)
{
    // A box still open at the limit is reported as no_answer, so a comparison with yes, no or ok
    // fails. The future stays usable after a timeout, but get empties it, so an answer can be
    // collected once.
    if (answer.wait_for(limit) != std::future_status::ready)
        return box_answer::no_answer;
    return answer.get();
}

// Atoms listed in a window property, read on a connection of the test.
std::vector<std::string> atom_list(Display* d, Window w, const char* property)
{
    std::vector<std::string> names;
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    // Asks for at most 64 units of 32 bits, that is 64 atoms. A property that is not set still
    // returns Success but with null data, so the list comes back empty and contains then says
    // false.
    if (XGetWindowProperty(d, w, XInternAtom(d, property, False), 0, 64, False, XA_ATOM, &type, &format, &count,
                           &after, &data) == Success &&
        data != nullptr)
    {
        // Xlib hands back items of format 32 as an array of long, whatever the size of long, and
        // Atom is an unsigned long, so the index steps through whole atoms.
        const Atom* atoms = reinterpret_cast<const Atom*>(data);
        for (unsigned long i = 0; i < count; ++i)
        {
            char* name = XGetAtomName(d, atoms[i]);
            names.emplace_back(name != nullptr ? name : "");
            if (name != nullptr)
                XFree(name);
        }
    }
    if (data != nullptr)
        XFree(data);
    return names;
}

bool contains(const std::vector<std::string>& names, const std::string& name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

struct key_case
{
    box_buttons buttons;
    const char* key;
    box_answer expected;
};

class box_keys : public testing::TestWithParam<key_case> {};

TEST_P(box_keys, key_answers_the_box)
{
    const key_case c = GetParam();
    xvfb_server server;
    ASSERT_TRUE(server.running());
    const std::string caption = c.buttons == box_buttons::yes_no ? "Unhandled Error #9" : "Alert";
    auto answer = show_on_worker(error_text, caption, c.buttons, c.buttons == box_buttons::yes_no);

    const unsigned long window = find_window_by_name(server, caption);
    ASSERT_NE(window, 0u) << "no window titled " << caption;
    EXPECT_EQ(answer.wait_for(200ms), std::future_status::timeout) << "answered before any key";
    ASSERT_TRUE(type_keys(server, window, {c.key}));
    EXPECT_EQ(answer_within(answer), c.expected);
    EXPECT_EQ(find_window_by_name(server, caption, 0), 0u) << "the box should be gone";
}

// The same key can mean different things: Escape is no where there is a choice and ok where there
// is none, and n answers an ok box with ok. The letter y is tried in both cases.
INSTANTIATE_TEST_SUITE_P(
    keys, box_keys,
    testing::Values(key_case{box_buttons::yes_no, "Return", box_answer::yes},
                    key_case{box_buttons::yes_no, "y", box_answer::yes},
                    key_case{box_buttons::yes_no, "Y", box_answer::yes},
                    key_case{box_buttons::yes_no, "n", box_answer::no},
                    key_case{box_buttons::yes_no, "Escape", box_answer::no},
                    key_case{box_buttons::ok, "Return", box_answer::ok},
                    key_case{box_buttons::ok, "Escape", box_answer::ok},
                    key_case{box_buttons::ok, "n", box_answer::ok}),
    [](const testing::TestParamInfo<key_case>& info) {
        // Return, Escape and n occur with both kinds of box and test names must be unique, so the
        // prefix tells them apart: ok_Return and yes_no_Return.
        return std::string(info.param.buttons == box_buttons::ok ? "ok_" : "yes_no_") + info.param.key;
    });

TEST(message_box, other_keys_do_not_answer)
{
    xvfb_server server;
    ASSERT_TRUE(server.running());
    auto answer = show_on_worker(error_text, "Unhandled Error #9", box_buttons::yes_no, true);
    const unsigned long window = find_window_by_name(server, "Unhandled Error #9");
    ASSERT_NE(window, 0u);
    // Space and Tab work buttons in many toolkits; here they must do nothing. The n sent
    // afterwards proves that the box was still listening and that the ignored keys did not change
    // its answer.
    ASSERT_TRUE(type_keys(server, window, {"a", "space", "Tab", "1"}));
    EXPECT_EQ(answer.wait_for(300ms), std::future_status::timeout);
    ASSERT_TRUE(type_keys(server, window, {"n"}));
    EXPECT_EQ(answer_within(answer), box_answer::no);
}

// The layout the box uses, from the same font measures it takes.
box_layout expected_layout(Display* d, const char* text, box_buttons buttons)
{
    XFontStruct* font = XLoadQueryFont(d, "fixed");
    EXPECT_NE(font, nullptr);
    int widest = 0;
    int lines = 0;
    std::string_view rest(text);
    for (;;)
    {
        // Without a newline cut is npos, and substr then takes the whole rest, so the last line is
        // measured and counted before the loop ends. error_text is cut into 7, 22 and 9
        // characters: three lines. A text with no newline counts as one.
        const size_t cut = rest.find('\n');
        const std::string_view line = rest.substr(0, cut);
        widest = std::max(widest, XTextWidth(font, line.data(), static_cast<int>(line.size())));
        ++lines;
        if (cut == std::string_view::npos)
            break;
        rest.remove_prefix(cut + 1);
    }
    const box_layout layout =
        lay_out_message_box(widest, lines, font->ascent + font->descent, font->max_bounds.width, buttons);
    XFreeFont(d, font);
    return layout;
}

struct click_case
{
    box_buttons buttons;
    // Index into the layout's buttons: 0 is yes or the single ok, 1 is no, which is used only with
    // yes_no.
    int button;
    box_answer expected;
};

class box_clicks : public testing::TestWithParam<click_case> {};

TEST_P(box_clicks, button_answers_on_release_inside_it)
{
    const click_case c = GetParam();
    xvfb_server server;
    ASSERT_TRUE(server.running());
    Display* d = XOpenDisplay(server.display_name.c_str());
    ASSERT_NE(d, nullptr);
    const box_layout layout = expected_layout(d, error_text, c.buttons);

    auto answer = show_on_worker(error_text, "Clicked", c.buttons, false);
    const unsigned long window = find_window_by_name(server, "Clicked");
    ASSERT_NE(window, 0u);

    // Sized to fit its text.
    Window root = 0;
    int x = 0, y = 0;
    unsigned int width = 0, height = 0, border = 0, depth = 0;
    ASSERT_TRUE(XGetGeometry(d, window, &root, &x, &y, &width, &height, &border, &depth));
    EXPECT_EQ(static_cast<int>(width), layout.width);
    EXPECT_EQ(static_cast<int>(height), layout.height);
    XCloseDisplay(d);

    const box_rect& b = layout.buttons[c.button];
    const std::string id = std::to_string(window);
    // Half the size added to the corner gives the middle: a button at x 20 and 60 wide is clicked
    // at x 50. The numbers are relative to the window, as --window makes mousemove take them.
    const std::string bx = std::to_string(b.x + b.width / 2);
    const std::string by = std::to_string(b.y + b.height / 2);
    // Pressed inside, released outside: no answer.
    ASSERT_EQ(run_xdotool(server, {"mousemove", "--window", id, bx, by, "mousedown", "1"}), 0);
    // The point 2,2 is in the window's top left corner, away from the buttons; the release there
    // has to cancel the press and leave the box open.
    ASSERT_EQ(run_xdotool(server, {"mousemove", "--window", id, "2", "2", "mouseup", "1"}), 0);
    EXPECT_EQ(answer.wait_for(300ms), std::future_status::timeout);
    // A full click inside answers.
    ASSERT_EQ(run_xdotool(server, {"mousemove", "--window", id, bx, by, "click", "1"}), 0);
    EXPECT_EQ(answer_within(answer), c.expected);
}

INSTANTIATE_TEST_SUITE_P(buttons, box_clicks,
                         testing::Values(click_case{box_buttons::yes_no, 0, box_answer::yes},
                                         click_case{box_buttons::yes_no, 1, box_answer::no},
                                         click_case{box_buttons::ok, 0, box_answer::ok}));

struct close_case
{
    box_buttons buttons;
    // Closing stands for refusing where that is possible, so yes_no gives no; an ok box has only
    // ok to give.
    box_answer expected;
};

class box_close : public testing::TestWithParam<close_case> {};

TEST_P(box_close, close_button_answers)
{
    const close_case c = GetParam();
    xvfb_server server;
    ASSERT_TRUE(server.running());
    auto answer = show_on_worker("Closing", "Close me", c.buttons, true);
    const unsigned long window = find_window_by_name(server, "Close me");
    ASSERT_NE(window, 0u);

    Display* d = XOpenDisplay(server.display_name.c_str());
    ASSERT_NE(d, nullptr);
    // Without this entry a window manager asked to close the box would have no message to send and
    // could only cut the program's connection.
    EXPECT_TRUE(contains(atom_list(d, window, "WM_PROTOCOLS"), "WM_DELETE_WINDOW"));
    send_delete_window(d, window);
    XCloseDisplay(d);
    EXPECT_EQ(answer_within(answer), c.expected);
}

INSTANTIATE_TEST_SUITE_P(buttons, box_close,
                         testing::Values(close_case{box_buttons::yes_no, box_answer::no},
                                         close_case{box_buttons::ok, box_answer::ok}));

TEST(message_box, caption_and_stacking_hints)
{
    xvfb_server server;
    ASSERT_TRUE(server.running());
    auto on_top = show_on_worker(error_text, "Unhandled Error #9", box_buttons::yes_no, true);
    auto plain = show_on_worker("Plain", "Alert", box_buttons::ok, false);
    const unsigned long top_window = find_window_by_name(server, "Unhandled Error #9");
    const unsigned long plain_window = find_window_by_name(server, "Alert");
    ASSERT_NE(top_window, 0u);
    ASSERT_NE(plain_window, 0u);

    Display* d = XOpenDisplay(server.display_name.c_str());
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(contains(atom_list(d, top_window, "_NET_WM_STATE"), "_NET_WM_STATE_ABOVE"));
    EXPECT_FALSE(contains(atom_list(d, plain_window, "_NET_WM_STATE"), "_NET_WM_STATE_ABOVE"));
    for (unsigned long w : {top_window, plain_window})
        EXPECT_TRUE(contains(atom_list(d, w, "_NET_WM_WINDOW_TYPE"), "_NET_WM_WINDOW_TYPE_DIALOG"));

    // The modern caption property carries the same text.
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // The limit of 64 units is 256 bytes here, ample for the 18 of the caption. With a type other
    // than UTF8_STRING the call would still succeed but count would be 0, and the comparison below
    // would fail.
    ASSERT_EQ(XGetWindowProperty(d, top_window, XInternAtom(d, "_NET_WM_NAME", False), 0, 64, False,
                                 XInternAtom(d, "UTF8_STRING", False), &type, &format, &count, &after, &data),
              Success);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data), count), "Unhandled Error #9");
    XFree(data);
    XCloseDisplay(d);

    // Two boxes on two threads are answered independently.
    ASSERT_TRUE(type_keys(server, plain_window, {"Return"}));
    EXPECT_EQ(answer_within(plain), box_answer::ok);
    EXPECT_EQ(on_top.wait_for(200ms), std::future_status::timeout);
    ASSERT_TRUE(type_keys(server, top_window, {"y"}));
    EXPECT_EQ(answer_within(on_top), box_answer::yes);
}

TEST(message_box, takes_the_focus_and_gives_it_back)
{
    xvfb_server server;
    ASSERT_TRUE(server.running());
    Display* d = XOpenDisplay(server.display_name.c_str());
    ASSERT_NE(d, nullptr);
    // A window of the test's own stands for the program's window.
    const Window own = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 200, 100, 0, 0, 0);
    XStoreName(d, own, "Untitled");
    XMapWindow(d, own);
    XSync(d, False);
    ASSERT_NE(find_window_by_name(server, "Untitled"), 0u);
    for (int i = 0; i < 50; ++i)  // mapping is asynchronous; retry until the server agrees
    {
        XSetInputFocus(d, own, RevertToParent, CurrentTime);
        XSync(d, False);
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(d, &focus, &revert);
        if (focus == own)
            break;
        std::this_thread::sleep_for(10ms);
    }

    auto answer = show_on_worker(error_text, "Focus", box_buttons::yes_no, true);
    const unsigned long box = find_window_by_name(server, "Focus");
    ASSERT_NE(box, 0u);
    Window focus = 0;
    int revert = 0;
    // Polls for about two seconds, 200 tries 10 ms apart, because the box thread may take the
    // focus only after its window can be found by name.
    for (int i = 0; i < 200; ++i)
    {
        XGetInputFocus(d, &focus, &revert);
        if (focus == box)
            break;
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_EQ(focus, box) << "the box should take the keyboard";

    // Plain XTEST keys, no focusing by the test: the box already has them.
    ASSERT_EQ(run_xdotool(server, {"key", "Return"}), 0);
    EXPECT_EQ(answer_within(answer), box_answer::yes);
    // Read once and without polling, so the box must have returned the focus by the time
    // message_box returns.
    XGetInputFocus(d, &focus, &revert);
    EXPECT_EQ(focus, own) << "the keyboard should go back";
    XCloseDisplay(d);
}

class box_without_display : public testing::TestWithParam<const char*> {};

TEST_P(box_without_display, gives_no_answer)
{
    // A null parameter means that DISPLAY is removed from the environment, which setenv cannot
    // express; the others are set as they stand.
    const char* display = GetParam();
    if (display == nullptr)
        unsetenv("DISPLAY");
    else
        setenv("DISPLAY", display, 1);
    // Called on the test's own thread, since without a display there is no person to wait for.
    // Both kinds must report no_answer and not fall back to a button.
    EXPECT_EQ(message_box(error_text, "Unhandled Error #9", box_buttons::yes_no, true), box_answer::no_answer);
    EXPECT_EQ(message_box("x", "Alert", box_buttons::ok, false), box_answer::no_answer);
}

INSTANTIATE_TEST_SUITE_P(displays, box_without_display,
                         testing::Values(nullptr, "", ":4999", "no-such-host.invalid:0", "garbage"));

}  // namespace
