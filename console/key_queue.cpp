// The key queue: sixteen two-byte slots at byte offsets 30..60, one producer
// (the window thread) and one consumer (the main routine). Each side writes
// only its own offset and publishes it with a release store after touching
// the slot, so an entry is never seen half-written and needs no lock.
#include <atomic>

#include "console/key_events.h"
#include "platform/threads.h"
#include "runtime/lifecycle_flags.h"
#include "runtime/managed_string.h"

key_queue_record key_queue;

namespace {

constexpr uint8_t first_slot = 30;
constexpr uint8_t past_last_slot = 62;

uint8_t next_offset(uint8_t offset) {
  offset = static_cast<uint8_t>(offset + 2);
  return offset == past_last_slot ? first_slot : offset;
}

uint8_t slot_load(uint8_t offset) {
  return std::atomic_ref<uint8_t>(key_queue.bytes[offset]).load(std::memory_order_relaxed);
}

void slot_store(uint8_t offset, uint8_t value) {
  std::atomic_ref<uint8_t>(key_queue.bytes[offset]).store(value, std::memory_order_relaxed);
}

bool key_queue_take(uint8_t* character, uint8_t* scan) {
  uint8_t head = key_queue.queue_head.load(std::memory_order_relaxed);
  if (head == key_queue.queue_tail.load(std::memory_order_acquire)) return false;
  *character = slot_load(head);
  *scan = slot_load(static_cast<uint8_t>(head + 1));
  key_queue.queue_head.store(next_offset(head), std::memory_order_release);
  return true;
}

}  // namespace

bool key_queue_append(uint8_t character, uint8_t scan) {
  uint8_t tail = key_queue.queue_tail.load(std::memory_order_relaxed);
  uint8_t new_tail = next_offset(tail);
  if (new_tail == key_queue.queue_head.load(std::memory_order_acquire)) return false;
  slot_store(tail, character);
  slot_store(static_cast<uint8_t>(tail + 1), scan);
  key_queue.queue_tail.store(new_tail, std::memory_order_release);
  return true;
}

managed_string* read_key() {
  if (pending_error.load(std::memory_order_relaxed) != 0) return string_new_temp(0, true);
  sleep_ms(0);
  uint8_t character, scan;
  if (!key_queue_take(&character, &scan)) return string_new_temp(0, true);
  if (character != 0 || scan == 0) {
    managed_string* s = string_new_temp(1, true);
    s->text[0] = character;
    return s;
  }
  managed_string* s = string_new_temp(2, true);
  s->text[0] = 0;
  s->text[1] = scan;
  return s;
}
