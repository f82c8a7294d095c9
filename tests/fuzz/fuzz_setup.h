#pragma once
// Process set-up shared by the fuzz targets: a message box would block the
// run, so every box answers at once, and the string storage is made ready.
// Header only: the targets link nothing but runtime, its message boxes and
// platform.
#include "platform/message_box.h"
#include "runtime/managed_string.h"

inline box_answer answer_at_once(const char*, const char*, box_buttons, bool) { return box_answer::ok; }

// Call first in every input; the set-up runs once per process.
inline void prepare_fuzz_process() {
  static const bool ready = [] {
    set_message_box_hook(answer_at_once);
    string_storage_init();
    return true;
  }();
  (void)ready;
}
