#include "runtime/error_gate.h"

#include <csignal>
#include <cstdio>
#include <unistd.h>

#include "platform/threads.h"
#include "runtime/error_reports.h"
#include "runtime/lifecycle_flags.h"

namespace {

struct error_text {
  uint32_t number;
  const char* text;
};

constexpr error_text error_message_table[] = {
    {1, "NEXT without FOR"},
    {2, "Syntax error"},
    {3, "RETURN without GOSUB"},
    {4, "Out of DATA"},
    {5, "Illegal function call"},
    {6, "Overflow"},
    {7, "Out of memory"},
    {8, "Label not defined"},
    {9, "Subscript out of range"},
    {10, "Duplicate definition"},
    {12, "Illegal in direct mode"},
    {13, "Type mismatch"},
    {14, "Out of string space"},
    {16, "String formula too complex"},
    {17, "Cannot continue"},
    {18, "Function not defined"},
    {19, "No RESUME"},
    {20, "RESUME without error"},
    {24, "Device timeout"},
    {25, "Device fault"},
    {26, "FOR without NEXT"},
    {27, "Out of paper"},
    {29, "WHILE without WEND"},
    {30, "WEND without WHILE"},
    {33, "Duplicate label"},
    {35, "Subprogram not defined"},
    {37, "Argument-count mismatch"},
    {38, "Array not defined"},
    {40, "Variable required"},
    {50, "FIELD overflow"},
    {51, "Internal error"},
    {52, "Bad file name or number"},
    {53, "File not found"},
    {54, "Bad file mode"},
    {55, "File already open"},
    {56, "FIELD statement active"},
    {57, "Device I/O error"},
    {58, "File already exists"},
    {59, "Bad record length"},
    {61, "Disk full"},
    {62, "Input past end of file"},
    {63, "Bad record number"},
    {64, "Bad file name"},
    {67, "Too many files"},
    {68, "Device unavailable"},
    {69, "Communication-buffer overflow"},
    {70, "Permission denied"},
    {71, "Disk not ready"},
    {72, "Disk-media error"},
    {73, "Feature unavailable"},
    {74, "Rename across disks"},
    {75, "Path/File access error"},
    {76, "Path not found"},
    {258, "Invalid handle"},
    {300, "Memory region out of range"},
    {301, "Invalid size"},
    {302, "Source memory region out of range"},
    {303, "Destination memory region out of range"},
    {304, "Source and destination memory regions out of range"},
    {305, "Source memory has been freed"},
    {306, "Destination memory has been freed"},
    {307, "Memory already freed"},
    {308, "Memory has been freed"},
    {309, "Memory not initialized"},
    {310, "Source memory not initialized"},
    {311, "Destination memory not initialized"},
    {312, "Source and destination memory not initialized"},
    {313, "Source and destination memory have been freed"},
};
static_assert(sizeof(error_message_table) / sizeof(error_message_table[0]) == 68);

constexpr int text_buffer_size = 256;

void fpe_handler(int) { raise_error(11); }

}  // namespace

const char* error_message_text(uint32_t n) {
  for (const error_text& row : error_message_table)
    if (row.number == n) return row.text;
  return "Unprintable error";
}

bool is_critical_error(int32_t n) {
  switch (n) {
    case 11: case 256: case 257: case 259: case 260: case 261:
    case 262: case 263: case 270: case 271:
      return true;
    default:
      return n >= 502 && n <= 518;
  }
}

const char* critical_error_text(int32_t n) {
  switch (n) {
    case 11: return "Division by zero";
    case 256: return "Out of stack space";
    case 257: return "Out of memory";
    case 259: return "Cannot find dynamic library file";
    case 260: case 261: return "Sub/Function does not exist in dynamic library";
    case 262: return "Function unavailable in ORBIX";
    case 263: return "Paths/Filename illegal in ORBIX";
    case 270: return "_GL command called outside of SUB _GL's scope";
    case 271: return "END/SYSTEM called within SUB _GL's scope";
    default: return "Out of memory";  // 502 to 518
  }
}

void critical_error_caption(int32_t n, char* buf, int size) {
  if (size <= 0) return;
  if (n == 257)
    std::snprintf(buf, size, "Critical Error #1");
  else if (n >= 502 && n <= 518)
    std::snprintf(buf, size, "Critical Error #%d", static_cast<int>(n - 500));
  else
    std::snprintf(buf, size, "Critical Error");
}

void end_process(int status) {
  std::fflush(nullptr);
  _exit(status);
}

void raise_error(int32_t n) {
  if (is_critical_error(n)) {
    // Shown even while another error is pending: nothing survives this.
    char caption[text_buffer_size];
    critical_error_caption(n, caption, sizeof caption);
    present_critical_error(critical_error_text(n), caption, true);
    end_process(0);
  }
  if (pending_error.load() != 0) return;  // the first error of a statement wins
  if (n <= 0) n = 5;
  pending_error.store(static_cast<uint32_t>(n));
  statement_event_flag.store(1);
}

void report_error() {
  const uint32_t number = pending_error.load();
  const bool critical = number >= 300 && number <= 313;
  const uint32_t line = static_cast<uint32_t>(error_line.load());
  char text[text_buffer_size];
  char caption[text_buffer_size];
  if (critical) {
    std::snprintf(text, sizeof text, "Line:%u\n%s", line, error_message_text(number));
    std::snprintf(caption, sizeof caption, "Critical Error #%u", number);
    present_critical_error(text, caption, false);
    end_process(0);
  }
  std::snprintf(text, sizeof text, "Line:%u\n%s\nContinue?", line, error_message_text(number));
  std::snprintf(caption, sizeof caption, "Unhandled Error #%u", number);
  if (!present_error_report(number, line, text, caption)) {
    end_requested.store(1);
    park_main_routine();
  }
  // Yes, or a box that could not appear: go on with the next statement.
  pending_error.store(0);
}

void statement_gate(int32_t line) {
  statement_event_flag.store(0);
  while (paused.load() != 0 || exit_in_progress.load() != 0) {
    if (exit_in_progress.load() != 0) park_main_routine();
    sleep_ms(10);
  }
  if (pending_error.load() != 0) {
    error_line.store(line);
    report_error();
  } else {
    dispatch_events();
  }
}

void park_main_routine() {
  stopped_threads.fetch_or(1);
  // The display thread ends the process once every thread has stopped.
  for (;;) sleep_ms(16);
}

void dispatch_events() {}

void show_alert(const char* text) { present_alert(text); }

void show_alert(int32_t number) {
  char text[16];
  std::snprintf(text, sizeof text, "%d", static_cast<int>(number));
  show_alert(text);
}

void install_fpe_handler() {
  struct sigaction action {};
  action.sa_handler = fpe_handler;
  sigemptyset(&action.sa_mask);
  sigaction(SIGFPE, &action, nullptr);
}
