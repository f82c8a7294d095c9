#pragma once
// How the runtime's reports reach the person using the program. Each program
// links exactly one implementation of these three: the calculator shows
// message boxes (runtime/error_boxes.cpp), the batch program writes them
// into its output (batch/row_errors.cpp). The texts are made up by the
// runtime; an implementation only shows them.
#include <cstdint>

// An ordinary error after its statement: "Line:..." text and "Unhandled
// Error #..." caption. Returns false when the user chose to stop.
bool present_error_report(uint32_t number, uint32_t line, const char* text, const char* caption);

// A critical error; the runtime ends the process once this returns.
// stay_on_top: the box of a critical number of raise_error.
void present_critical_error(const char* text, const char* caption, bool stay_on_top);

// The runtime's "Alert" box: one OK button.
void present_alert(const char* text);
