#include "console/line_input.h"

#include <cstring>

#include "console/key_events.h"
#include "console/text_page.h"
#include "platform/threads.h"
#include "runtime/error_gate.h"
#include "runtime/lifecycle_flags.h"
#include "runtime/managed_string.h"

uint32_t input_type_table[line_input_max_targets + 1];
void* input_target_table[line_input_max_targets + 1];

namespace {

// The line never grows past input_line_limit bytes, so fixed buffers hold
// every text of one statement and typing allocates nothing.
struct line_text {
  uint8_t bytes[input_line_limit + 1];
  int32_t length;
};

struct line_input_state {
  int count;
  bool whole_line;
  line_text accepted_text;
  line_text edit_text;
  line_fields fields;  // field_texts: the line split at commas, quotes removed
  int32_t input_snapshot;
  int32_t input_work_page;
  int16_t saved_column;
  int16_t saved_row;
  uint8_t saved_wrap;
  uint8_t saved_visible;
  int pending_tab_spaces;
  uint32_t temp_base;
};

void print_bytes(const uint8_t* bytes, int32_t length, int newline) {
  managed_string text{};
  text.text = const_cast<uint8_t*>(bytes);
  text.length = length;
  text.is_read_only = 1;
  print_text(&text, newline);
}

// Splits accepted_text into field_texts. False when the line cannot be an
// entry: more fields than variables, or a byte after a closing quote.
bool parse_fields(line_input_state& s) {
  return split_line_fields(s.accepted_text.bytes, s.accepted_text.length, s.count, s.whole_line, s.fields);
}

bool validate_last_field(line_input_state& s) {
  const int k = s.fields.count;
  return validate_field(input_type_table[k], input_target_table[k], s.fields.bytes + s.fields.start[k],
                        s.fields.length[k]);
}

// Takes back the last character. The screen is rebuilt on the work page
// from its state before the statement and copied over in one step, so a
// frame never shows the screen without the line, and wrapped or scrolled
// lines come out as they were echoed.
void redraw_input(line_input_state& s) {
  if (s.accepted_text.length == 0) return;
  --s.accepted_text.length;

  const int32_t remembered = output_page_handle();
  copy_cells(s.input_snapshot, s.input_work_page);
  set_output_page(s.input_work_page);
  text_page* work = output_page.load();
  set_cursor(*work, s.saved_column, s.saved_row);
  work->pending_wrap = s.saved_wrap;
  for (int32_t i = 0; i < s.accepted_text.length; ++i) {
    print_bytes(&s.accepted_text.bytes[i], 1, 0);
  }

  set_output_page(remembered);
  copy_cells(s.input_work_page, remembered);
  text_page* page = output_page.load();
  set_cursor(*page, work->cursor_column, work->cursor_row);
  page->pending_wrap = work->pending_wrap;
}

// Waits for a one-byte key. Tab blanks come first; empty reads and extended
// (two-byte) keys are dropped. -1 when the orderly exit has begun.
int wait_for_key(line_input_state& s) {
  for (;;) {
    int key = -1;
    if (s.pending_tab_spaces > 0) {
      --s.pending_tab_spaces;
      key = ' ';
    } else {
      sleep_ms(10);
      managed_string* read = read_key();
      if (read != nullptr && read->length == 1) key = read->text[0];
      release_temp_strings(s.temp_base, 0);
    }
    if (exit_in_progress.load()) return -1;
    if (key >= 0) return key;
  }
}

void clear_targets(const line_input_state& s) {
  for (int k = 1; k <= s.count; ++k) {
    const uint32_t type = input_type_table[k];
    void* target = input_target_table[k];
    if (target == nullptr) continue;
    if (type & input_string) {
      string_assign(static_cast<managed_string*>(target), empty_string);
    } else if (!(type & input_keep_value)) {
      std::memset(target, 0, (type & input_size_mask) / 8);
    }
  }
}

void free_working_pages(const line_input_state& s) {
  free_page(s.input_snapshot);
  free_page(s.input_work_page);
}

void finish(line_input_state& s, int newline, int32_t remembered_auto_display) {
  s.fields.count = 0;
  if (newline) print_text(empty_string, 1);
  set_cursor_visible(*output_page.load(), s.saved_visible);
  free_working_pages(s);
  if (remembered_auto_display == 0) {
    // Let the display thread build one more frame with the finished line.
    auto_display.store(-1);
    while (auto_display.load() != 0 && !exit_in_progress.load()) sleep_ms(1);
  }
}

}  // namespace

void line_input(int count, int newline) {
  if (pending_error.load() != 0) return;
  if (count < 1 || count > line_input_max_targets) return;

  line_input_state s{};
  s.count = count;
  s.whole_line = (input_type_table[1] & input_string) && (input_type_table[1] & input_whole_line);
  s.temp_base = temp_string_count();

  const int32_t remembered_auto_display = auto_display.exchange(1);
  const int32_t page_handle = output_page_handle();
  s.input_snapshot = copy_page(page_handle);
  if (s.input_snapshot == -1) {
    raise_error(516);
    return;
  }
  s.input_work_page = copy_page(page_handle);
  if (s.input_work_page == -1) {
    raise_error(517);
    return;
  }

  text_page* page = output_page.load();
  s.saved_column = page->cursor_column;
  s.saved_row = page->cursor_row;
  s.saved_wrap = page->pending_wrap;
  s.saved_visible = page->cursor_visible;
  set_cursor_visible(*page, 1);

  clear_targets(s);

  for (;;) {
    if (!parse_fields(s) || !validate_last_field(s)) {
      redraw_input(s);
      continue;
    }
    s.edit_text = s.accepted_text;
    const int key = wait_for_key(s);
    if (key < 0) {
      // The process is ending; only the page copies are given back.
      free_working_pages(s);
      return;
    }
    switch (key) {
      case 7: {
        const uint8_t bell = 7;
        print_bytes(&bell, 1, 0);
        break;
      }
      case 8:
        redraw_input(s);
        break;
      case 9:
        s.pending_tab_spaces = 8 - s.edit_text.length % 8;
        break;
      case 10: case 11: case 12: case 28: case 29: case 30: case 31:
        break;
      case 13:
        finish(s, newline, remembered_auto_display);
        return;
      default:
        if (s.edit_text.length > input_line_limit - 1) break;
        s.edit_text.bytes[s.edit_text.length++] = uint8_t(key);
        print_bytes(&s.edit_text.bytes[s.edit_text.length - 1], 1, 0);
        s.accepted_text = s.edit_text;
        break;
    }
  }
}
