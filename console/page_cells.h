#pragma once
// Stores into cells and cursor fields that the display thread may be reading
// at the same moment. Every such store is a relaxed atomic one; bulk moves go
// word by word. Only the console's own files include this.
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "console/text_page.h"

inline uint16_t make_cell(uint8_t character, uint8_t attribute) {
  return static_cast<uint16_t>(character | (attribute << 8));
}

inline void store_cell(uint8_t* cells, size_t index, uint16_t cell) {
  std::atomic_ref<uint16_t>(reinterpret_cast<uint16_t*>(cells)[index])
      .store(cell, std::memory_order_relaxed);
}

// Fills count cells starting at index with one value.
void fill_cells(uint8_t* cells, size_t index, size_t count, uint16_t cell);

// Copies bytes from src to dst front to back, so it also serves a move down
// to lower addresses (the scroll). Both must be 2-byte aligned.
void move_cell_bytes(uint8_t* dst, const uint8_t* src, size_t bytes);

inline void store_i16(int16_t& field, int16_t value) {
  std::atomic_ref<int16_t>(field).store(value, std::memory_order_relaxed);
}
inline void store_u8(uint8_t& field, uint8_t value) {
  std::atomic_ref<uint8_t>(field).store(value, std::memory_order_relaxed);
}

// Page-table records, for the page operations.
text_page* page_record_take();             // zero-filled, or nullptr
void page_record_release(text_page* p);
