#include "calc/time_split.h"

#include "calc/statement.h"
#include "runtime/managed_string.h"
#include "runtime/number_text.h"

void split_time_text(calculator_variables& v, uint32_t temp_base) {
  calculator_scalars& sc = *v.scalars;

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

  {
    const uint32_t offset = element_offset(v.minutes_of_day, sc.entry_index);
    store_element(v.minutes_of_day, offset,
                  static_cast<float>(static_cast<long double>(sc.clock_hour) * 60.0f + sc.clock_minute));
  }
  gate_check(43);

  {
    const uint32_t offset = element_offset(v.hours_of_day, sc.entry_index);
    const long double minutes = v.minutes_of_day.data[element_offset(v.minutes_of_day, sc.entry_index)];
    store_element(v.hours_of_day, offset, static_cast<float>(minutes / 60.0f));
  }
  gate_check(44);
}
