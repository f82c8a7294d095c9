// One thread presses keys while another reads them, as the window thread
// and the main routine do: every key arrives once, whole and in order.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "console/key_events.h"
#include "runtime/managed_string.h"

namespace {

constexpr int press_count = 20000;

bool queue_has_room() {
  uint8_t tail = key_queue.queue_tail.load();
  uint8_t next = tail + 2 == 62 ? 30 : tail + 2;
  return next != key_queue.queue_head.load();
}

TEST(key_queue_race, keys_pressed_on_one_thread_arrive_whole_on_another) {
  string_storage_init();
  const uint32_t base = temp_string_count();

  std::thread producer([] {
    for (int i = 0; i < press_count; ++i) {
      while (!queue_has_room()) std::this_thread::yield();
      // Alternate one-byte and two-byte entries so a torn one would show.
      if (i % 2)
        key_down('a' + i % 26);
      else
        key_down(0x3B00 + (i % 10) * 256);  // F1..F10
    }
  });

  int received = 0;
  int mismatches = 0;
  while (received < press_count) {
    managed_string* s = read_key();
    if (s->length > 0) {
      bool ok = received % 2 ? s->length == 1 && s->text[0] == 'a' + received % 26
                             : s->length == 2 && s->text[0] == 0 && s->text[1] == 59 + received % 10;
      if (!ok) ++mismatches;
      ++received;
    }
    release_temp_strings(base, 0);
  }
  producer.join();
  EXPECT_EQ(mismatches, 0);
  EXPECT_EQ(read_key()->length, 0);
}

}  // namespace
