#pragma once
// The x87 floating-point control word of the calling thread. The setting
// belongs to the thread that makes it.
#include <cstdint>

// Precision-control field of the control word (bits 8 and 9).
constexpr uint16_t fp_precision_mask = 0x0300;
constexpr uint16_t fp_precision_24 = 0x0000;
constexpr uint16_t fp_precision_53 = 0x0200;
constexpr uint16_t fp_precision_64 = 0x0300;

// Sets the precision control to a 64-bit significand; rounding mode and
// exception masks are left alone.
void set_extended_precision();
uint16_t read_fp_control_word();
// Loads a whole control word; used to prepare a known state.
void write_fp_control_word(uint16_t word);
