#include "console/typed_entry.h"

#include "console/field_validation.h"
#include "console/line_fields.h"

namespace {

bool typed_as_itself(uint8_t b) { return b >= 32 && b <= 126; }

// The line's verdict after one more key: it splits into one field, and a
// numeric field passes its grammar.
bool prefix_accepted(uint32_t type, const uint8_t* text, int32_t length, line_fields& fields) {
  if (!split_line_fields(text, length, 1, false, fields)) return false;
  if (type & input_string) return true;
  if ((type & input_floating) && (type & input_size_mask) == 32)
    return single_field_accepted(fields.bytes + fields.start[1], fields.length[1]);
  return fields.length[1] == 0;
}

}  // namespace

bool take_typed_entry(uint32_t type, void* target, const uint8_t* text, int32_t length) {
  if (length < 0 || length > input_line_limit) return false;
  line_fields fields;
  for (int32_t n = 1; n <= length; ++n) {
    if (!typed_as_itself(text[n - 1]) || !prefix_accepted(type, text, n, fields)) return false;
  }
  if (!split_line_fields(text, length, 1, false, fields)) return false;
  return validate_field(type, target, fields.bytes + fields.start[1], fields.length[1]);
}
