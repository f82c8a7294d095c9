// Measures what a person feels of the real program, on a private X server:
// key-to-screen latency, CPU use while waiting for input, start-up time and
// peak resident memory. Not a Google Benchmark: it drives a separate
// process through real windows and keys. Usage:
//   session_probe PROGRAM latency [samples]
//   session_probe PROGRAM idle [seconds]      (waiting at the time prompt)
//   session_probe PROGRAM idle-end [seconds]  (waiting at the end prompt)
//   session_probe PROGRAM startup [runs]
//   session_probe PROGRAM memory
//   session_probe PROGRAM screenshot FILE.png
#include "tests/support/program_session.h"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using clock_type = std::chrono::steady_clock;

double ms_between(clock_type::time_point a, clock_type::time_point b)
{
    return std::chrono::duration<double, std::milli>(b - a).count();
}

double percentile(std::vector<double> v, double p)
{
    std::sort(v.begin(), v.end());
    const size_t i = static_cast<size_t>(p * (v.size() - 1) + 0.5);
    return v[std::min(i, v.size() - 1)];
}

// Polls the screen every millisecond until row reads text; the time it
// was first seen, or nothing after timeout_ms.
bool poll_row(program_session& s, int row, const std::string& text, int timeout_ms, clock_type::time_point& seen)
{
    const auto deadline = clock_type::now() + std::chrono::milliseconds(timeout_ms);
    while (clock_type::now() < deadline)
    {
        if (screen_row(capture_screen(s), row) == text)
        {
            seen = clock_type::now();
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

bool start_at_time_prompt(program_session& s, const std::string& program)
{
    clock_type::time_point t;
    return start_program(s, program) && poll_row(s, 1, "Month =?", 20000, t) && type_into(s, entry_keys("6")) &&
           poll_row(s, 2, "Day =?", 5000, t) && type_into(s, entry_keys("21")) &&
           poll_row(s, 3, "Time = (as **:**, 0 to exit)?", 5000, t);
}

void end_session(program_session& s)
{
    send_close(s);
    const int status = wait_for_exit(s, 5000);
    if (status != 0)
        std::printf("warning: exit status %d\n", status);
}

int latency(const std::string& program, int samples)
{
    program_session s;
    if (!start_at_time_prompt(s, program))
        return 1;
    const std::string prompt = "Time = (as **:**, 0 to exit)? ";
    run_xdotool(s.server, {"windowfocus", "--sync", std::to_string(s.window)});
    // Key-to-screen: the time field takes any character, so each sample is
    // one more character at the end of the row (30 + 50 columns fit).
    std::vector<double> key_to_screen, xdotool_cost;
    std::string typed;
    for (int i = 0; i < samples; ++i)
    {
        const char c = static_cast<char>('a' + i % 26);
        typed.push_back(c);
        const auto pressed = clock_type::now();
        run_xdotool(s.server, {"key", "--delay", "0", std::string(1, c)});
        const auto returned = clock_type::now();
        clock_type::time_point seen;
        const int row = 3 + static_cast<int>((prompt.size() + typed.size() - 1) / 80);
        std::string expected = (prompt + typed).substr(static_cast<size_t>(row - 3) * 80);
        if (!poll_row(s, row, expected, 2000, seen))
        {
            std::printf("sample %d: character never appeared (row reads \"%s\")\n", i,
                        screen_row(capture_screen(s), row).c_str());
            return 1;
        }
        key_to_screen.push_back(ms_between(pressed, seen));
        xdotool_cost.push_back(ms_between(pressed, returned));
        // Spread the presses over the display's frame rhythm.
        std::this_thread::sleep_for(std::chrono::milliseconds(37 + (i * 7) % 23));
    }
    std::printf("key-to-screen latency, %d samples: median %.1f ms, 95th percentile %.1f ms, max %.1f ms\n",
                samples, percentile(key_to_screen, 0.5), percentile(key_to_screen, 0.95),
                percentile(key_to_screen, 1.0));
    std::printf("  of which the xdotool process itself (spawn to exit): median %.1f ms\n",
                percentile(xdotool_cost, 0.5));
    end_session(s);
    return 0;
}

struct thread_time
{
    std::string name;
    double cpu_ms = 0;
};

// CPU time of every thread, from schedstat (nanoseconds on a CPU).
std::map<int, thread_time> thread_times(int pid)
{
    std::map<int, thread_time> times;
    const std::string dir = "/proc/" + std::to_string(pid) + "/task";
    DIR* d = opendir(dir.c_str());
    if (d == nullptr)
        return times;
    while (dirent* e = readdir(d))
    {
        if (e->d_name[0] == '.')
            continue;
        const int tid = std::atoi(e->d_name);
        std::ifstream comm(dir + "/" + e->d_name + "/comm");
        std::ifstream sched(dir + "/" + e->d_name + "/schedstat");
        thread_time t;
        std::getline(comm, t.name);
        double ns = 0;
        sched >> ns;
        t.cpu_ms = ns / 1e6;
        times[tid] = t;
    }
    closedir(d);
    return times;
}

double process_cpu_ms(int pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    std::getline(stat, text);
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string f;
    long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && fields >> f; ++i)
    {
        if (i == 14)
            utime = std::atol(f.c_str());
        if (i == 15)
            stime = std::atol(f.c_str());
    }
    return (utime + stime) * 1000.0 / sysconf(_SC_CLK_TCK);
}

int idle(const std::string& program, int seconds, bool at_end_prompt)
{
    program_session s;
    if (!start_at_time_prompt(s, program))
        return 1;
    clock_type::time_point t;
    if (at_end_prompt && !(type_into(s, entry_keys("0")) && poll_row(s, 25, "Press any key to continue", 5000, t)))
        return 1;
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const double before = process_cpu_ms(s.pid);
    const auto threads_before = thread_times(s.pid);
    const auto t0 = clock_type::now();
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    const double after = process_cpu_ms(s.pid);
    const auto threads_after = thread_times(s.pid);
    const double wall = ms_between(t0, clock_type::now());
    std::printf("idle at the %s prompt for %.1f s: %.0f ms CPU (/proc/PID/stat), %.2f%% of one core\n",
                at_end_prompt ? "end" : "time", wall / 1000, after - before, 100.0 * (after - before) / wall);
    // Thread ids rise in creation order: the first thread, then the three
    // workers in the order start-up starts them; the GL driver's come later.
    const char* roles[] = {"window", "main routine", "event timer", "display"};
    size_t index = 0;
    for (const auto& [tid, t] : threads_after)
    {
        const auto b = threads_before.find(tid);
        const double used = t.cpu_ms - (b != threads_before.end() ? b->second.cpu_ms : 0);
        const std::string role = index < 4 ? roles[index] : t.name;
        ++index;
        std::printf("  thread %-16s %7.1f ms  %.2f%%\n", role.c_str(), used, 100.0 * used / wall);
    }
    end_session(s);
    return 0;
}

int startup(const std::string& program, int runs)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i)
    {
        program_session s;
        clock_type::time_point seen;
        if (!start_program(s, program) || !poll_row(s, 1, "Month =?", 20000, seen))
            return 1;
        times.push_back(ms_between(s.started, seen));
        std::printf("  run %d: %.0f ms\n", i + 1, times.back());
        end_session(s);
    }
    std::printf("start-up, exec to the first prompt in a capture, %d runs: median %.0f ms (min %.0f, max %.0f)\n",
                runs, percentile(times, 0.5), percentile(times, 0.0), percentile(times, 1.0));
    return 0;
}

