// The main routine prints and scrolls while the display thread reads the
// same page without a lock; the reads must be well-defined and see only
// values that were written.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "console/text_page.h"
#include "runtime/managed_string.h"

namespace {

TEST(page_race, printing_and_reading_the_shown_page_at_once) {
  string_storage_init();
  create_text_screen();
  std::atomic<bool> done{false};

  std::thread printer([&done] {
    std::string line = "0123456789abcdefghij";
    managed_string m{};
    m.text = reinterpret_cast<uint8_t*>(line.data());
    m.length = static_cast<int32_t>(line.size());
    for (int i = 0; i < 3000; ++i) {
      print_text(&m, i % 3 == 0);  // lines that wrap and scroll
      if (i % 500 == 0) {
        set_cursor_visible(*output_page.load(), i % 1000 == 0);
        static uint8_t clear_byte = 12;
        managed_string clear{&clear_byte, 1, 0, nullptr, 0, 0, 0, 0, 0, 1, nullptr};
        print_text(&clear, 0);
      }
    }
    done.store(true);
  });

  const text_page& shown = *shown_page.load();
  std::vector<uint8_t> cells(size_t(shown.width) * shown.height * 2);
  int bad = 0;
  int reads = 0;
  while (!done.load() || reads == 0) {
    read_page_cells(shown, cells.data(), cells.size());
    page_cursor c = read_page_cursor(shown);
    if (c.column < 1 || c.column > 80 || c.row < 1 || c.row > 25) ++bad;
    for (size_t i = 0; i < cells.size(); i += 2) {
      uint8_t ch = cells[i];
      bool known = ch == ' ' || (ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'j');
      if (!known || cells[i + 1] != 7) ++bad;
    }
    ++reads;
  }
  printer.join();
  EXPECT_EQ(bad, 0);
  EXPECT_EQ(read_palette_entry(shown, 7), 0xFFAAAAAAu);
}

}  // namespace
