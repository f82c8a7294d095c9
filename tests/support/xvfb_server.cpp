/*
 * Starts an Xvfb process, learns its display number through a pipe and points DISPLAY at it until
 * the object is destroyed. Window lookup polls the window tree over an Xlib connection of its own,
 * while key input runs xdotool as a child with a private copy of the environment. Both kinds of
 * child are waited for by the same polling helper, which the stop sequence also uses. The calls
 * that take a server fail at once unless running() holds, so the constructor must have got as far
 * as the display number.
 */
#include "tests/support/xvfb_server.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

using clock_type = std::chrono::steady_clock;

// Lies outside both the exit statuses 0 to 255 and the -1 for an abnormal end, so the three
// results cannot be confused.
constexpr int still_running = -2;

// Waits for a child up to timeout_ms: its exit status, -1 after an abnormal
// end, still_running when the time ran out.
int wait_child(pid_t pid, int timeout_ms)
{
    const auto deadline = clock_type::now() + std::chrono::milliseconds(timeout_ms);
    for (;;)
    {
        int status = 0;
        // WNOHANG makes waitpid return 0 while the child runs. The child is looked at before the
        // clock, so even a timeout of 0 checks once.
        const pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        // An interrupted call is simply tried again; another error, such as no such child, can
        // never turn into an exit status.
        if (r < 0 && errno != EINTR)
            return -1;
        if (clock_type::now() >= deadline)
            return still_running;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

void stop_child(pid_t pid)
{
    // SIGTERM comes first because it lets an X server remove its lock file and socket; SIGKILL
    // gives it no chance to. The wait after either signal also reaps the child, so no zombie stays
    // behind.
    kill(pid, SIGTERM);
    if (wait_child(pid, 3000) == still_running)
    {
        kill(pid, SIGKILL);
        wait_child(pid, 3000);
    }
}

// Errors while walking windows that come and go are expected.
int ignore_x_error(Display*, XErrorEvent*)
{
    // Returning at all is the point: Xlib's default handler ends the process on a protocol error.
    // Xlib ignores the value.
    return 0;
}

bool has_name(Display* display, Window window, const std::string& name)
{
    char* found = nullptr;
    if (XFetchName(display, window, &found) == 0 || found == nullptr)
        return false;
    const bool same = name == found;
    // Xlib allocated the name, so it is copied into a comparison result first and then freed here.
    XFree(found);
    return same;
}

Window search_children(Display* display, Window parent, const std::string& name, int depth)
{
    Window root_return = 0;
    Window parent_return = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    // A window that vanished since its parent was listed ends up here and counts as no match.
    if (XQueryTree(display, parent, &root_return, &parent_return, &children, &count) == 0)
        return 0;
    Window hit = 0;
    // All children of this level are compared before any is descended into, so a match nearer the
    // root wins over a deeper one.
    for (unsigned int i = 0; i < count && hit == 0; ++i)
        if (has_name(display, children[i], name))
            hit = children[i];
    // With depth 2 at the root, the call for each child gets depth 1, which checks the
    // grandchildren and goes no further.
    for (unsigned int i = 0; i < count && hit == 0 && depth > 1; ++i)
        hit = search_children(display, children[i], name, depth - 1);
    if (children != nullptr)
        XFree(children);
    return hit;
}

// The result borrows its pointers from environ and from storage, so storage must outlive it and
// neither may change before the spawn.
std::vector<char*> environment_with_display(const std::string& display, std::string& storage)
{
    std::vector<char*> env;
    for (char** e = environ; *e != nullptr; ++e)
        if (std::strncmp(*e, "DISPLAY=", 8) != 0)
            env.push_back(*e);
    storage = "DISPLAY=" + display;
    env.push_back(storage.data());
    env.push_back(nullptr);
    return env;
}

}  // namespace

xvfb_server::xvfb_server(const char* screen_size)
{
    // The value is copied because the setenv below may invalidate the pointer getenv returned.
    if (const char* d = std::getenv("DISPLAY"))
    {
        had_display = true;
        old_display = d;
    }

    int fds[2];
    // On this and the later early returns pid is -1, so running() is false, yet the destructor
    // still restores DISPLAY.
    if (pipe(fds) != 0)
        return;
    // -noreset: otherwise the server forgets its state (held keys, for one)
    // whenever its last client leaves, as short-lived helpers often are.
    // The server writes its display number to this descriptor; only the
    // write end may reach it.
    fcntl(fds[0], F_SETFD, FD_CLOEXEC);
    // The child inherits the write end under the same number, so that number can be passed as
    // text.
    const std::string fd_text = std::to_string(fds[1]);
    std::vector<std::string> args = {"Xvfb", "-displayfd", fd_text, "-screen", "0", screen_size,
                                     "-r", "-noreset", "-nolisten", "tcp"};
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t child = -1;
    const int spawned = posix_spawnp(&child, "Xvfb", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // With the parent's copy closed, a server that dies early gives end of file at the read below
    // instead of a wait for the full 15 seconds.
    close(fds[1]);
    if (spawned != 0)
    {
        close(fds[0]);
        return;
    }
    pid = child;

    std::string number;
    const auto deadline = clock_type::now() + std::chrono::seconds(15);
    while (clock_type::now() < deadline)
    {
        pollfd p{fds[0], POLLIN, 0};
        // Covers both an empty 100 ms slice and an interrupted poll; the loop condition then
        // checks the deadline.
        if (poll(&p, 1, 100) <= 0)
            continue;
        char c = 0;
        const ssize_t n = read(fds[0], &c, 1);
        // The newline ends the number: the bytes "99\n" give "99" and the display name ":99".
        if (n <= 0 || c == '\n')
            break;
        number.push_back(c);
    }
    close(fds[0]);
    if (number.empty())
    {
        stop_child(pid);
        pid = -1;
        return;
    }
    display_name = ":" + number;
    setenv("DISPLAY", display_name.c_str(), 1);
}

xvfb_server::~xvfb_server()
{
    if (pid > 0)
        stop_child(pid);
    if (had_display)
        setenv("DISPLAY", old_display.c_str(), 1);
    else
        unsetenv("DISPLAY");
}

unsigned long find_window_by_name(const xvfb_server& server, const std::string& name, int timeout_ms)
{
    if (!server.running())
        return 0;
    Display* display = XOpenDisplay(server.display_name.c_str());
    if (display == nullptr)
        return 0;
    XSetErrorHandler(ignore_x_error);
    const auto deadline = clock_type::now() + std::chrono::milliseconds(timeout_ms);
    Window hit = 0;
    while (hit == 0)
    {
        hit = search_children(display, DefaultRootWindow(display), name, 2);
        // The tree is searched before the deadline is checked, so a timeout of 0 still looks once.
        if (hit != 0 || clock_type::now() >= deadline)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    XCloseDisplay(display);
    return hit;
}

int run_xdotool(const xvfb_server& server, const std::vector<std::string>& args)
{
    if (!server.running())
        return -1;
    std::vector<std::string> words = {"xdotool"};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    // Owns the DISPLAY text that env points into, so it has to live until the spawn has returned.
    std::string display_entry;
    std::vector<char*> env = environment_with_display(server.display_name, display_entry);

    pid_t child = -1;
    if (posix_spawnp(&child, "xdotool", nullptr, nullptr, argv.data(), env.data()) != 0)
        return -1;
    const int status = wait_child(child, 10000);
    if (status == still_running)
    {
        stop_child(child);
        return -1;
    }
    return status;
}

bool type_keys(const xvfb_server& server, unsigned long window, const std::vector<std::string>& keys)
{
    const std::string id = std::to_string(window);
    // --sync waits for the focus to change; without it the first keys could reach another window.
    // Sending all keys in one later xdotool run keeps their order.
    if (run_xdotool(server, {"windowfocus", "--sync", id}) != 0)
        return false;
    std::vector<std::string> args = {"key"};
    args.insert(args.end(), keys.begin(), keys.end());
    return run_xdotool(server, args) == 0;
}
