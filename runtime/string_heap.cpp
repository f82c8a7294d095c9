// The string storage: record blocks, the heap and its list, the temporary
// stack, the low area; creation and release of strings.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "runtime/error_gate.h"
#include "runtime/string_storage.h"

string_storage_state string_storage{};
managed_string* empty_string = nullptr;
managed_string* one_space_string = nullptr;

namespace {

// Critical numbers for exhausted memory; raise_error ends the process.
constexpr int32_t free_record_stack_exhausted = 508;  // also a record block
constexpr int32_t low_list_exhausted = 509;
constexpr int32_t string_list_exhausted = 510;
constexpr int32_t temp_stack_exhausted = 511;
constexpr int32_t string_heap_exhausted = 512;
constexpr int32_t low_area_full = 513;
constexpr int32_t low_descriptors_full = 514;

[[noreturn]] void storage_exhausted(int32_t number) {
  raise_error(number);
  std::abort();  // raise_error never returns for these numbers
}

template <typename T>
T* allocate_zeroed(size_t count, int32_t failure_number) {
  void* p = std::calloc(count, sizeof(T));
  if (p == nullptr) storage_exhausted(failure_number);
  return static_cast<T*>(p);
}

template <typename T>
T* enlarge(T* old, size_t count, int32_t failure_number) {
  void* p = std::realloc(old, count * sizeof(T));
  if (p == nullptr) storage_exhausted(failure_number);
  return static_cast<T*>(p);
}

// Doubled capacity of a list or stack, or a critical error when it would
// no longer fit its 32-bit count.
uint32_t doubled_capacity(uint32_t capacity, int32_t failure_number) {
  if (capacity > (UINT32_MAX - 1) / 2) storage_exhausted(failure_number);
  return capacity * 2;
}

bool needs_room(const string_pointer_array& a) { return a.count > a.capacity; }

void make_array(string_pointer_array& a, uint32_t capacity, uint32_t count, int32_t failure_number) {
  a.entries = allocate_zeroed<managed_string*>(size_t{capacity} + 1, failure_number);
  a.capacity = capacity;
  a.count = count;
}

}  // namespace

void string_storage_setup() {
  string_storage_state& g = string_storage;
  if (g.ready) return;
  g.record_block = allocate_zeroed<managed_string>(record_block_size, free_record_stack_exhausted);
  g.records_handed_out = 0;
  g.free_record_stack = allocate_zeroed<managed_string*>(free_record_capacity_at_start, free_record_stack_exhausted);
  g.free_record_capacity = free_record_capacity_at_start;
  g.free_record_count = 0;
  g.string_heap = allocate_zeroed<uint8_t>(string_heap_size_at_start, string_heap_exhausted);
  g.heap_size = string_heap_size_at_start;
  g.heap_used = 0;
  make_array(g.string_list, string_list_capacity_at_start, 0, string_list_exhausted);
  // Entry 0 stays unused so that a temp_index of 0 can mean "not on the stack".
  make_array(g.temp_string_stack, temp_stack_capacity_at_start, 1, temp_stack_exhausted);
  g.low_string_area = allocate_zeroed<uint8_t>(low_area_size, low_area_full);
  g.low_used = low_area_first_offset;
  g.low_top = low_area_size;
  make_array(g.low_string_list, string_list_capacity_at_start, 0, low_list_exhausted);
  g.ready = true;
}

void string_storage_init() {
  string_storage_setup();
  if (empty_string != nullptr) return;
  empty_string = string_new_low(0, false);
  one_space_string = string_new_low(1, false);
  one_space_string->text[0] = ' ';
}

// ---- records ----

managed_string* record_take() {
  string_storage_state& g = string_storage;
  if (g.free_record_count > 0) {
    managed_string* r = g.free_record_stack[--g.free_record_count];
    *r = managed_string{};
    return r;
  }
  if (g.records_handed_out == record_block_size) {
    // The old block stays allocated: its records are still in use.
    g.record_block = allocate_zeroed<managed_string>(record_block_size, free_record_stack_exhausted);
    g.records_handed_out = 0;
  }
  return &g.record_block[g.records_handed_out++];
}

