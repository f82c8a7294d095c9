#pragma once
// The typed-input statement: the user types a line after the prompt, every
// key is checked against the type of the variable being read, and a key
// that would make the entry invalid is silently taken back. Runs on the
// main routine's thread.
#include <cstdint>

#include "console/field_validation.h"
#include "console/line_fields.h"

// Type code (see field_validation.h) and address of each variable to read:
// a float for single precision, a managed_string for text. The caller fills
// entries 1..count before each call.
extern uint32_t input_type_table[line_input_max_targets + 1];
extern void* input_target_table[line_input_max_targets + 1];

// Reads count variables from one typed line; newline 1 ends the entry with
// a line break. Does nothing while an error is pending. Returns early, with
// the entry unfinished, once exit_in_progress is seen during the key wait;
// the caller checks that flag right after the call.
void line_input(int count, int newline);
