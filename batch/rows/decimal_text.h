#pragma once
// The precise models' values in the output: a double rounded to a number of
// decimals as printf's %.Nf rounds it (its exact binary value, ties to
// even), trailing zeros dropped, "0" for a negative value that rounds to
// zero; nothing for what is not finite.
#include <cstddef>
#include <string>

void append_decimal(double value, int decimals, std::string& out);
// The double that text reads back as; 0 where there is no text.
double decimal_shown(double value, int decimals);

// Room put_decimal may write: the quick texts are at most 15 bytes.
constexpr size_t decimal_quick_room = 16;
// The same text written at out (room for decimal_quick_room bytes), its end
// given; nullptr (nothing written) for a value only printf decides: a
// large one, or more than 4 decimals. Nothing is written for what is not
// finite.
char* put_decimal(double value, int decimals, char* out);
