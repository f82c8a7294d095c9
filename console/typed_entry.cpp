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
  bool decimal = true;  // a minus first, then digits and points only
  for (int32_t i = 0; i < length; ++i) {
    const uint8_t c = text[i];
    if (!typed_as_itself(c)) return false;
    if (c == ',' || c == '"') plain = false;
    if (!((c >= '0' && c <= '9') || c == '.' || (c == '-' && i == 0))) decimal = false;
  }
  // Such a text's prefixes are smaller numbers with fewer digits: when the
  // whole is a valid number, every key of it was too (the typed-entry
  // tests hold this against the key-by-key check).
  if (plain && decimal && (type & input_floating))
    return field_accepted(type, text, length) && validate_field(type, target, text, length);
  line_fields fields;
  for (int32_t n = 1; n <= length; ++n) {
    const bool accepted = plain ? field_accepted(type, text, n) : prefix_accepted(type, text, n, fields);
    if (!accepted) return false;
  }
  if (plain) return validate_field(type, target, text, length);
  if (!split_line_fields(text, length, 1, false, fields)) return false;
  return validate_field(type, target, fields.bytes + fields.start[1], fields.length[1]);
}
