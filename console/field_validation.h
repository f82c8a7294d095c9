#pragma once
// Keystroke-level validation of one typed input field. The typed line is
// checked again after every key; a field that is not valid makes the line
// refuse the key just typed.
#include <cstdint>

struct managed_string;

// Type codes of an input target.
constexpr uint32_t input_size_mask = 0x1FF;         // numeric size in bits
constexpr uint32_t input_unsigned = 0x10000000;
constexpr uint32_t input_floating = 0x20000000;
constexpr uint32_t input_string = 0x40000000;
constexpr uint32_t input_keep_value = 0x01000000;   // target not cleared at start
constexpr uint32_t input_whole_line = 0x200;        // with input_string, first entry only

constexpr uint32_t input_type_single = 0x20000020;
constexpr uint32_t input_type_single_element = 0x20800020;
constexpr uint32_t input_type_text = 0x40000000;

struct single_field_result {
  bool valid;
  float value;   // what the target receives when valid (0 otherwise)
};

// A single-precision field: no leading zeros, &H/&O constants, E exponents,
// at most 8 digits once there is a fraction, and a magnitude inside the
// finite single range down to its smallest subnormal.
single_field_result validate_single_field(const uint8_t* text, int32_t length);
// The same verdict without the value; converts only near the range's top.
bool single_field_accepted(const uint8_t* text, int32_t length);

// Validates field for a target of the given type code and stores its value
// in the target (a float, or a managed_string for text). Kinds other than
// single precision and strings accept only an empty field.
bool validate_field(uint32_t type, void* target, const uint8_t* text, int32_t length);
