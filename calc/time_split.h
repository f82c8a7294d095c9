#pragma once
// Lines 40 to 44: the typed clock time becomes hours of the day. The hours
// are the value of the text before the first colon, the minutes the value
// of the last two characters of the whole text.
#include <cstdint>

#include "calc/calculator_variables.h"

void split_time_text(calculator_variables& v, uint32_t temp_base);
