/*
 * Runs a program in a child process against a private X server. Keys and window moves go through
 * the server helpers, while the session's own Xlib connection reads pixels and geometry and sends
 * the close request. start_program comes first, since it fills in display, pid and window for the
 * rest. The wait functions share one pattern: check, give up when the deadline has passed, sleep
 * briefly, check again. A pid of -1 means there is no child left to kill or reap.
 */
#include "tests/support/program_session.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace {

using clock_type = std::chrono::steady_clock;

// Xlib's default handler ends the process on a protocol error; with this one, a call on a window
// that has just closed merely reports failure.
int ignore_x_error(Display*, XErrorEvent*)
{
    return 0;
}

bool past(clock_type::time_point deadline)
{
    return clock_type::now() >= deadline;
}

clock_type::time_point after_ms(int ms)
{
    return clock_type::now() + std::chrono::milliseconds(ms);
}

// Punctuation, space and tab need their X keysym names; letters and digits are their own names.
std::string key_name(char c)
{
    switch (c)
    {
    case ':': return "colon";
    case '.': return "period";
    case '-': return "minus";
    case '+': return "plus";
    case ',': return "comma";
    case '"': return "quotedbl";
    case '&': return "ampersand";
    case ' ': return "space";
    case '\t': return "Tab";
    default: return std::string(1, c);
    }
}

}  // namespace

program_session::~program_session()
{
    // The child goes first, while its server still exists: the server member is destroyed only
    // after this body.
    stop_program(*this);
    if (display != nullptr)
        XCloseDisplay(display);
    if (!stderr_path.empty())
        unlink(stderr_path.c_str());
}

void stop_program(program_session& s)
{
    // The guard matters: kill with a pid of -1 would signal every process the user may signal.
    // SIGKILL cannot be caught, so the blocking waitpid does not depend on the program's
    // cooperation.
    if (s.pid > 0)
    {
        kill(s.pid, SIGKILL);
        waitpid(s.pid, nullptr, 0);
        s.pid = -1;
    }
}

