#pragma once
// The flags through which the threads talk to each other. Each one has a
// single writing side (noted beside it) and is polled by the others with
// short sleeps; no lock guards them.
#include <atomic>
#include <cstdint>

// Set by raise_error, the pause key and the display thread when the exit
// begins; cleared by the statement gate.
extern std::atomic<int32_t> statement_event_flag;
// Error number of the current statement, 0 when none; raise_error sets it,
// report_error clears it.
extern std::atomic<uint32_t> pending_error;
// Line whose error is being reported; written by the gate.
extern std::atomic<int32_t> error_line;
// 1 while the console is paused; keyboard handling only.
extern std::atomic<uint8_t> paused;
// The program has finished: end_program, the No answer, the break key.
extern std::atomic<uint8_t> end_requested;
// Bit value 1: the user closed the window (window thread).
extern std::atomic<uint32_t> close_requested;
// The orderly exit has begun; display thread only, once.
extern std::atomic<uint8_t> exit_in_progress;
// Bit 1: main routine parked; bit 2: event-timer thread ended (atomic OR).
extern std::atomic<uint32_t> stopped_threads;
// 1 frames are built automatically, 0 not, -1 one more frame then 0.
extern std::atomic<int32_t> auto_display;
// Advanced once per frame turn by the display thread.
extern std::atomic<uint32_t> frame_counter;
