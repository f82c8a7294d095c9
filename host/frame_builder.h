#pragma once
// Frame building: the shown text page becomes a frame of 32-bit pixels in one
// of the three frame slots, on the display thread. Only the cells that need
// it are drawn; the rest is copied from the newest earlier frame.
#include <cstddef>
#include <cstdint>

// What frame building keeps from one turn to the next.
struct frame_memory {
  uint8_t* saved_cells;         // the page's cells as last drawn
  size_t saved_cells_size;      // bytes; 1 at start, which matches no page
  size_t saved_cells_capacity;
  uint32_t saved_palette[256];  // the page palette as last drawn
  uint8_t comparison_valid;     // saved cells, palette and newest frame agree
  uint8_t blink_phase;          // phases of the last frame
  uint8_t cursor_phase;
  int32_t cursor_column;        // 0-based cursor cell of the last frame, -1 none
  int32_t cursor_row;
  int32_t font;                 // font of the last frame
  uint8_t* page_cells;          // this turn's copy of the page's cells
  size_t page_cells_capacity;
};
extern frame_memory frame_builder_memory;

// One turn: choose a slot, draw what changed, publish the frame (or, when
// nothing changed, release the slot and still publish a new number).
// Display thread only.
void build_frame();

// Scan lines of the cursor inside a cell of cell_height rows for the shape
// first_line..last_line; empty when first > last.
struct cursor_span {
  int32_t first;
  int32_t last;
};
cursor_span cursor_rows(int32_t first_line, int32_t last_line, int32_t cell_height);
