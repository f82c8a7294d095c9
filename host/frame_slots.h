#pragma once
// Three slots through which finished frames pass from the display thread
// (build_frame) to the window thread (present_frame). Slot states, numbers
// and latest_frame_number change only under frame_slot_lock; pixels are
// written only by build_frame, only into its building slot, outside the lock.
#include <cstdint>
#include <mutex>

enum : int32_t { slot_free = 1, slot_building = 2, slot_ready = 3, slot_shown = 4 };

struct frame_slot {
  int32_t state;
  uint64_t frame_number;   // 0 when never used
  uint32_t* pixels;        // 0xAARRGGBB, rows top first; std::malloc'd
  int32_t width;
  int32_t height;
  int32_t capacity;        // bytes; the buffer only grows
};

constexpr int frame_slot_count = 3;
extern frame_slot frame_slots[frame_slot_count];
extern uint64_t next_frame_number;     // starts at 1
extern uint64_t latest_frame_number;   // published at the end of every turn
extern std::mutex frame_slot_lock;

// Start-up: all slots free, number 0, no buffer (any old buffer is freed);
// next_frame_number 1, latest_frame_number 0.
void frame_slots_init();
