#pragma once
// The x87 floating-point control word of the calling thread.
#include <cstdint>

// Sets the precision control to a 64-bit significand; rounding mode and
// exception masks are left alone.
void set_extended_precision();
uint16_t read_fp_control_word();
