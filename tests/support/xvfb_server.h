#pragma once
// A private X server for tests that need real windows. It picks a free
// display number itself, has key repeat off and listens on no TCP port.
// While it lives, DISPLAY names it; the destructor stops it and puts the
// old DISPLAY back.
#include <string>
#include <vector>

struct xvfb_server
{
    explicit xvfb_server(const char* screen_size = "1024x768x24");
    ~xvfb_server();
    xvfb_server(const xvfb_server&) = delete;
    xvfb_server& operator=(const xvfb_server&) = delete;

    bool running() const { return pid > 0 && !display_name.empty(); }

    int pid = -1;
    std::string display_name;  // ":N"
    std::string old_display;
    bool had_display = false;
};

// The first top-level window (a child or grandchild of the root, so that
// frames of a window manager do not hide it) whose WM_NAME is exactly name;
// 0 when none appears within timeout_ms.
unsigned long find_window_by_name(const xvfb_server& server, const std::string& name, int timeout_ms = 10000);

// Runs xdotool with these arguments against the server's display; its exit
// status, or -1 when it could not be started or took longer than 10 s.
int run_xdotool(const xvfb_server& server, const std::vector<std::string>& args);

// Gives the window the keyboard focus and types keys (xdotool key names such
// as "Return", "Escape", "y") through the test extension, which every client
// believes, unlike events sent to a window directly.
bool type_keys(const xvfb_server& server, unsigned long window, const std::vector<std::string>& keys);
