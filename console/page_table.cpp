// The page table: every text page record, named by the negative of its
// index. Records live in fixed blocks of 4096 that are never moved or
// freed, because other threads hold pointers to them (output_page,
// shown_page). Index 0 is never handed out, so no record has handle 0.
#include <cstdlib>
#include <cstring>

#include "console/page_cells.h"
#include "console/text_page.h"
#include "runtime/error_gate.h"

namespace {

constexpr int32_t page_block_size = 4096;
constexpr int32_t page_block_limit = 256;

struct page_table_record {
  text_page* blocks[page_block_limit];
  int32_t block_count;
  int32_t next_index;       // first index never handed out
  int32_t* free_indexes;    // released indexes, reused first (a stack)
  int32_t free_count;
  int32_t free_capacity;
};

page_table_record page_table = {{}, 0, 1, nullptr, 0, 0};

text_page* record_at(int32_t index) {
  return &page_table.blocks[index / page_block_size][index % page_block_size];
}

}  // namespace

alignas(8) uint8_t video_memory[65536];
int32_t screen_pages[8];
std::atomic<text_page*> output_page{nullptr};
std::atomic<text_page*> shown_page{nullptr};

text_page* page_record_take() {
  int32_t index;
  if (page_table.free_count > 0) {
    index = page_table.free_indexes[--page_table.free_count];
  } else {
    if (page_table.next_index >= page_table.block_count * page_block_size) {
      if (page_table.block_count == page_block_limit) return nullptr;
      void* block = std::calloc(page_block_size, sizeof(text_page));
      if (!block) return nullptr;
      page_table.blocks[page_table.block_count++] = static_cast<text_page*>(block);
    }
    index = page_table.next_index++;
  }
  text_page* p = record_at(index);
  std::memset(p, 0, sizeof *p);
  p->table_index = index;
  return p;
}

void page_record_release(text_page* p) {
  int32_t index = p->table_index;
  std::memset(p, 0, sizeof *p);
  if (page_table.free_count == page_table.free_capacity) {
    int32_t capacity = page_table.free_capacity ? page_table.free_capacity * 2 : 64;
    void* grown = std::realloc(page_table.free_indexes, sizeof(int32_t) * capacity);
    // Without room on the stack the index is simply never reused.
    if (!grown) return;
    page_table.free_indexes = static_cast<int32_t*>(grown);
    page_table.free_capacity = capacity;
  }
  page_table.free_indexes[page_table.free_count++] = index;
}

text_page* page_from_handle(int32_t handle) {
  if (handle >= 0) {
    if (handle >= 8 || screen_pages[handle] == 0) return nullptr;
    handle = screen_pages[handle];
  }
  int64_t index = -static_cast<int64_t>(handle);
  if (index <= 0 || index >= page_table.next_index) return nullptr;
  text_page* p = record_at(static_cast<int32_t>(index));
  return p->is_valid ? p : nullptr;
}

void set_output_page(int32_t handle) {
  text_page* p = page_from_handle(handle);
  if (!p) {
    raise_error(258);
    return;
  }
  output_page.store(p);
}

int32_t output_page_handle() {
  text_page* p = output_page.load();
  return p ? -p->table_index : 0;
}

int32_t shown_page_handle() {
  text_page* p = shown_page.load();
  return p ? -p->table_index : 0;
}
