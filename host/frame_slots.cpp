/*
 * Holds the slots, their counters and their lock, and resets them together under that lock.
 */
#include "host/frame_slots.h"

#include <cstdlib>

frame_slot frame_slots[frame_slot_count] = {
    {slot_free, 0, nullptr, 0, 0, 0},
    {slot_free, 0, nullptr, 0, 0, 0},
    {slot_free, 0, nullptr, 0, 0, 0},
};
uint64_t next_frame_number = 1;
uint64_t latest_frame_number = 0;
std::mutex frame_slot_lock;

void frame_slots_init() {
  std::lock_guard<std::mutex> hold(frame_slot_lock);
  for (frame_slot& s : frame_slots) {
    // Must precede the reset below, which overwrites the slot's pointer; freeing null does
    // nothing.
    std::free(s.pixels);
    s = {slot_free, 0, nullptr, 0, 0, 0};
  }
  next_frame_number = 1;
  latest_frame_number = 0;
}
