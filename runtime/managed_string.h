#pragma once
// Managed strings: counted byte texts cut from one growing string heap,
// records from large blocks, temporaries registered on a stack that the
// statement clean-up empties. Literals are wrapped, never copied.
//
// Single-threaded by design: start-up uses the storage before the main
// routine starts, then only the main routine's thread touches it (printing
// and line input run on that thread too). Nothing here takes a lock.
//
// "Consumes" below means: when the argument is a temporary, the operation
// releases it (or takes over its text), so the clean-up finds its entry gone.
#include <cstdint>

struct managed_string {
  uint8_t* text;            // first byte of the text (no terminating zero)
  int32_t length;
  uint8_t in_low_area;
  uint16_t* descriptor;     // untracked low-area strings: (length, offset)
  uint16_t descriptor_pos;
  uint32_t list_index;      // entry in string_list (or low_string_list)
  uint8_t is_temp;
  uint32_t temp_index;      // entry on temp_string_stack; 0 means none
  uint8_t is_fixed;         // fixed-length: never used here
  uint8_t is_read_only;     // a literal: never written, moved or released
  void* field_link;         // always null here
};

// Creates the storage (if not yet there) plus the two low-area constants.
// Calling it again does nothing.
void string_storage_init();

extern managed_string* empty_string;      // length 0; ends a printed line
extern managed_string* one_space_string;  // one blank; pads print zones

// A heap string of that length, text not initialised; a temporary when
// track is set, otherwise a permanent that lives until string_free.
managed_string* string_new_temp(uint32_t length, bool track);
// Read-only temporaries over the caller's bytes (no copy); null gives "".
managed_string* string_from_c_text(const char* text);
managed_string* string_from_text(const char* text, int32_t length);
// A string in the fixed low area (start-up only).
managed_string* string_new_low(uint32_t length, bool track);
void string_free(managed_string* s);

// dst = src; consumes src. A heap temporary's text is taken over.
managed_string* string_assign(managed_string* dst, managed_string* src);
// a + b; consumes both when a new string is built. With an empty operand
// the other operand itself comes back and nothing is consumed.
managed_string* string_concat(managed_string* a, managed_string* b);
// First / last n bytes (n clamped to 0..length); s itself when n covers it,
// a heap temporary shortened in place, otherwise a new temporary (consumes s).
managed_string* string_left(managed_string* s, int32_t n);
managed_string* string_right(managed_string* s, int32_t n);
// 1-based position of t in s from start (1 unless start_given), 0 if none.
int32_t string_find(int32_t start, managed_string* s, managed_string* t, bool start_given);
// -1 when the bytes are equal, 0 otherwise.
int32_t string_equal(managed_string* a, managed_string* b);
// Releases every temporary above base and hands value back unchanged.
int32_t release_temp_strings(uint32_t base, int32_t value);

// Current count of the temp_string_stack (the main routine's base).
uint32_t temp_string_count();
