/*
 * Feeds key events to the console and waits for results by polling. type_text and type_keys go
 * through press_key, which holds back while queued_keys reports twelve or more waiting keys, so
 * something must be draining the queue during long input.
 */
#include "tests/support/key_typing.h"

#include <chrono>
#include <thread>

#include "console/key_events.h"

int queued_keys() {
  // Head and tail step by 2 around a ring of 32: head 30 and tail 2 give 4 / 2 = 2 keys.
  const int head = key_queue.queue_head.load();
  const int tail = key_queue.queue_tail.load();
  return ((tail - head + 32) % 32) / 2;
}

void press_key(int key, int modifiers) {
  // Leave the reader time to drain the queue, which drops a 16th key.
  while (queued_keys() >= 12) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  if (key >= special_key) {
    special_key_event(key - special_key, true);
    special_key_event(key - special_key, false);
  } else {
    char_key_event(key, true, modifiers);
    char_key_event(key, false, modifiers);
  }
}

void type_text(const std::string& text) {
  for (unsigned char c : text) press_key(c);
}

void type_keys(const std::vector<int>& keys) {
  for (int k : keys) press_key(k);
}

bool becomes_true(const std::function<bool()>& condition, int ms) {
  for (int waited = 0; waited < ms; waited += 5) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // A last check after the final sleep; with ms at 0 it is the only one.
  return condition();
}
