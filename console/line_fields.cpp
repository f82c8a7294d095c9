#include "console/line_fields.h"

bool split_line_fields(const uint8_t* line, int32_t length, int variables, bool whole_line, line_fields& out) {
  int field = 1;
  int32_t used = 0;
  bool at_field_start = true;
  bool in_quote = false;
  bool quote_closed = false;
  out.start[1] = 0;
  out.length[1] = 0;
  out.count = 1;
  for (int32_t i = 0; i < length; ++i) {
    const uint8_t b = line[i];
    if (whole_line) {
      out.bytes[used++] = b;
      ++out.length[field];
      continue;
    }
    if (b == ',' && !in_quote) {
      ++field;
      if (field > variables) return false;
      out.start[field] = used;
      out.length[field] = 0;
      out.count = field;
      at_field_start = true;
      quote_closed = false;
      continue;
    }
    if (quote_closed) return false;
    if (b == '"' && (at_field_start || in_quote)) {
      quote_closed = in_quote;
      in_quote = !in_quote;
      at_field_start = false;
      continue;
    }
    at_field_start = false;
    out.bytes[used++] = b;
    ++out.length[field];
  }
  return true;
}
