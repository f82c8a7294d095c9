#include "platform/fp_control.h"

uint16_t read_fp_control_word()
{
    uint16_t word = 0;
    asm volatile("fnstcw %0" : "=m"(word));
    return word;
}

void write_fp_control_word(uint16_t word)
{
    asm volatile("fldcw %0" : : "m"(word));
}

void set_extended_precision()
{
    // Only the precision field changes: rounding and exception masks stay.
    const uint16_t word = read_fp_control_word();
    write_fp_control_word(static_cast<uint16_t>((word & ~fp_precision_mask) | fp_precision_64));
}