long status_kb(int pid, const std::string& key)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(key + ":", 0) == 0)
            return std::atol(line.c_str() + key.size() + 1);
    return -1;
}

int memory(const std::string& program)
{
    program_session s;
    if (!start_at_time_prompt(s, program))
        return 1;
    // The worked example and ten more entries, with a trip through the
    // full-screen modes, before the peak is read.
    for (int i = 0; i < 11; ++i)
    {
        type_into(s, entry_keys(i == 0 ? "12:00" : std::to_string(6 + i) + ":30"));
        type_into(s, entry_keys(std::to_string(800 - 50 * i)));
    }
    for (int i = 0; i < 5; ++i)
    {
        type_into(s, {"alt+Return"});
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    std::printf("peak resident memory (VmHWM) %ld kB, now (VmRSS) %ld kB, threads %zu\n", status_kb(s.pid, "VmHWM"),
                status_kb(s.pid, "VmRSS"), thread_times(s.pid).size());
    end_session(s);
    return 0;
}

// A short real session for the README: the worked example and a few more
// entries, captured from the window.
int screenshot(const std::string& program, const std::string& path)
{
    program_session s;
    if (!start_at_time_prompt(s, program))
        return 1;
    const char* entries[][2] = {{"12:00", "800"}, {"9:30", "560"}, {"15:15", "420"}, {"17:45", "95"}};
    for (const auto& e : entries)
    {
        type_into(s, entry_keys(e[0]));
        type_into(s, entry_keys(e[1]));
    }
    type_text(s, "18:3");
    clock_type::time_point t;
    if (!poll_row(s, 15, "Time = (as **:**, 0 to exit)? 18:3", 5000, t))
        return 1;
    // Wait for the cursor's visible phase so the picture shows it.
    for (int i = 0; i < 100; ++i)
    {
        const window_capture c = capture_screen(s);
        if (c.at(34 * 8 + 3, 14 * 16 + 14) != 0)
        {
            write_png(c, path);
            std::printf("wrote %s\n", path.c_str());
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    end_session(s);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
    {
        std::fprintf(stderr, "usage: %s PROGRAM latency|idle|idle-end|startup|memory|screenshot [count]\n", argv[0]);
        return 2;
    }
    const std::string program = argv[1];
    const std::string what = argv[2];
    const int count = argc > 3 ? std::atoi(argv[3]) : 0;
    if (what == "latency")
        return latency(program, count > 0 ? count : 50);
    if (what == "idle")
        return idle(program, count > 0 ? count : 10, false);
    if (what == "idle-end")
        return idle(program, count > 0 ? count : 10, true);
    if (what == "startup")
        return startup(program, count > 0 ? count : 5);
    if (what == "memory")
        return memory(program);
    if (what == "screenshot" && argc > 3)
        return screenshot(program, argv[3]);
    std::fprintf(stderr, "unknown measurement: %s\n", what.c_str());
    return 2;
}
