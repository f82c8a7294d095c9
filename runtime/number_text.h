#pragma once
// Conversions between numbers and text, run on the main routine's thread
// only (the reading keeps its working state in shared scratch space).
#include "runtime/managed_string.h"

// The text under which a single is shown: a sign position, at most seven
// significant digits, plain or with a two-digit exponent. A new temporary.
managed_string* format_single(float value);
// The same text written into out (room for single_text_capacity bytes),
// for a caller that prints it straight away; its length.
constexpr int32_t single_text_capacity = 16;
int32_t single_text(float value, char* out);

// Reads the number at the start of s (decimal, &H, &O); 0 when there is
// none. Too many &H/&O digits raise error 6 and give 0. s is not consumed.
long double parse_number_text(managed_string* s);
