// Key presses and releases from the window host: the set of held keys,
// Break and Pause, Alt+Enter, and the translation of a press into a key
// queue entry through the key table.
#include <mutex>

#include "console/key_events.h"
#include "console/key_table.h"
#include "runtime/lifecycle_flags.h"

void (*toggle_fullscreen_hook)() = nullptr;

namespace {

// Large enough for every distinct code the host can report, so stale codes
// (a letter released after its Ctrl, say) can never crowd out a modifier.
constexpr int held_key_capacity = 512;

struct held_key_set {
  int32_t codes[held_key_capacity];
  int count;
};

// Changed by the window thread and the display thread's lock-key poll.
std::mutex keyboard_lock;
held_key_set held_keys;

bool held_contains(int32_t code) {
  for (int i = 0; i < held_keys.count; ++i)
    if (held_keys.codes[i] == code) return true;
  return false;
}

void held_add(int32_t code) {
  if (held_contains(code) || held_keys.count == held_key_capacity) return;
  held_keys.codes[held_keys.count++] = code;
}

void held_remove(int32_t code) {
  for (int i = 0; i < held_keys.count; ++i) {
    if (held_keys.codes[i] == code) {
      held_keys.codes[i] = held_keys.codes[--held_keys.count];
      return;
    }
  }
}

bool held_with_twin(int32_t code) {
  if (held_contains(code)) return true;
  return code >= 0 && code <= 255 && held_contains(keypad_key_base + code);
}

struct modifier_state {
  bool shift, ctrl, alt;
};

modifier_state modifiers_held() {
  return {held_contains(key_left_shift) || held_contains(key_right_shift),
          held_contains(key_left_ctrl) || held_contains(key_right_ctrl),
          held_contains(key_left_alt) || held_contains(key_right_alt)};
}

// The later test wins: Alt beats Ctrl, Ctrl beats Shift.
uint16_t choose_column(const key_row& row, modifier_state m) {
  uint16_t value = row.alone;
  if (m.shift) value = row.shift;
  if (m.ctrl) value = row.ctrl;
  if (m.alt) value = row.alt;
  return value;
}

// The queue entry of a press; false when the press produces no key.
bool translate(int32_t code, modifier_state m, uint8_t* character, uint8_t* scan) {
  const key_row* row = nullptr;
  if (code >= 0 && code <= 255) {
    row = &key_table[code];
    if (row->scan == 0) {
      *character = static_cast<uint8_t>(code);
      *scan = 0;
      return true;
    }
  } else if (code >= 256 && code <= 65535) {
    row = &key_table[256 + code / 256];
    if (row->alone == 0) {
      *character = 0;
      *scan = static_cast<uint8_t>(code / 256);
      return true;
    }
  } else {
    return false;  // modifier, lock and keypad codes
  }
  uint16_t value = choose_column(*row, m);
  if (value == 0) return false;
  if (value >= 256) {
    *character = 0;
    *scan = static_cast<uint8_t>(value / 256);
  } else {
    *character = static_cast<uint8_t>(value);
    *scan = row->scan;
  }
  return true;
}

}  // namespace

void key_down(int32_t code) {
  if (code == 0) code = key_char_zero;
  bool to_fullscreen = false;
  {
    std::lock_guard<std::mutex> lock(keyboard_lock);
    held_add(code);
    modifier_state m = modifiers_held();
    if (code == key_break ||
        ((code == key_scroll_lock_held || code == key_scroll_lock_alternative) && m.ctrl)) {
      end_requested.store(1);
      return;
    }
    if (code == key_pause || (code == key_num_lock && m.ctrl)) {
      paused.store(1);
      statement_event_flag.store(1);
      return;
    }
    if (paused.load()) {
      // The key that ends a pause is not queued.
      paused.store(0);
      return;
    }
    if (code == 13 && m.alt) {
      to_fullscreen = true;
    } else {
      if (code == key_char_zero) code = 0;
      uint8_t character, scan;
      if (translate(code, m, &character, &scan)) key_queue_append(character, scan);
    }
  }
  // Outside the lock: the switch may take its time and must not block the
  // lock-key poll.
  if (to_fullscreen && toggle_fullscreen_hook) toggle_fullscreen_hook();
}

void key_up(int32_t code) {
  if (code == 0) code = key_char_zero;
  std::lock_guard<std::mutex> lock(keyboard_lock);
  held_remove(code);
}

bool key_held(int32_t code) {
  std::lock_guard<std::mutex> lock(keyboard_lock);
  return held_with_twin(code);
}

void held_keys_add(int32_t code) {
  std::lock_guard<std::mutex> lock(keyboard_lock);
  held_add(code);
}

void held_keys_remove(int32_t code) {
  std::lock_guard<std::mutex> lock(keyboard_lock);
  held_remove(code);
}

void char_key_event(int character, bool down, int modifiers) {
  int32_t code = character & 0xFF;
  if (modifiers & 2) {
    // The host turns Ctrl+letter into a control character; undo that so
    // the table's Ctrl column applies.
    if (code == 10)
      code = 13;
    else if (code >= 1 && code <= 26)
      code += (modifiers & 1) ? 64 : 96;
  }
  if (code == 127) code = 0x5300;  // the Delete key
  if (down)
    key_down(code);
  else
    key_up(code);
}

void special_key_event(int key_number, bool down) {
  int32_t code;
  if (key_number >= 1 && key_number <= 10) {
    code = 0x3B00 + (key_number - 1) * 256;
  } else {
    switch (key_number) {
      case 11: code = 0x8500; break;
      case 12: code = 0x8600; break;
      case 100: code = 0x4B00; break;
      case 101: code = 0x4800; break;
      case 102: code = 0x4D00; break;
      case 103: code = 0x5000; break;
      case 104: code = 0x4900; break;
      case 105: code = 0x5100; break;
      case 106: code = 0x4700; break;
      case 107: code = 0x4F00; break;
      case 108: code = 0x5200; break;
      case 112: code = key_left_shift; break;
      case 113: code = key_right_shift; break;
      case 114: code = key_left_ctrl; break;
      case 115: code = key_right_ctrl; break;
      case 116: code = key_left_alt; break;
      case 117: code = key_right_alt; break;
      default: return;
    }
  }
  if (down)
    key_down(code);
  else
    key_up(code);
}
