// After warm-up, statements that create, concatenate, cut, assign, convert
// and release strings never call the general allocator: texts come from the
// string heap, records from blocks and the free stack.
#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include <gtest/gtest.h>

#include "runtime/managed_string.h"
#include "runtime/number_text.h"

namespace {

std::atomic<bool> counting{false};
std::atomic<long> allocations{0};

void note_allocation() {
  if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer owns malloc here; it reports every allocation (operator new
// included) to a hook instead.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, size_t),
                                                        void (*free_hook)(const volatile void*));

namespace {
void on_malloc(const volatile void*, size_t) { note_allocation(); }
void on_free(const volatile void*) {}
void install_counter() { __sanitizer_install_malloc_and_free_hooks(on_malloc, on_free); }
}  // namespace

#else
// Counting replacements of the malloc family; operator new reaches them too.
extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* p, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void __libc_free(void* p);

void* malloc(size_t size) noexcept {
  note_allocation();
  return __libc_malloc(size);
}
void* calloc(size_t count, size_t size) noexcept {
  note_allocation();
  return __libc_calloc(count, size);
}
void* realloc(void* p, size_t size) noexcept {
  note_allocation();
  return __libc_realloc(p, size);
}
void* memalign(size_t alignment, size_t size) noexcept {
  note_allocation();
  return __libc_memalign(alignment, size);
}
void* aligned_alloc(size_t alignment, size_t size) noexcept {
  note_allocation();
  return __libc_memalign(alignment, size);
}
int posix_memalign(void** out, size_t alignment, size_t size) noexcept {
  note_allocation();
  void* p = __libc_memalign(alignment, size);
  if (p == nullptr) return 12;  // ENOMEM
  *out = p;
  return 0;
}
void free(void* p) noexcept { __libc_free(p); }
}

namespace {
void install_counter() {}
}  // namespace
#endif

namespace {

// One statement's worth of the calculator's string work: split a typed
// time, read its parts, print three values through a holder each.
long one_statement(managed_string* time_text, uint32_t base, int i) {
  static const char* const times[] = {"12:30", "9:05", "23:59", "0", "7:00 "};
  long check = 0;
  string_assign(time_text, string_from_c_text(times[i % 5]));
  const int32_t colon = string_find(0, time_text, string_from_c_text(":"), false);
  const long double hours = parse_number_text(string_left(time_text, colon - 1));
  const long double minutes = parse_number_text(string_right(time_text, 2));
  check += static_cast<long>(hours * 60 + minutes);
  check += release_temp_strings(base, string_equal(time_text, string_from_c_text("0")));
  for (int k = 0; k < 3; ++k) {
    managed_string* holder = string_new_temp(0, false);
    const float value = static_cast<float>(i) * 0.37f + static_cast<float>(k) * 1234.5f;
    string_assign(holder, string_concat(format_single(value), string_from_c_text(" ")));
    check += holder->length;
    string_free(holder);
  }
  managed_string* joined = string_concat(string_concat(time_text, string_from_c_text(" -> ")), time_text);
  check += string_right(string_left(joined, 8), 3)->length;
  release_temp_strings(base, 0);
  return check;
}

TEST(string_allocation, statements_after_warm_up_call_the_allocator_zero_times) {
  string_storage_init();
  install_counter();
  const uint32_t base = temp_string_count();
  managed_string* time_text = string_new_temp(0, false);
  long check = 0;
  for (int i = 0; i < 1000; ++i) check += one_statement(time_text, base, i);

  // The counter must see an allocation it is shown, or a zero proves nothing.
  void* (*volatile allocate)(size_t) = std::malloc;
  counting.store(true);
  void* probe = allocate(64);
  counting.store(false);
  std::free(probe);
  ASSERT_EQ(allocations.exchange(0), 1);

  counting.store(true);
  for (int i = 0; i < 100000; ++i) check += one_statement(time_text, base, i);
  counting.store(false);

  EXPECT_EQ(allocations.load(), 0);
  EXPECT_EQ(temp_string_count(), base);
  EXPECT_GT(check, 0);
}

}  // namespace
