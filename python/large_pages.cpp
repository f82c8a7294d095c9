#include "python/large_pages.h"

#define NPY_NO_DEPRECATED_API NPY_1_7_API_VERSION
#define PY_ARRAY_UNIQUE_SYMBOL irradiance_split_numpy_api
#include <numpy/arrayobject.h>
#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

constexpr size_t small_page = 4096;
constexpr size_t large_page = size_t{2} << 20;
// From here a block is mapped on its own; below, malloc's arenas serve.
constexpr size_t mapped_from = size_t{1} << 20;

// Before each block's data; the data keeps the block's alignment (malloc's
// 16 bytes, or 64 on a mapping).
struct block_header {
  size_t mapped;  // bytes mapped from the header on; 0: from malloc
  size_t usable;  // bytes of data the block holds
  char pad[48];
};
static_assert(sizeof(block_header) == 64);

block_header* header_of(void* data) { return static_cast<block_header*>(data) - 1; }

size_t round_up(size_t bytes, size_t unit) { return (bytes + unit - 1) / unit * unit; }

void* map_block(size_t bytes) {
  const size_t needed = bytes + sizeof(block_header);
  // The tail past the last whole large page stays on small pages, unless
  // a whole large page there adds at most a quarter to the block.
  size_t length = round_up(needed, small_page);
  if (round_up(needed, large_page) - needed <= needed / 4) length = round_up(needed, large_page);
  // Mapped with a large page's slack, then trimmed to start on a boundary.
  char* got = static_cast<char*>(mmap(nullptr, length + large_page, PROT_READ | PROT_WRITE,
                                      MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
  if (got == MAP_FAILED) return nullptr;
  char* start = reinterpret_cast<char*>(round_up(reinterpret_cast<uintptr_t>(got), large_page));
  if (start > got) munmap(got, static_cast<size_t>(start - got));
  if (const size_t after = static_cast<size_t>(got + large_page - start)) munmap(start + length, after);
  // Refused where the kernel has no large pages: the block still serves.
  madvise(start, length, MADV_HUGEPAGE);
  auto* header = reinterpret_cast<block_header*>(start);
  header->mapped = length;
  header->usable = length - sizeof(block_header);
  return header + 1;
}

// numpy's handler functions (ctx unused).
void* handler_malloc(void*, size_t bytes) { return large_pages_allocate(bytes); }
void* handler_calloc(void*, size_t count, size_t size) {
  if (size && count > SIZE_MAX / size) return nullptr;
  return large_pages_allocate(count * size, true);
}
void* handler_realloc(void*, void* data, size_t bytes) { return large_pages_reallocate(data, bytes); }
void handler_free(void*, void* data, size_t) { large_pages_free(data); }

PyDataMem_Handler handler = {"irradiance_split_large_pages",
                             1,
                             {nullptr, handler_malloc, handler_calloc, handler_realloc, handler_free}};
PyObject* handler_capsule = nullptr;

}  // namespace

void* large_pages_allocate(size_t bytes, bool zeroed) {
  if (bytes > SIZE_MAX - 2 * large_page) return nullptr;
  if (bytes >= mapped_from) return map_block(bytes);  // fresh mappings are zero
  void* got = zeroed ? std::calloc(1, bytes + sizeof(block_header)) : std::malloc(bytes + sizeof(block_header));
  if (!got) return nullptr;
  auto* header = static_cast<block_header*>(got);
  header->mapped = 0;
  header->usable = bytes;
  return header + 1;
}

void* large_pages_reallocate(void* data, size_t bytes) {
  if (!data) return large_pages_allocate(bytes);
  block_header* header = header_of(data);
  // Kept in place unless it would hold more than twice what is asked.
  if (bytes <= header->usable && bytes >= header->usable / 2) return data;
  if (!header->mapped && bytes < mapped_from) {
    auto* got = static_cast<block_header*>(std::realloc(header, bytes + sizeof(block_header)));
    if (!got) return nullptr;
    got->usable = bytes;
    return got + 1;
  }
  void* moved = large_pages_allocate(bytes);
  if (!moved) return nullptr;
  std::memcpy(moved, data, bytes < header->usable ? bytes : header->usable);
  large_pages_free(data);
  return moved;
}

void large_pages_free(void* data) {
  if (!data) return;
  block_header* header = header_of(data);
  if (header->mapped)
    munmap(header, header->mapped);
  else
    std::free(header);
}

bool large_pages_import_numpy() {
  if (_import_array() < 0) return false;
  handler_capsule = PyCapsule_New(&handler, "mem_handler", nullptr);
  return handler_capsule != nullptr;
}

PyObject* large_pages_use() { return PyDataMem_SetHandler(handler_capsule); }

void large_pages_restore(PyObject* previous) {
  PyObject* ours = PyDataMem_SetHandler(previous);
  Py_XDECREF(ours);
  Py_XDECREF(previous);
}
