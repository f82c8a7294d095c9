// The calculator as a whole in a real window on a private X server: the
// window, the first prompt read back from the window's pixels, a worked
// entry with its result line, and every way of ending the program.
#include "tests/support/cell_decoder.h"
#include "tests/support/xvfb_server.h"

// Before Xlib, whose None macro clashes with a name inside the test library.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using clock_type = std::chrono::steady_clock;
constexpr int still_running = -2;

int ignore_x_error(Display*, XErrorEvent*) { return 0; }

// The program under test, started against the server's display (the
// server has put its name into DISPLAY).
struct program_run {
  pid_t pid = -1;

  program_run() {
    char path[] = IRR_PROGRAM_PATH;
    char* argv[] = {path, nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    if (posix_spawn(&pid, path, &actions, nullptr, argv, environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~program_run() {
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  }
  // Exit status; -1 after a signal; still_running when the time ran out.
  int wait_exit(int timeout_ms) {
    const auto deadline = clock_type::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
      int status = 0;
      const pid_t r = waitpid(pid, &status, WNOHANG);
      if (r == pid) {
        pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      if (clock_type::now() >= deadline) return still_running;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
};

// A connection of the test that reads the window's pixels.
struct screen_reader {
  Display* display = nullptr;
  explicit screen_reader(const xvfb_server& server) {
    display = XOpenDisplay(server.display_name.c_str());
    XSetErrorHandler(ignore_x_error);
  }
  ~screen_reader() {
    if (display) XCloseDisplay(display);
  }

  // Keys and focus need a mapped window; the name appears a little earlier.
  bool wait_viewable(unsigned long window, int timeout_ms = 5000) {
    const auto deadline = clock_type::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
      XWindowAttributes a;
      if (XGetWindowAttributes(display, window, &a) && a.map_state == IsViewable) return true;
      if (clock_type::now() >= deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }

  bool size(unsigned long window, int& width, int& height) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(display, window, &a)) return false;
    width = a.width;
    height = a.height;
    return true;
  }

  // The 640 by 400 client area, 0x00RRGGBB per pixel; empty on failure.
  std::vector<uint32_t> capture(unsigned long window) {
    std::vector<uint32_t> pixels;
    XImage* image = XGetImage(display, window, 0, 0, 640, 400, AllPlanes, ZPixmap);
    if (!image) return pixels;
    pixels.resize(640 * 400);
    for (int y = 0; y < 400; ++y)
      for (int x = 0; x < 640; ++x) pixels[y * 640 + x] = static_cast<uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFFu;
    XDestroyImage(image);
    return pixels;
  }

  // Text of one screen row, trailing blanks removed.
  std::string row_text(unsigned long window, int row) {
    const std::vector<uint32_t> pixels = capture(window);
    if (pixels.empty()) return "";
    std::string text = decode_row(pixels.data(), 640, row, 80, 0u);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.pop_back();
    return text;
  }

  // Polls until the row reads exactly `text`; the last reading otherwise.
  std::string wait_for_row(unsigned long window, int row, const std::string& text, int timeout_ms = 5000) {
    const auto deadline = clock_type::now() + std::chrono::milliseconds(timeout_ms);
    std::string seen;
    while (clock_type::now() < deadline) {
      seen = row_text(window, row);
      if (seen == text) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return seen;
  }

  // What the window manager's close button sends.
  void send_close(unsigned long window) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = window;
    e.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &e);
    XFlush(display);
  }
};

// With no window manager the window starts one pixel off screen, where its
// pixels cannot be read.
void move_to_corner(const xvfb_server& server, unsigned long window) {
  run_xdotool(server, {"windowmove", "--sync", std::to_string(window), "0", "0"});
}

TEST(calculator_window, worked_entry_from_first_prompt_to_exit) {
  xvfb_server server;
  ASSERT_TRUE(server.running());
  program_run program;
  ASSERT_GT(program.pid, 0);

  const unsigned long window = find_window_by_name(server, "Untitled");
  ASSERT_NE(window, 0u) << "no window titled Untitled";
  screen_reader screen(server);
  ASSERT_NE(screen.display, nullptr);
  ASSERT_TRUE(screen.wait_viewable(window));
  int width = 0, height = 0;
  ASSERT_TRUE(screen.size(window, width, height));
  EXPECT_EQ(width, 640);
  EXPECT_EQ(height, 400);
  move_to_corner(server, window);

  EXPECT_EQ(screen.wait_for_row(window, 0, "Month =?"), "Month =?");
  ASSERT_TRUE(type_keys(server, window, {"6", "Return", "2", "1", "Return"}));
  ASSERT_TRUE(type_keys(server, window, {"1", "2", "colon", "0", "0", "Return", "8", "0", "0", "Return"}));
  EXPECT_EQ(screen.wait_for_row(window, 3, "Total radiation = (in W)? 800"), "Total radiation = (in W)? 800");
  EXPECT_EQ(screen.wait_for_row(window, 4, " 76.81172      317.8721      495.1882"),
            " 76.81172      317.8721      495.1882");
  EXPECT_EQ(screen.wait_for_row(window, 5, "Time = (as **:**, 0 to exit)?"), "Time = (as **:**, 0 to exit)?");

  ASSERT_TRUE(type_keys(server, window, {"0", "Return"}));
  EXPECT_EQ(screen.wait_for_row(window, 24, "Press any key to continue"), "Press any key to continue");
  EXPECT_EQ(program.wait_exit(300), still_running) << "ended before the key";
  ASSERT_TRUE(type_keys(server, window, {"x"}));
  EXPECT_EQ(program.wait_exit(3000), 0);
}

// Polls until the window has this size.
bool wait_for_size(screen_reader& screen, unsigned long window, int width, int height) {
  const auto deadline = clock_type::now() + std::chrono::seconds(5);
  int w = 0, h = 0;
  while (clock_type::now() < deadline) {
    if (screen.size(window, w, h) && w == width && h == height) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

TEST(calculator_window, alt_enter_cycles_through_full_screen_and_back) {
  xvfb_server server;  // 1024 by 768
  ASSERT_TRUE(server.running());
  program_run program;
  const unsigned long window = find_window_by_name(server, "Untitled");
  ASSERT_NE(window, 0u);
  screen_reader screen(server);
  ASSERT_TRUE(screen.wait_viewable(window));
  move_to_corner(server, window);
  ASSERT_EQ(screen.wait_for_row(window, 0, "Month =?"), "Month =?");

  // Stretched, stretched smooth, aspect kept, aspect kept smooth: full screen
  // throughout; the fifth press gives the 640 by 400 window back.
  for (int press = 1; press <= 5; ++press) {
    ASSERT_TRUE(type_keys(server, window, {"alt+Return"}));
    if (press < 5) {
      EXPECT_TRUE(wait_for_size(screen, window, 1024, 768)) << "press " << press;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // one presentation per press
  }
  EXPECT_TRUE(wait_for_size(screen, window, 640, 400));
  move_to_corner(server, window);
  EXPECT_EQ(screen.wait_for_row(window, 0, "Month =?"), "Month =?") << "Alt+Enter queues no key";
  ASSERT_TRUE(type_keys(server, window, {"ctrl+Pause"}));
  EXPECT_EQ(program.wait_exit(3000), 0);
}

enum class ending { key_after_zero, answer_no, close_window, break_key };

const char* ending_name(ending e) {
  switch (e) {
    case ending::key_after_zero: return "key after 0";
    case ending::answer_no: return "No in the error report";
    case ending::close_window: return "close";
    case ending::break_key: return "Break";
  }
  return "";
}

// Repeats an action until the program ends, for keys that may arrive
// before the program listens for them. The exit status, or still_running.
template <typename action>
int act_until_exit(program_run& program, action act, int attempts = 20) {
  for (int i = 0; i < attempts; ++i) {
    act();
    const int status = program.wait_exit(250);
    if (status != still_running) return status;
  }
  return still_running;
}

int start_and_end(const xvfb_server& server, screen_reader& screen, ending how) {
  program_run program;
  if (program.pid <= 0) return -100;
  const unsigned long window = find_window_by_name(server, "Untitled");
  if (window == 0 || !screen.wait_viewable(window)) return -101;
  switch (how) {
    case ending::key_after_zero:
      type_keys(server, window, {"6", "Return", "2", "1", "Return", "0", "Return"});
      return act_until_exit(program, [&] { type_keys(server, window, {"space"}); });
    case ending::answer_no: {
      // Month 14 has no table entry: error 9 after the computation's statement.
      type_keys(server, window, {"1", "4", "Return", "1", "Return", "1", "2", "colon", "0", "0", "Return"});
      type_keys(server, window, {"8", "0", "0", "Return"});
      const unsigned long box = find_window_by_name(server, "Unhandled Error #9");
      if (box == 0) return -102;
      return act_until_exit(program, [&] { type_keys(server, box, {"n"}); }, 5);
    }
    case ending::close_window:
      return act_until_exit(program, [&] { screen.send_close(window); }, 5);
    case ending::break_key:
      return act_until_exit(program, [&] { type_keys(server, window, {"ctrl+Pause"}); });
  }
  return -103;
}

TEST(calculator_window, fifty_starts_and_ends_all_exit_with_status_zero) {
  xvfb_server server;
  ASSERT_TRUE(server.running());
  screen_reader screen(server);
  ASSERT_NE(screen.display, nullptr);
  const ending endings[] = {ending::key_after_zero, ending::answer_no, ending::close_window, ending::break_key};
  for (int run = 0; run < 50; ++run) {
    const ending how = endings[run % 4];
    EXPECT_EQ(start_and_end(server, screen, how), 0) << "run " << run << ", ended by " << ending_name(how);
  }
}

}  // namespace
