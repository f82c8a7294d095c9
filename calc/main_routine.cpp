#include "calc/main_routine.h"

#include "calc/calculator_variables.h"
#include "calc/chained_start.h"
#include "calc/entry_computation.h"
#include "calc/statement.h"
#include "console/line_input.h"
#include "console/text_page.h"
#include "host/program_end.h"
#include "platform/fp_control.h"
#include "runtime/managed_string.h"
#include "runtime/number_text.h"

namespace {

constexpr uint32_t single_scalar_type = 0x20000020;
constexpr uint32_t single_element_type = 0x20800020;
constexpr uint32_t string_type = 0x40000000;

// A prompt is two items without a line break: the text, then "? ".
void print_prompt(const char* text, int32_t length) {
  print_text(string_from_text(text, length), 0);
  print_text(string_from_c_text("? "), 0);
}

// Reads one variable; after the input the orderly exit may have begun.
void input_one(void* target, uint32_t type, uint32_t temp_base, int32_t line) {
  input_target_table[1] = target;
  input_type_table[1] = type;
  line_input(1, 1);
  if (exit_in_progress.load() != 0) park_main_routine();
  release_temp_strings(temp_base, 0);
  gate_check(line);
}

// One item of the result line: the number, a blank, fitted to the line.
void print_result_item(float value) {
  managed_string* holder = string_new_temp(0, false);
  managed_string* blank = string_from_c_text(" ");
  string_assign(holder, string_concat(format_single(value), blank));
  if (pending_error.load() == 0) fit_item(holder);
  if (pending_error.load() == 0) print_text(holder, 0);
  string_free(holder);
}

void print_result_line(calculator_variables& v) {
  print_result_item(altitude_in_degrees(v));
  if (pending_error.load() == 0) next_print_zone();
  print_result_item(entry_value(v.diffuse, v));
  if (pending_error.load() == 0) next_print_zone();
  print_result_item(entry_value(v.direct_normal, v));
  if (pending_error.load() == 0) print_text(empty_string, 1);
}

}  // namespace

void main_routine() {
  static bool precision_set = false;
  if (!precision_set) {
    set_extended_precision();
    precision_set = true;
  }
  install_fpe_handler();
  const uint32_t temp_base = temp_string_count();
  calculator_variables v = create_calculator_variables();
  calculator_scalars& sc = *v.scalars;
  chained_start_check();

  gate_check(1);
  assign_pi_value(v);

  print_prompt("Month =", 7);
  input_one(&sc.month, single_scalar_type, temp_base, 5);
  print_prompt("Day =", 5);
  input_one(&sc.day, single_scalar_type, temp_base, 7);

  for (;;) {
    gate_check(10);
    select_first_entry(v);

    print_prompt("Time = (as **:**, 0 to exit)", 28);
    input_one(time_entry(v), string_type, temp_base, 12);

    {
      managed_string* typed = time_entry(v);
      const int32_t is_zero = release_temp_strings(temp_base, string_equal(typed, string_from_text("0", 1)));
      if (is_zero != 0) {
        gate_check(13);
        end_program();  // line 67
      }
    }

    print_prompt("Total radiation = (in W)", 24);
    input_one(total_entry(v), single_element_type, temp_base, 14);

    compute_entry(v, temp_base, calculator_site);  // lines 15 to 60

    print_result_line(v);
    release_temp_strings(temp_base, 0);
    gate_check(61);
  }
}