void record_release(managed_string* s) {
  string_storage_state& g = string_storage;
  if (g.free_record_count == g.free_record_capacity) {
    const uint32_t capacity = doubled_capacity(g.free_record_capacity, free_record_stack_exhausted);
    g.free_record_stack = enlarge(g.free_record_stack, capacity, free_record_stack_exhausted);
    g.free_record_capacity = capacity;
  }
  g.free_record_stack[g.free_record_count++] = s;
}

// ---- lists and the temporary stack ----

void string_list_make_room(string_pointer_array& list, int32_t failure_number) {
  if (!needs_room(list)) return;
  uint32_t live = 0;
  for (uint32_t i = 0; i < list.count; ++i) {
    managed_string* s = list.entries[i];
    if (s == string_hole) continue;
    s->list_index = live;
    list.entries[live++] = s;
  }
  list.count = live;
  if (uint64_t{list.count} * 2 >= list.capacity) {
    const uint32_t capacity = doubled_capacity(list.capacity, failure_number);
    list.entries = enlarge(list.entries, size_t{capacity} + 1, failure_number);
    list.capacity = capacity;
  }
}

void temp_stack_make_room() {
  string_pointer_array& stack = string_storage.temp_string_stack;
  if (!needs_room(stack)) return;
  if (uint64_t{stack.count} * 2 >= stack.capacity) {
    const uint32_t old_entries = stack.capacity + 1;
    const uint32_t capacity = doubled_capacity(stack.capacity, temp_stack_exhausted);
    stack.entries = enlarge(stack.entries, size_t{capacity} + 1, temp_stack_exhausted);
    std::memset(stack.entries + old_entries, 0, (size_t{capacity} + 1 - old_entries) * sizeof(managed_string*));
    stack.capacity = capacity;
  }
}

void temp_register(managed_string* s) {
  temp_stack_make_room();
  string_pointer_array& stack = string_storage.temp_string_stack;
  s->temp_index = stack.count;
  stack.entries[stack.count++] = s;
  s->is_temp = 1;
}

void string_list_append(managed_string* s) {
  string_pointer_array& list = string_storage.string_list;
  string_list_make_room(list, string_list_exhausted);
  s->list_index = list.count;
  list.entries[list.count++] = s;
}

void low_list_append(managed_string* s) {
  string_pointer_array& list = string_storage.low_string_list;
  string_list_make_room(list, low_list_exhausted);
  s->list_index = list.count;
  list.entries[list.count++] = s;
}

// ---- compaction ----

void string_heap_compact(size_t need) {
  string_storage_state& g = string_storage;
  const string_pointer_array& list = g.string_list;
  if (list.count > 0) {
    uint8_t* write = g.string_heap;
    for (uint32_t i = 0; i < list.count; ++i) {
      managed_string* s = list.entries[i];
      if (s == string_hole) continue;
      // Texts with a small gap in front keep their place (and the reserve
      // of the text before them).
      if (s->text - write > static_cast<ptrdiff_t>(text_reserve)) {
        if (s->length > 0) std::memmove(write, s->text, static_cast<size_t>(s->length));
        s->text = write;
      }
      write = s->text + s->length;
    }
    g.heap_used = static_cast<size_t>(write - g.string_heap);
  }
  if (g.heap_used * 2 + need + text_reserve >= g.heap_size) {
    const size_t size = g.heap_size * 2 + need;
    const uintptr_t old_base = reinterpret_cast<uintptr_t>(g.string_heap);
    g.string_heap = enlarge(g.string_heap, size, string_heap_exhausted);
    g.heap_size = size;
    for (uint32_t i = 0; i < list.count; ++i) {
      managed_string* s = list.entries[i];
      if (s == string_hole) continue;
      s->text = g.string_heap + (reinterpret_cast<uintptr_t>(s->text) - old_base);
    }
  }
}

void low_area_compact() {
  string_storage_state& g = string_storage;
  const string_pointer_array& list = g.low_string_list;
  uint8_t* write = g.low_string_area + low_area_first_offset;
  for (uint32_t i = 0; i < list.count; ++i) {
    managed_string* s = list.entries[i];
    if (s == string_hole) continue;
    if (s->text != write) {
      if (s->length > 0) std::memmove(write, s->text, static_cast<size_t>(s->length));
      s->text = write;
      descriptor_refresh(s);
    }
    write = s->text + s->length;
  }
  g.low_used = static_cast<uint32_t>(write - g.low_string_area);
}

