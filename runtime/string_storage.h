#pragma once
// The state behind managed strings, open for the string operations and for
// tests that check its invariants. Nothing else should reach into it.
//
// One process-wide record: the record blocks and their free stack, the
// string heap with its address-ordered list, the temporary stack and the
// low area with its own list. Used by one thread only (see managed_string.h).
#include <cstddef>
#include <cstdint>

#include "runtime/managed_string.h"

// An entry of a list or of the temporary stack that no longer refers to a
// string. Never a valid record address.
inline managed_string* const string_hole = reinterpret_cast<managed_string*>(~uintptr_t{0});

// An array of record pointers (or holes) with room for capacity + 1 entries.
struct string_pointer_array {
  managed_string** entries;
  uint32_t count;
  uint32_t capacity;
};

constexpr uint32_t record_block_size = 65536;
constexpr uint32_t free_record_capacity_at_start = 65536;
constexpr size_t string_heap_size_at_start = 1048576;
constexpr uint32_t string_list_capacity_at_start = 65535;
constexpr uint32_t temp_stack_capacity_at_start = 65535;
constexpr uint32_t text_reserve = 32;  // kept free behind every new heap text
constexpr uint32_t low_area_size = 65536;
constexpr uint32_t low_area_first_offset = 256;
constexpr uint32_t descriptor_size = 4;  // two 16-bit words: length, offset

struct string_storage_state {
  bool ready;

  // Records: handed out from the current zero-filled block; released ones
  // are recycled through the free stack. Blocks are never given back.
  managed_string* record_block;
  uint32_t records_handed_out;
  managed_string** free_record_stack;
  uint32_t free_record_count;
  uint32_t free_record_capacity;

  // Texts: one growing byte area used like a stack with holes.
  uint8_t* string_heap;
  size_t heap_size;
  size_t heap_used;
  string_pointer_array string_list;  // heap strings, ordered by text address

  // Temporaries of the running statement; entry 0 is a floor, never used.
  string_pointer_array temp_string_stack;

  // Fixed area for texts addressable by a 16-bit offset; descriptors are
  // taken downward from low_top.
  uint8_t* low_string_area;
  uint32_t low_used;
  uint32_t low_top;
  string_pointer_array low_string_list;
};

extern string_storage_state string_storage;

// Creates the arrays, the first record block and the heap (once).
void string_storage_setup();

managed_string* record_take();
void record_release(managed_string* s);

// Closes holes in the heap and, when still short of room for need bytes,
// enlarges it to twice its size plus need.
void string_heap_compact(size_t need);
// Moves texts of the low area down over released ones; never grows.
void low_area_compact();

// Makes room for one more entry at index count (removing holes first).
void string_list_make_room(string_pointer_array& list, int32_t failure_number);
void temp_stack_make_room();

// Registers s on the temporary stack and marks it as a temporary.
void temp_register(managed_string* s);
// Appends s to the heap's list (growing it as needed).
void string_list_append(managed_string* s);
void low_list_append(managed_string* s);

// Writes length and text offset into the descriptor of an untracked
// low-area string.
void descriptor_refresh(managed_string* s);

inline size_t heap_offset(const managed_string* s) {
  return static_cast<size_t>(s->text - string_storage.string_heap);
}
inline uint32_t low_offset(const managed_string* s) {
  return static_cast<uint32_t>(s->text - string_storage.low_string_area);
}

// Checks the invariants of the storage; null when they hold, otherwise a
// short description of the first one broken. For tests and fuzzing.
inline const char* string_storage_fault() {
  const string_storage_state& g = string_storage;
  if (!g.ready) return nullptr;
  if (g.heap_used > g.heap_size) return "heap_used beyond the heap";
  const uint8_t* previous_end = g.string_heap;
  const uint8_t* heap_end = g.string_heap + g.heap_used;
  const string_pointer_array& list = g.string_list;
  if (list.count > list.capacity + 1) return "string_list count beyond its room";
  for (uint32_t i = 0; i < list.count; ++i) {
    const managed_string* s = list.entries[i];
    if (s == nullptr) return "null entry in string_list";
    if (s == string_hole) continue;
    if (s->list_index != i) return "list_index does not match the entry";
    if (s->in_low_area || s->is_read_only) return "foreign string in string_list";
    if (s->length < 0) return "negative length";
    if (s->text < previous_end) return "string_list out of address order";
    if (s->text + s->length > heap_end) return "text beyond heap_used";
    previous_end = s->text + s->length;
  }
  const string_pointer_array& stack = g.temp_string_stack;
  if (stack.count < 1 || stack.count > stack.capacity + 1) return "temp stack count out of range";
  if (stack.entries[0] == string_hole) return "temp stack floor is a hole";
  for (uint32_t i = 1; i < stack.count; ++i) {
    const managed_string* s = stack.entries[i];
    if (s == nullptr) return "null entry on the temp stack";
    if (s == string_hole) continue;
    if (s->temp_index != i || !s->is_temp) return "temp_index does not match the stack";
  }
  return nullptr;
}
