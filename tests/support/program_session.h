#pragma once
// One run of the real program on a private X server, driven as a person
// would: keys typed into its window, the screen read back from the window's
// pixels, message boxes found by caption and answered from the keyboard,
// the window closed the way a window manager closes it.
#include "tests/support/window_capture.h"
#include "tests/support/xvfb_server.h"

#include <chrono>
#include <string>
#include <vector>

constexpr int session_still_running = -2;

struct program_session
{
    xvfb_server server;
    Display* display = nullptr;  // the session's own connection, for reading pixels
    int pid = -1;
    unsigned long window = 0;
    std::chrono::steady_clock::time_point started;
    std::string stderr_path;  // what the program wrote to its standard error
    std::string last_seen;    // the last screen text a wait read

    program_session() = default;
    ~program_session();
    program_session(const program_session&) = delete;
    program_session& operator=(const program_session&) = delete;
};

// Starts the program against the session's server with fork and exec (extra
// environment entries "NAME=value" added), waits for its "Untitled" window
// and moves it to (0,0): without a window manager it would sit where its
// pixels cannot be read. False when any step fails. The session may start
// the program again; a run still going from before is killed first.
bool start_program(program_session& s, const std::string& path, const std::vector<std::string>& extra_env = {});
// Kills the program if it still runs and reaps it.
void stop_program(program_session& s);

// Moves the window to (0,0) and waits until the server has it there.
bool move_to_corner(program_session& s);
// Polls until the window is mapped and viewable, as keys and focus need.
bool wait_viewable(program_session& s, int timeout_ms = 5000);

// Types xdotool key names ("6", "Return", "shift", "ctrl+Pause") into the
// program's window.
bool type_into(program_session& s, const std::vector<std::string>& keys);
// Sends the keys in one burst, with no delay between them, for checks that
// need several keys to arrive before the program's next poll.
bool type_burst(program_session& s, const std::vector<std::string>& keys);
// Types each character of a plain text (digits, letters, ':', '.', '-',
// '"', ',', '&', ' ' and tab).
bool type_text(program_session& s, const std::string& text);

window_capture capture_screen(program_session& s);  // the 640 by 400 client area
std::vector<std::string> screen_rows(program_session& s);  // 25 rows, trailing blanks removed

// Polls the screen until row (1-based) reads exactly text; last_seen keeps
// the final reading.
bool wait_for_row(program_session& s, int row, const std::string& text, int timeout_ms = 5000);
// Polls until the whole screen (25 rows, trailing blanks removed) reads so.
bool wait_for_screen(program_session& s, const std::vector<std::string>& rows, int timeout_ms = 5000);

// Exit status; -1 after a signal; session_still_running when the time ran out.
int wait_for_exit(program_session& s, int timeout_ms);
// What the program has written to its standard error so far.
std::string program_stderr(const program_session& s);

// A top-level window captioned so; 0 when none appears in time.
unsigned long find_box(program_session& s, const std::string& caption, int timeout_ms = 5000);
// Answers the box with a key (Return, Escape, y, n).
bool answer_box(program_session& s, unsigned long box, const std::string& key);

// Sends WM_DELETE_WINDOW as a window manager does for its close button.
void send_close(program_session& s);
// The same for any window, over the given connection.
void send_delete_window(Display* display, unsigned long window);

// The keys that type text at a prompt, followed by Return.
std::vector<std::string> entry_keys(const std::string& text);
