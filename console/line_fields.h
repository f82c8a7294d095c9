#pragma once
// How a typed line splits into the fields of its variables: a comma outside
// a quote ends a field, a double quote at the very start of a field opens a
// quote and the next one closes it (neither is part of the field), and any
// byte after a closing quote other than a comma spoils the line. Blanks stay
// where they stand. In whole-line mode every byte belongs to field 1.
#include <cstdint>

// The longest line the input statement lets the user type.
constexpr int32_t input_line_limit = 255;
// Room for the variables of one input statement, indexed 1..count.
constexpr int line_input_max_targets = 16;

struct line_fields {
  // Field k (1-based) is bytes[start[k] .. start[k] + length[k]).
  uint8_t bytes[input_line_limit + 1];
  int32_t start[line_input_max_targets + 1];
  int32_t length[line_input_max_targets + 1];
  int count;
};

// Splits the first `length` bytes of line (at most input_line_limit) for
// `variables` variables. False when the line cannot be an entry: more
// fields than variables, or a byte after a closing quote.
bool split_line_fields(const uint8_t* line, int32_t length, int variables, bool whole_line, line_fields& out);