bool start_program(program_session& s, const std::string& path, const std::vector<std::string>& extra_env)
{
    stop_program(s);
    if (!s.server.running())
        return false;
    // The connection and the stderr file are made on the first start and reused by later ones.
    if (s.display == nullptr)
    {
        s.display = XOpenDisplay(s.server.display_name.c_str());
        if (s.display == nullptr)
            return false;
        XSetErrorHandler(ignore_x_error);
    }
    if (s.stderr_path.empty())
    {
        char name[] = "/tmp/irr-session-XXXXXX";
        const int fd = mkstemp(name);
        if (fd < 0)
            return false;
        close(fd);
        s.stderr_path = name;
    }

    // Everything the child needs is prepared before fork: only
    // async-signal-safe calls may follow it.
    std::vector<std::string> env_text;
    // The inherited DISPLAY is dropped so that it cannot compete with the entry added below for
    // the private server.
    for (char** e = environ; *e != nullptr; ++e)
        if (std::strncmp(*e, "DISPLAY=", 8) != 0)
            env_text.emplace_back(*e);
    env_text.push_back("DISPLAY=" + s.server.display_name);
    env_text.insert(env_text.end(), extra_env.begin(), extra_env.end());
    std::vector<char*> envp;
    // These pointers aim into env_text, which must not grow or change from here until execve.
    for (std::string& e : env_text)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string program = path;
    char* argv[] = {program.data(), nullptr};
    // O_TRUNC clears what an earlier run wrote. O_CLOEXEC closes these descriptors at exec, while
    // the copies dup2 makes on 1 and 2 stay open.
    const int err = open(s.stderr_path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    const int out = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (err < 0 || out < 0)
        return false;

    s.started = clock_type::now();
    const pid_t child = fork();
    if (child == 0)
    {
        dup2(out, 1);
        dup2(err, 2);
        execve(argv[0], argv, envp.data());
        // Reached only when execve fails. _exit skips the exit handlers and stdio buffers copied
        // from the test process.
        _exit(127);
    }
    close(err);
    close(out);
    if (child < 0)
        return false;
    // Stored before the window wait, so a run that never shows its window can still be killed by
    // stop_program.
    s.pid = child;

    s.window = find_window_by_name(s.server, "Untitled", 20000);
    if (s.window == 0)
        return false;
    return move_to_corner(s);
}

bool move_to_corner(program_session& s)
{
    run_xdotool(s.server, {"windowmove", "--sync", std::to_string(s.window), "0", "0"});
    // windowmove --sync can return before the server has the new place when
    // no window manager answers; wait for it.
    const auto deadline = after_ms(3000);
    window_geometry g;
    while (!past(deadline))
    {
        if (read_window_geometry(s.display, s.window, g) && g.x == 0 && g.y == 0)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

bool wait_viewable(program_session& s, int timeout_ms)
{
    const auto deadline = after_ms(timeout_ms);
    for (;;)
    {
        XWindowAttributes a;
        if (s.display != nullptr && XGetWindowAttributes(s.display, s.window, &a) && a.map_state == IsViewable)
            return true;
        if (past(deadline))
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

bool type_into(program_session& s, const std::vector<std::string>& keys)
{
    return type_keys(s.server, s.window, keys);
}

bool type_burst(program_session& s, const std::vector<std::string>& keys)
{
    // Focus is set once up front so that a single xdotool command can carry all the keys.
    if (run_xdotool(s.server, {"windowfocus", "--sync", std::to_string(s.window)}) != 0)
        return false;
    std::vector<std::string> args = {"key", "--delay", "0"};
    args.insert(args.end(), keys.begin(), keys.end());
    return run_xdotool(s.server, args) == 0;
}

bool type_text(program_session& s, const std::string& text)
{
    std::vector<std::string> keys;
    for (char c : text)
        keys.push_back(key_name(c));
    return type_into(s, keys);
}

std::vector<std::string> entry_keys(const std::string& text)
{
    std::vector<std::string> keys;
    for (char c : text)
        keys.push_back(key_name(c));
    keys.push_back("Return");
    return keys;
}

window_capture capture_screen(program_session& s)
{
    return capture_window(s.display, s.window, 640, 400);
}

std::vector<std::string> screen_rows(program_session& s)
{
    const window_capture c = capture_screen(s);
    std::vector<std::string> rows;
    for (int row = 1; row <= 25; ++row)
        rows.push_back(screen_row(c, row));
    return rows;
}

bool wait_for_row(program_session& s, int row, const std::string& text, int timeout_ms)
{
    const auto deadline = after_ms(timeout_ms);
    for (;;)
    {
        s.last_seen = screen_row(capture_screen(s), row);
        if (s.last_seen == text)
            return true;
        if (past(deadline))
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(15));
    }
}

bool wait_for_screen(program_session& s, const std::vector<std::string>& rows, int timeout_ms)
{
    std::vector<std::string> wanted = rows;
    // Rows left out are expected blank: three given rows are followed by 22 empty ones. Rows past
    // the 25th are dropped.
    wanted.resize(25);
    const auto deadline = after_ms(timeout_ms);
    for (;;)
    {
        const std::vector<std::string> seen = screen_rows(s);
        s.last_seen.clear();
        for (size_t i = 0; i < seen.size(); ++i)
            s.last_seen += std::to_string(i + 1) + ": " + seen[i] + "\n";
        if (seen == wanted)
            return true;
        if (past(deadline))
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(15));
    }
}

int wait_for_exit(program_session& s, int timeout_ms)
{
    if (s.pid <= 0)
        return -1;
    const auto deadline = after_ms(timeout_ms);
    for (;;)
    {
        int status = 0;
        const pid_t r = waitpid(s.pid, &status, WNOHANG);
        if (r == s.pid)
        {
            s.pid = -1;
            // An exit with status 3 gives 3. With pid cleared, a later call returns -1 and
            // stop_program cannot signal a process that has since been given the same pid.
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        // A waitpid result of 0 means the child still runs and falls through to the deadline
        // check; EINTR is retried the same way.
        if (r < 0 && errno != EINTR)
            return -1;
        if (past(deadline))
            return session_still_running;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

unsigned long find_box(program_session& s, const std::string& caption, int timeout_ms)
{
    return find_window_by_name(s.server, caption, timeout_ms);
}

bool answer_box(program_session& s, unsigned long box, const std::string& key)
{
    return type_keys(s.server, box, {key});
}

void send_close(program_session& s)
{
    send_delete_window(s.display, s.window);
}

void send_delete_window(Display* display, unsigned long window)
{
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = window;
    e.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    // Format 32 makes the event carry its data as longs, the form in which the protocol atom and
    // the time are passed.
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the event goes to the client that created the window.
    XSendEvent(display, window, False, NoEventMask, &e);
    // No reply is awaited here, so without a flush the event could sit in Xlib's output buffer.
    XFlush(display);
}

std::string program_stderr(const program_session& s)
{
    std::ifstream in(s.stderr_path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}
