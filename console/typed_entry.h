#pragma once
// What the input statement makes of a whole line typed key by key and ended
// with Enter, for one variable: a key that would spoil the line is refused,
// so a text is taken only when every one of its prefixes is a valid line.
// For readers of entries that were never typed (a file of readings) that
// must agree with the dialogue to the last digit.
#include <cstdint>

// True when the line input would take text as the entry for a variable of
// this type code (input_type_single or input_type_text); the value it would
// leave is then stored in target, as the statement stores it. Only printable
// ASCII is typed as itself; any other byte, or a text longer than the line
// limit, cannot be typed.
bool take_typed_entry(uint32_t type, void* target, const uint8_t* text, int32_t length);
