#pragma once
// Errors are numbers. An operation that meets one calls raise_error and
// returns normally; the statement gate reports it after the statement.
#include <cstdint>

// Records error n for the current statement (the first one wins; 0 or a
// negative number records 5). Critical numbers show their box and end the
// process at once with status 0.
void raise_error(int32_t n);

// Runs after a statement whenever statement_event_flag is set: obeys a
// pause or the orderly exit, reports a pending error.
void statement_gate(int32_t line);

// Shows the pending error with error_line; returns only when the user
// chose to continue (Yes, or a box that could not appear).
void report_error();

// Stops the main routine's thread for good (sets bit 1 of stopped_threads).
[[noreturn]] void park_main_routine();

// Dispatcher of timer and key events; none are registered in this program.
void dispatch_events();

// The "Alert" box: one OK button, modal for the calling thread.
void show_alert(const char* text);
void show_alert(int32_t number);

// Installs the SIGFPE handler that turns the signal into critical error 11.
void install_fpe_handler();

// Text of an ordinary error number, "Unprintable error" when unknown.
const char* error_message_text(uint32_t n);

// True for the numbers raise_error treats as critical; text and caption of
// such a number.
bool is_critical_error(int32_t n);
const char* critical_error_text(int32_t n);
// Writes the caption into buf (at most size bytes, always terminated).
void critical_error_caption(int32_t n, char* buf, int size);

// Every ending of the process goes through here: flush stdio and _exit.
// (exit() from a worker thread while the window loop runs tears the
// windowing library down on the wrong thread.)
[[noreturn]] void end_process(int status);
