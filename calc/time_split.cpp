#include "calc/time_split.h"

#include "calc/statement.h"
#include "runtime/managed_string.h"
#include "runtime/number_text.h"

namespace {

bool is_digit(uint8_t c) { return c >= '0' && c <= '9'; }

// The time as a clock shows it, H:MM or HH:MM in digits: the first colon
// stands at 2 or 3, the text before it and the last two characters are
// whole numbers of one or two digits. Lines 40 to 42 then give exactly
// these values, without the string functions' temporaries.
bool is_clock_face_time(const managed_string* t) {
  const uint8_t* p = t->text;
  const int32_t n = t->length;
  return (n == 4 || n == 5) && p[n - 3] == ':' && is_digit(p[0]) && is_digit(p[n - 4]) && is_digit(p[n - 2]) &&
         is_digit(p[n - 1]);
}

int hours_of(const managed_string* t) {
  return t->length == 5 ? (t->text[0] - '0') * 10 + (t->text[1] - '0') : t->text[0] - '0';
}

int minutes_of(const managed_string* t) { return (t->text[t->length - 2] - '0') * 10 + (t->text[t->length - 1] - '0'); }

}  // namespace

void split_time_text(calculator_variables& v, uint32_t temp_base) {
  calculator_scalars& sc = *v.scalars;

  // Each line still finds the time's element with its subscript check.
  if (const managed_string* t = time_entry(v); is_clock_face_time(t)) {
    sc.colon_pos = static_cast<float>(release_temp_strings(temp_base, t->length - 2));
    gate_check(40);
    sc.clock_hour = static_cast<float>(hours_of(time_entry(v)));
    release_temp_strings(temp_base, 0);
    gate_check(41);
    sc.clock_minute = static_cast<float>(minutes_of(time_entry(v)));
    release_temp_strings(temp_base, 0);
    gate_check(42);
  } else {
    {
      const int32_t position = string_find(0, time_entry(v), string_from_text(":", 1), false);
      sc.colon_pos = static_cast<float>(release_temp_strings(temp_base, position));
    }
    gate_check(40);

    {
      const int64_t count = round_to_integer(static_cast<long double>(sc.colon_pos) - 1);
      sc.clock_hour = static_cast<float>(parse_number_text(string_left(time_entry(v), static_cast<int32_t>(count))));
      release_temp_strings(temp_base, 0);
    }
    gate_check(41);

    sc.clock_minute = static_cast<float>(parse_number_text(string_right(time_entry(v), 2)));
    release_temp_strings(temp_base, 0);
    gate_check(42);
  }

  {
    const uint32_t offset = element_offset(v.minutes_of_day, sc.entry_index);
    store_element(v.minutes_of_day, offset,
                  static_cast<float>(static_cast<long double>(sc.clock_hour) * 60.0f + sc.clock_minute));
  }
  gate_check(43);

  {
    const uint32_t offset = element_offset(v.hours_of_day, sc.entry_index);
    const long double minutes_of_day = v.minutes_of_day.data[element_offset(v.minutes_of_day, sc.entry_index)];
    store_element(v.hours_of_day, offset, static_cast<float>(minutes_of_day / 60.0f));
  }
  gate_check(44);
}
