// Operations on managed strings: assignment, concatenation, cutting,
// searching, comparing. Temporaries are reused rather than copied wherever
// the rules allow.
#include <cstdlib>
#include <cstring>

#include "runtime/error_gate.h"
#include "runtime/string_storage.h"

namespace {

constexpr int32_t string_heap_exhausted = 512;
constexpr int32_t low_area_full = 513;

void copy_bytes(uint8_t* to, const uint8_t* from, int32_t n) {
  // Overlap-safe: a source passed over during in-place growth may lie in the way.
  if (n > 0) std::memmove(to, from, static_cast<size_t>(n));
}

bool owns_heap_text(const managed_string* s) {
  return !s->is_fixed && !s->is_read_only && !s->in_low_area;
}

// Index of the next live entry after index, passing over holes and over
// src when src is a temporary; list.count when there is none.
uint32_t next_live_entry(const string_pointer_array& list, uint32_t index, const managed_string* src) {
  uint32_t j = index + 1;
  while (j < list.count &&
         (list.entries[j] == string_hole || (src->is_temp && list.entries[j] == src)))
    ++j;
  return j;
}

// Where a passed-over source sits after dst in the same list, its entry
// must survive when the list is cut back behind dst.
uint32_t kept_count(const string_pointer_array& list, const managed_string* dst,
                    const managed_string* src) {
  const bool src_listed = src->is_temp && !src->is_fixed && !src->is_read_only &&
                          src->in_low_area == dst->in_low_area && src->list_index > dst->list_index &&
                          src->list_index < list.count && list.entries[src->list_index] == src;
  return (src_listed ? src->list_index : dst->list_index) + 1;
}

void heap_relocate(managed_string* dst, const managed_string* src, int32_t n) {
  string_storage_state& g = string_storage;
  g.string_list.entries[dst->list_index] = string_hole;
  if (g.heap_used + static_cast<size_t>(n) > g.heap_size) string_heap_compact(static_cast<size_t>(n));
  string_list_append(dst);
  dst->text = g.string_heap + g.heap_used;
  dst->length = n;
  g.heap_used += static_cast<size_t>(n);  // no reserve behind a relocated text
  copy_bytes(dst->text, src->text, n);
}

void heap_grow(managed_string* dst, const managed_string* src, int32_t n) {
  string_storage_state& g = string_storage;
  string_pointer_array& list = g.string_list;
  const uint32_t next = next_live_entry(list, dst->list_index, src);
  if (next < list.count) {
    if (dst->text + n > list.entries[next]->text) {
      heap_relocate(dst, src, n);
    } else {
      copy_bytes(dst->text, src->text, n);
      dst->length = n;
    }
    return;
  }
  list.count = kept_count(list, dst, src);
  const size_t end = heap_offset(dst) + static_cast<size_t>(n);
  if (end > g.heap_size) {
    heap_relocate(dst, src, n);
    return;
  }
  copy_bytes(dst->text, src->text, n);
  dst->length = n;
  g.heap_used = end;  // the reserve behind the text is used up
  if (list.entries[list.count - 1] != dst) {
    const managed_string* last = list.entries[list.count - 1];
    const size_t last_end = heap_offset(last) + static_cast<size_t>(last->length);
    if (last_end > g.heap_used) g.heap_used = last_end;
  }
}

void low_relocate(managed_string* dst, const managed_string* src, int32_t n) {
  string_storage_state& g = string_storage;
  g.low_string_list.entries[dst->list_index] = string_hole;
  if (uint64_t{g.low_used} + static_cast<uint32_t>(n) > g.low_top) {
    low_area_compact();
    if (uint64_t{g.low_used} + static_cast<uint32_t>(n) > g.low_top) {
      raise_error(low_area_full);
      std::abort();  // raise_error never returns for this number
    }
  }
  low_list_append(dst);
  dst->text = g.low_string_area + g.low_used;
  dst->length = n;
  g.low_used += static_cast<uint32_t>(n);
  copy_bytes(dst->text, src->text, n);
}

void low_grow(managed_string* dst, const managed_string* src, int32_t n) {
  string_storage_state& g = string_storage;
  string_pointer_array& list = g.low_string_list;
  const uint32_t next = next_live_entry(list, dst->list_index, src);
  if (next < list.count) {
    if (dst->text + n > list.entries[next]->text) {
      low_relocate(dst, src, n);
    } else {
      copy_bytes(dst->text, src->text, n);
      dst->length = n;
    }
    return;
  }
  list.count = kept_count(list, dst, src);
  const uint64_t end = uint64_t{low_offset(dst)} + static_cast<uint32_t>(n);
  if (end > g.low_top) {
    low_relocate(dst, src, n);
    return;
  }
  copy_bytes(dst->text, src->text, n);
  dst->length = n;
  if (end > g.low_used) g.low_used = static_cast<uint32_t>(end);
}

void take_over(managed_string* dst, managed_string* src) {
  string_storage_state& g = string_storage;
  string_pointer_array& list = dst->in_low_area ? g.low_string_list : g.string_list;
  list.entries[dst->list_index] = string_hole;  // the old text is abandoned
  list.entries[src->list_index] = dst;
  dst->list_index = src->list_index;
  string_pointer_array& stack = g.temp_string_stack;
  stack.entries[src->temp_index] = string_hole;
  if (src->temp_index + 1 == stack.count) --stack.count;
  dst->text = src->text;
  dst->length = src->length;
  record_release(src);
}

// A new tracked temporary of length n, or a critical error when n does not
// fit a string's length.
managed_string* new_temp_of(int64_t n) {
  if (n > INT32_MAX) {
    raise_error(string_heap_exhausted);
    std::abort();  // raise_error never returns for this number
  }
  return string_new_temp(static_cast<uint32_t>(n), true);
}

int32_t clamp_count(int32_t n, int32_t length) {
  if (n > length) n = length;
  if (n < 0) n = 0;
  return n;
}

}  // namespace

