#pragma once
// The program as a whole: the start-up sequence on the first thread, the
// worker threads' loops and the orderly exit that ends the process.
#include <cstdint>
#include <string>

#include "platform/key_state.h"

// Clock base: clock_ms at the start of the first whole second after start
// and the milliseconds since local midnight at that instant.
extern int64_t start_ticks;
extern int64_t day_start_ms;

// Milliseconds since the process started, from a monotonic clock.
int64_t clock_ms();
// Local time of day in milliseconds, from the clock base.
int64_t time_of_day_ms();
int64_t day_milliseconds(int hours, int minutes, int seconds);

// Length of the folder part of an executable's path, scanning backwards:
// a slash or backslash is cut away, a drive colon kept. -1 when the path
// has neither.
int32_t executable_folder_length(const char* path);
void enter_executable_folder();

// argv[1..argc-1] joined with single blanks.
std::string join_arguments(int argc, char** argv);

// Waits for the next calendar second and sets the clock base.
void establish_clock_base();

// Key-state queries, replaceable in tests.
using key_state_query = bool (*)(state_key);
// Start-up: the modifier and lock keys already down or on.
void seed_keyboard_state(key_state_query held, key_state_query toggled);
// Brings the lock-key codes in line with the toggles (display thread).
void lock_key_poll(key_state_query toggled);
void lock_key_poll();

// Worker thread procedures.
void event_timer_thread();
[[noreturn]] void display_thread();
// Waits for the main routine to park and the event timer to end, then ends
// the process with status 0. Display thread only.
[[noreturn]] void orderly_exit();

// Start-up steps, the window and the event loop; never returns.
[[noreturn]] void run_program(int argc, char** argv, void (*main_routine_thread)());
