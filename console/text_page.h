#pragma once
// The text page: 80x25 cells of (character, attribute), a scrolling view
// and a cursor. The main routine is the only writer; the display thread
// reads the shown page without a lock through the read_* accessors below,
// which, like every write to cells and cursor fields, go through relaxed
// atomic accesses so the concurrent read is well-defined.
#include <atomic>
#include <cstddef>
#include <cstdint>

struct managed_string;

struct text_page {
  void* lock_ref;
  uint64_t lock_id;
  uint8_t is_valid;
  uint8_t is_text;
  uint8_t is_console;
  uint16_t width;
  uint16_t height;
  uint8_t bytes_per_cell;
  uint8_t bits_per_cell;
  uint32_t colour_mask;
  uint16_t screen_mode;
  uint32_t fg_colour;
  uint32_t bg_colour;
  uint32_t draw_colour;
  int32_t font;
  int16_t view_top;
  int16_t view_bottom;
  int16_t cursor_column;
  int16_t cursor_row;
  uint8_t cursor_visible;
  uint8_t cursor_first_line;
  uint8_t cursor_last_line;
  uint8_t* cells;
  uint32_t page_flags;       // 1 owns palette, 2 screen page, 4 made by copy_page
  uint32_t* palette;         // 256 entries 0xAARRGGBB
  int32_t transparent_colour;
  uint8_t pending_wrap;
  uint8_t print_mode;
  int32_t table_index;       // position in the page table; the handle is its negative
};

constexpr uint32_t page_owns_palette = 1;
constexpr uint32_t page_is_screen = 2;
constexpr uint32_t page_is_copy = 4;

extern const uint32_t default_palette[16];
alignas(8) extern uint8_t video_memory[65536];  // eight screen pages of 4096 bytes

// Handles of the eight screen pages, by page number.
extern int32_t screen_pages[8];

// Page records never move once made, so these pointers stay valid.
extern std::atomic<text_page*> output_page;
extern std::atomic<text_page*> shown_page;

void create_text_screen();
// A handle of 0..7 names a screen page, a negative one a page-table record.
text_page* page_from_handle(int32_t handle);   // nullptr when not in use
uint8_t page_attribute(const text_page& p);    // attribute of the current colours

void put_char(uint8_t c);
void new_line();
void print_text(managed_string* text, int newline);
void fit_item(managed_string* item);
void next_print_zone();
void set_view_rows(int32_t top, int32_t bottom);
void clear_text_view();

int32_t copy_page(int32_t handle);
void copy_cells(int32_t source, int32_t destination);
void free_page(int32_t handle);
void set_output_page(int32_t handle);
int32_t output_page_handle();
int32_t shown_page_handle();

// Race-free access for fields the display thread reads.
struct page_cursor {
  int16_t column;
  int16_t row;
  uint8_t visible;
  uint8_t first_line;
  uint8_t last_line;
};
page_cursor read_page_cursor(const text_page& p);
void read_page_cells(const text_page& p, uint8_t* out, size_t bytes);
uint32_t read_palette_entry(const text_page& p, int index);

// Writer-side helpers for the cursor fields read by the display thread.
void set_cursor(text_page& p, int16_t column, int16_t row);
void set_cursor_visible(text_page& p, uint8_t visible);