void descriptor_refresh(managed_string* s) {
  if (s->descriptor == nullptr) return;
  s->descriptor[0] = static_cast<uint16_t>(s->length);
  s->descriptor[1] = static_cast<uint16_t>(low_offset(s));
}

// ---- creation ----

managed_string* string_new_temp(uint32_t length, bool track) {
  string_storage_setup();
  string_storage_state& g = string_storage;
  // The record's length is signed: a text beyond that cannot be held.
  if (length > static_cast<uint32_t>(INT32_MAX)) storage_exhausted(string_heap_exhausted);
  const size_t need = size_t{length} + text_reserve;
  if (g.heap_used + need > g.heap_size) string_heap_compact(need);
  managed_string* s = record_take();
  s->length = static_cast<int32_t>(length);
  s->text = g.string_heap + g.heap_used;
  g.heap_used += need;
  string_list_append(s);
  if (track) temp_register(s);
  return s;
}

managed_string* string_from_text(const char* text, int32_t length) {
  string_storage_setup();
  managed_string* s = record_take();
  // Never written through: the record is marked read-only.
  s->text = reinterpret_cast<uint8_t*>(const_cast<char*>(text));
  s->length = (text == nullptr || length < 0) ? 0 : length;
  temp_register(s);
  s->is_read_only = 1;
  return s;
}

managed_string* string_from_c_text(const char* text) {
  const size_t length = text == nullptr ? 0 : std::strlen(text);
  return string_from_text(text, static_cast<int32_t>(std::min<size_t>(length, INT32_MAX)));
}

managed_string* string_new_low(uint32_t length, bool track) {
  string_storage_setup();
  string_storage_state& g = string_storage;
  const uint32_t reserved = track ? 0 : descriptor_size;
  auto fits = [&] { return uint64_t{g.low_used} + length + reserved <= g.low_top; };
  if (!fits()) {
    low_area_compact();
    if (uint64_t{g.low_used} + length > g.low_top) storage_exhausted(low_area_full);
    if (!fits()) storage_exhausted(low_descriptors_full);
  }
  managed_string* s = record_take();
  s->in_low_area = 1;
  s->text = g.low_string_area + g.low_used;
  s->length = static_cast<int32_t>(length);
  g.low_used += length;
  low_list_append(s);
  if (track) {
    temp_register(s);
  } else {
    g.low_top -= descriptor_size;
    s->descriptor_pos = static_cast<uint16_t>(g.low_top);
    s->descriptor = reinterpret_cast<uint16_t*>(g.low_string_area + g.low_top);
    descriptor_refresh(s);
  }
  return s;
}

// ---- release ----

void string_free(managed_string* s) {
  if (s == nullptr) return;
  string_storage_state& g = string_storage;
  if (s->temp_index != 0) {
    string_pointer_array& stack = g.temp_string_stack;
    stack.entries[s->temp_index] = string_hole;
    while (stack.count > 1 && stack.entries[stack.count - 1] == string_hole) --stack.count;
  }
  if (!s->is_fixed && !s->is_read_only) {
    if (s->in_low_area) {
      string_pointer_array& list = g.low_string_list;
      list.entries[s->list_index] = string_hole;
      if (s->list_index + 1 == list.count) --list.count;
    } else {
      string_pointer_array& list = g.string_list;
      list.entries[s->list_index] = string_hole;
      while (list.count > 0 && list.entries[list.count - 1] == string_hole) --list.count;
      if (list.count > 0) {
        const managed_string* last = list.entries[list.count - 1];
        g.heap_used = std::min(heap_offset(last) + static_cast<size_t>(last->length) + text_reserve, g.heap_size);
      } else {
        g.heap_used = 0;
      }
    }
  }
  record_release(s);
}

int32_t release_temp_strings(uint32_t base, int32_t value) {
  string_storage_setup();
  string_pointer_array& stack = string_storage.temp_string_stack;
  // Entry 0 is the floor: popping it would make temp_index 0 ambiguous.
  if (base < 1) base = 1;
  while (stack.count > base) {
    --stack.count;
    managed_string* s = stack.entries[stack.count];
    if (s != string_hole && s != nullptr) string_free(s);
  }
  return value;
}

uint32_t temp_string_count() {
  string_storage_setup();
  return string_storage.temp_string_stack.count;
}
