#pragma once
// Strict readings of option values: the whole text is the value, nothing
// else (no blanks, no units, no empty text), and a number is finite.
#include <string>

// A decimal number, as the double or the single nearest to it.
bool read_decimal(const std::string& text, double& value);
bool read_decimal(const std::string& text, float& value);
bool read_whole_number(const std::string& text, long min, long max, long& value);