managed_string* string_assign(managed_string* dst, managed_string* src) {
  if (dst == nullptr || src == nullptr || dst == src) return dst;
  if (dst->is_read_only) {
    // A literal cannot be written: only the consuming rule applies.
    if (src->is_temp) string_free(src);
    return dst;
  }
  if (dst->is_fixed) {
    const int32_t n = src->length < dst->length ? src->length : dst->length;
    copy_bytes(dst->text, src->text, n);
    if (dst->length > n) std::memset(dst->text + n, ' ', static_cast<size_t>(dst->length - n));
  } else if (src->is_temp && !src->is_fixed && !src->is_read_only && src->in_low_area == dst->in_low_area) {
    take_over(dst, src);
    descriptor_refresh(dst);
    return dst;
  } else if (src->length <= dst->length) {
    copy_bytes(dst->text, src->text, src->length);
    dst->length = src->length;
  } else if (dst->in_low_area) {
    low_grow(dst, src, src->length);
  } else {
    heap_grow(dst, src, src->length);
  }
  if (src->is_temp) string_free(src);
  descriptor_refresh(dst);
  return dst;
}

managed_string* string_concat(managed_string* a, managed_string* b) {
  if (b->length == 0) return a;
  if (a->length == 0) return b;
  managed_string* r = new_temp_of(int64_t{a->length} + b->length);
  // Read the operands' texts only now: making r may have moved them.
  copy_bytes(r->text, a->text, a->length);
  copy_bytes(r->text + a->length, b->text, b->length);
  if (a->is_temp) string_free(a);
  if (b->is_temp && b != a) string_free(b);
  return r;
}

managed_string* string_left(managed_string* s, int32_t n) {
  n = clamp_count(n, s->length);
  if (n == s->length) return s;
  if (s->is_temp && owns_heap_text(s)) {
    s->length = n;
    return s;
  }
  managed_string* r = string_new_temp(static_cast<uint32_t>(n), true);
  copy_bytes(r->text, s->text, n);
  if (s->is_temp) string_free(s);
  return r;
}

managed_string* string_right(managed_string* s, int32_t n) {
  n = clamp_count(n, s->length);
  if (n == s->length) return s;
  if (s->is_temp && owns_heap_text(s)) {
    s->text += s->length - n;
    s->length = n;
    return s;
  }
  managed_string* r = string_new_temp(static_cast<uint32_t>(n), true);
  copy_bytes(r->text, s->text + (s->length - n), n);
  if (s->is_temp) string_free(s);
  return r;
}

int32_t string_find(int32_t start, managed_string* s, managed_string* t, bool start_given) {
  if (!start_given) start = 1;
  if (s->length == 0) return 0;
  if (start <= 0) {
    start = 1;
    if (t->length == 0) return 0;
  }
  if (start > s->length) return 0;
  if (t->length == 0) return start;
  if (int64_t{start} + t->length - 1 > s->length) return 0;
  const int32_t last = s->length - t->length;  // last 0-based position where t fits
  int32_t pos = start - 1;
  while (pos <= last) {
    const void* hit = std::memchr(s->text + pos, t->text[0], static_cast<size_t>(s->length - pos));
    if (hit == nullptr) return 0;
    pos = static_cast<int32_t>(static_cast<const uint8_t*>(hit) - s->text);
    if (pos > last) return 0;
    if (std::memcmp(s->text + pos, t->text, static_cast<size_t>(t->length)) == 0) return pos + 1;
    ++pos;
  }
  return 0;
}

int32_t string_equal(managed_string* a, managed_string* b) {
  if (a->length != b->length) return 0;
  if (a->length == 0) return -1;
  return std::memcmp(a->text, b->text, static_cast<size_t>(a->length)) == 0 ? -1 : 0;
}
