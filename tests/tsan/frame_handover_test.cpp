// Frame building on one thread while another rewrites the page and a third
// takes frames over the way the window thread does: the slot lock and the
// page's atomic accessors must keep this free of data races.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "console/text_page.h"
#include "host/frame_builder.h"
#include "host/frame_slots.h"
#include "host/window_presentation.h"
#include "runtime/lifecycle_flags.h"
#include "tests/support/frame_test_page.h"

namespace {

TEST(frame_handover, building_presenting_and_page_writes_run_together) {
  static frame_test_page screen;
  show_frame_test_page(screen);
  screen.page.cursor_visible = 1;
  uint8_t* const cells = screen.cells;
  text_page& page = screen.page;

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
        int32_t shown_before = -1;
        choose_presented_slot(frame_slots, shown_before);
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
