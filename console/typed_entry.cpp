#include "console/typed_entry.h"

#include "console/field_validation.h"
#include "console/line_fields.h"

namespace {

bool typed_as_itself(uint8_t b) { return b >= 32 && b <= 126; }

// The field being typed passes the check of its variable's type.
bool field_accepted(uint32_t type, const uint8_t* field, int32_t length) {
  if (type & input_string) return true;
  if ((type & input_floating) && (type & input_size_mask) == 32) return single_field_accepted(field, length);
  return length == 0;
}

// The line's verdict after one more key: it splits into one field, which
// passes its check.
bool prefix_accepted(uint32_t type, const uint8_t* text, int32_t length, line_fields& fields) {
  return split_line_fields(text, length, 1, false, fields) &&
         field_accepted(type, fields.bytes + fields.start[1], fields.length[1]);
}

}  // namespace

bool take_typed_entry(uint32_t type, void* target, const uint8_t* text, int32_t length) {
  if (length < 0 || length > input_line_limit) return false;
  bool plain = true;  // no comma, no quote: every prefix is one field as it stands
  for (int32_t i = 0; i < length; ++i) {
    if (!typed_as_itself(text[i])) return false;
    if (text[i] == ',' || text[i] == '"') plain = false;
  }
  line_fields fields;
  for (int32_t n = 1; n <= length; ++n) {
    const bool accepted = plain ? field_accepted(type, text, n) : prefix_accepted(type, text, n, fields);
    if (!accepted) return false;
  }
  if (plain) return validate_field(type, target, text, length);
  if (!split_line_fields(text, length, 1, false, fields)) return false;
  return validate_field(type, target, fields.bytes + fields.start[1], fields.length[1]);
}
