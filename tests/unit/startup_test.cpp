// Start-up pieces and the worker threads' endings: the executable's folder,
// the command line, the clock base, keyboard seeding and the lock-key poll,
// and the orderly exit's order and status.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "console/key_events.h"
#include "host/startup.h"
#include "platform/threads.h"
#include "runtime/lifecycle_flags.h"
#include "runtime/managed_string.h"

namespace {

TEST(executable_folder, backward_scan_cuts_at_the_last_separator) {
  const struct {
    const char* path;
    int32_t length;
  } cases[] = {
      {"/usr/local/bin/irradiance-calc", 14},
      {"/irradiance-calc", 0},           // the root folder
      {"irradiance-calc", -1},           // no separator: stay where we are
      {"C:\\calc\\prog.exe", 7},         // C:\calc
      {"C:\\prog.exe", 2},               // the bare drive C:
      {"C:prog.exe", 2},                 // the colon stays
      {"/opt/a:b/prog", 8},              // a slash after the colon wins
  };
  for (const auto& c : cases) EXPECT_EQ(executable_folder_length(c.path), c.length) << c.path;
}

TEST(executable_folder, becomes_the_working_directory) {
  char exe[PATH_MAX] = {};
  ASSERT_GT(readlink("/proc/self/exe", exe, sizeof exe - 1), 0);
  std::string folder(exe);
  folder.resize(folder.rfind('/'));
  ASSERT_EQ(chdir("/"), 0);
  enter_executable_folder();
  char cwd[PATH_MAX] = {};
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  EXPECT_EQ(std::string(cwd), folder);
}

TEST(command_line, arguments_joined_by_single_blanks) {
  const struct {
    std::vector<std::string> args;
    const char* joined;
  } cases[] = {
      {{"prog"}, ""},
      {{"prog", "a", "b"}, "a b"},
      // Options the window library consumes stay part of the line.
      {{"prog", "-geometry", "100x100+0+0", "x y"}, "-geometry 100x100+0+0 x y"},
  };
  for (const auto& c : cases) {
    std::vector<char*> argv;
    std::vector<std::string> copies = c.args;
    for (std::string& a : copies) argv.push_back(a.data());
    EXPECT_EQ(join_arguments(static_cast<int>(argv.size()), argv.data()), c.joined);
  }
}

TEST(clock_base, starts_at_a_whole_second_of_local_time) {
  establish_clock_base();
  const int64_t since = clock_ms() - start_ticks;
  const time_t now = std::time(nullptr);
  EXPECT_GE(since, 0);
  EXPECT_LT(since, 200) << "the base is taken right after the second changes";
  struct tm local;
  ASSERT_NE(localtime_r(&now, &local), nullptr);
  EXPECT_EQ(day_start_ms % 1000, 0);
  // The same second, unless the test was slow across a second boundary.
  const int64_t expected = day_milliseconds(local.tm_hour, local.tm_min, local.tm_sec);
  EXPECT_TRUE(day_start_ms == expected || day_start_ms + 1000 == expected) << day_start_ms << " vs " << expected;
}

TEST(clock_base, time_of_day_wraps_at_midnight) {
  EXPECT_EQ(day_milliseconds(23, 59, 59), 86399000);
  EXPECT_EQ(day_milliseconds(0, 0, 0), 0);
  start_ticks = clock_ms() - 5;
  day_start_ms = 86400000 - 1;
  const int64_t t = time_of_day_ms();
  EXPECT_GE(t, 4);
  EXPECT_LT(t, 1000);
}

// Fake keyboard states for the seeding and the poll.
uint32_t held_mask = 0, toggled_mask = 0;
bool fake_held(state_key k) { return (held_mask >> static_cast<int>(k)) & 1u; }
bool fake_toggled(state_key k) { return (toggled_mask >> static_cast<int>(k)) & 1u; }
uint32_t bit(state_key k) { return 1u << static_cast<int>(k); }

TEST(keyboard_seeding, held_and_toggled_keys_enter_the_held_set_and_queue_nothing) {
  held_mask = bit(state_key::left_shift) | bit(state_key::right_alt);
  toggled_mask = bit(state_key::scroll_lock) | bit(state_key::caps_lock);
  seed_keyboard_state(fake_held, fake_toggled);
  EXPECT_TRUE(key_held(key_left_shift));
  EXPECT_TRUE(key_held(key_right_alt));
  EXPECT_TRUE(key_held(key_scroll_lock_state));
  EXPECT_TRUE(key_held(key_caps_lock));
  EXPECT_FALSE(key_held(key_right_shift));
  EXPECT_FALSE(key_held(key_num_lock));
  EXPECT_FALSE(key_held(key_scroll_lock_held));
  EXPECT_EQ(key_queue.queue_head.load(), key_queue.queue_tail.load());
  EXPECT_EQ(end_requested.load(), 0);
}

TEST(lock_key_poll, held_codes_follow_the_toggles) {
  held_mask = 0;
  toggled_mask = bit(state_key::caps_lock) | bit(state_key::scroll_lock);
  seed_keyboard_state(fake_held, fake_toggled);

  toggled_mask = bit(state_key::num_lock);  // caps and scroll off, num on
  lock_key_poll(fake_toggled);
  EXPECT_FALSE(key_held(key_caps_lock));
  EXPECT_FALSE(key_held(key_scroll_lock_state));
  EXPECT_TRUE(key_held(key_num_lock));

  lock_key_poll(fake_toggled);  // nothing changed: nothing changes
  EXPECT_TRUE(key_held(key_num_lock));
  EXPECT_EQ(key_queue.queue_head.load(), key_queue.queue_tail.load());
}

TEST(lock_key_poll, a_lock_key_ends_a_pause_like_any_key) {
  held_mask = toggled_mask = 0;
  seed_keyboard_state(fake_held, fake_toggled);
  paused.store(1);
  toggled_mask = bit(state_key::caps_lock);
  lock_key_poll(fake_toggled);
  EXPECT_EQ(paused.load(), 0);
}

// Stands in for the main routine: parks only once the exit has begun, as
// the statement gate does, and says so on stderr just before.
void parking_main_routine() {
  while (exit_in_progress.load() == 0) sleep_ms(1);
  sleep_ms(50);
  std::fputs("parked\n", stderr);
  stopped_threads.fetch_or(1);
  for (;;) sleep_ms(16);
}

// The display thread's turn notices the request and ends the process with
// status 0, but only after the main routine has parked.
[[noreturn]] void run_display_thread_until_exit(bool by_close) {
  start_thread(parking_main_routine);
  start_thread(event_timer_thread);
  if (by_close)
    close_requested.fetch_or(1);
  else
    end_requested.store(1);
  display_thread();
}

TEST(orderly_exit, close_request_ends_with_status_zero_after_the_park) {
  EXPECT_EXIT(run_display_thread_until_exit(true), testing::ExitedWithCode(0), "parked");
}

TEST(orderly_exit, end_request_ends_with_status_zero_after_the_park) {
  EXPECT_EXIT(run_display_thread_until_exit(false), testing::ExitedWithCode(0), "parked");
}

// The flags are set first, the event timer stops on them, and the exit
// then waits for the main routine however long it takes.
[[noreturn]] void exit_waiting_for_a_late_park() {
  start_thread(event_timer_thread);
  start_thread([] { orderly_exit(); });
  sleep_ms(300);
  if (exit_in_progress.load() != 1 || statement_event_flag.load() != 1) std::_Exit(3);
  if (stopped_threads.load() != 2) std::_Exit(4);
  std::fputs("still waiting\n", stderr);
  stopped_threads.fetch_or(1);
  sleep_ms(2000);
  std::_Exit(5);
}

TEST(orderly_exit, waits_until_both_threads_have_stopped) {
  EXPECT_EXIT(exit_waiting_for_a_late_park(), testing::ExitedWithCode(0), "still waiting");
}

}  // namespace
