// Frame building on one thread while another rewrites the page and a third
// takes frames over the way the window thread does: the slot lock and the
// page's atomic accessors must keep this free of data races.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "console/text_page.h"
#include "host/display_tables.h"
#include "host/frame_builder.h"
#include "host/frame_slots.h"
#include "host/palette_tables.h"
#include "runtime/lifecycle_flags.h"

namespace {

TEST(frame_handover, building_presenting_and_page_writes_run_together) {
  load_display_tables();
  frame_slots_init();
  alignas(8) static uint8_t cells[80 * 25 * 2];
  static uint32_t palette[256];
  for (int i = 0; i < 80 * 25; ++i) {
    cells[i * 2] = ' ';
    cells[i * 2 + 1] = 7;
  }
  for (int i = 0; i < 16; ++i) palette[i] = palette_256[i];
  static text_page page{};
  page.is_valid = page.is_text = 1;
  page.width = 80;
  page.height = 25;
  page.bytes_per_cell = 2;
  page.font = 16;
  page.cursor_column = page.cursor_row = 1;
  page.cursor_first_line = page.cursor_last_line = 4;
  page.cursor_visible = 1;
  page.cells = cells;
  page.palette = palette;
  shown_page.store(&page);

  std::atomic<bool> done{false};
  std::thread writer([&] {
    for (int n = 0; !done.load(); ++n) {
      std::atomic_ref<uint8_t>(cells[(n % 2000) * 2]).store(static_cast<uint8_t>('a' + n % 26), std::memory_order_relaxed);
      set_cursor(page, static_cast<int16_t>(1 + n % 80), static_cast<int16_t>(1 + n % 25));
      std::this_thread::yield();
    }
  });
  std::thread window([&] {
    uint64_t checksum = 0;
    while (!done.load()) {
      const frame_slot* shown = nullptr;
      {
        std::lock_guard<std::mutex> hold(frame_slot_lock);
        int newest = -1;
        for (int i = 0; i < frame_slot_count; ++i) {
          if (frame_slots[i].state == slot_ready &&
              (newest < 0 || frame_slots[i].frame_number > frame_slots[newest].frame_number)) {
            newest = i;
          }
        }
        if (newest >= 0) {
          for (frame_slot& s : frame_slots) {
            if ((s.state == slot_ready || s.state == slot_shown) && s.frame_number < frame_slots[newest].frame_number) {
              s.state = slot_free;
            }
          }
          frame_slots[newest].state = slot_shown;
        }
        for (const frame_slot& s : frame_slots) {
          if (s.state == slot_shown) shown = &s;
        }
      }
      // The upload reads the shown frame's pixels outside the lock.
      if (shown) {
        for (int i = 0; i < shown->width * shown->height; i += 97) checksum += shown->pixels[i];
      }
      std::this_thread::yield();
    }
    EXPECT_NE(checksum, 0u);
  });
  for (int turn = 0; turn < 300; ++turn) {
    build_frame();
    frame_counter.fetch_add(1);
    std::this_thread::yield();
  }
  done.store(true);
  writer.join();
  window.join();
  EXPECT_GT(latest_frame_number, 0u);
}

}  // namespace
