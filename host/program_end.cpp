#include "host/program_end.h"

#include "console/key_events.h"
#include "console/text_page.h"
#include "platform/threads.h"
#include "runtime/error_gate.h"
#include "runtime/lifecycle_flags.h"
#include "runtime/managed_string.h"

namespace {

const char prompt_text[] = "Press any key to continue";

// Reads one key and releases the temporaries of the read; true when a key
// was waiting.
bool take_key(uint32_t temp_base) {
  managed_string* key = read_key();
  const bool got = key != nullptr && key->length > 0;
  release_temp_strings(temp_base, 0);
  return got;
}

}  // namespace

void end_program() {
  // No files are ever opened, so there is nothing to close.
  set_output_page(shown_page_handle());
  const int32_t last_row = output_page.load()->height;
  set_view_rows(last_row, last_row);
  print_text(empty_string, 1);   // blanks the one-row view

  const uint32_t temp_base = temp_string_count();
  print_text(string_from_c_text(prompt_text), 0);
  release_temp_strings(temp_base, 0);

  // Keys typed before the prompt appeared must not answer it.
  while (take_key(temp_base)) sleep_ms(0);

  auto_display.store(1);
  for (;;) {
    sleep_ms(100);
    if (exit_in_progress.load()) park_main_routine();
    if (take_key(temp_base)) break;
  }
  end_requested.store(1);
  park_main_routine();
}
