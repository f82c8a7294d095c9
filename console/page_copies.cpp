// Private copies of a page (line input composes its redraw on one) and the
// copying of cells between pages.
#include <cstdlib>
#include <cstring>

#include "console/page_cells.h"
#include "console/text_page.h"
#include "runtime/error_gate.h"

// Manages page copies over their whole life: copy_page clones a page into a new table record with
// cells and palette of its own, copy_cells moves cell contents between pages of equal shape, and
// free_page gives a copy back. Pages are passed as handles, and an unknown one raises error 258. A
// failed allocation makes copy_page undo its work and return -1 without raising an error, which
// leaves the report to the caller.
int32_t copy_page(int32_t handle) {
  text_page* source = page_from_handle(handle);
  if (!source) {
    raise_error(258);
    return -1;
  }
  text_page* copy = page_record_take();
  if (!copy) return -1;
  int32_t index = copy->table_index;
  *copy = *source;
  // The struct assignment brought in the source's index; kept, it would make page_record_release
  // retire the wrong record.
  copy->table_index = index;
  // A lock belongs to one page only; the copy starts without one.
  copy->lock_ref = nullptr;
  copy->lock_id = 0;

  size_t bytes = size_t(source->width) * source->height * source->bytes_per_cell;
  copy->cells = static_cast<uint8_t*>(std::malloc(bytes ? bytes : 1));
  copy->palette = nullptr;
  if (!copy->cells) {
    page_record_release(copy);
    return -1;
  }
  std::memcpy(copy->cells, source->cells, bytes);
  // A screen page's flags 3 become 4 here, then 5 once the palette below is duplicated.
  copy->page_flags = (source->page_flags & ~(page_is_screen | page_owns_palette)) | page_is_copy;
  if (source->palette) {
    copy->palette = static_cast<uint32_t*>(std::malloc(256 * sizeof(uint32_t)));
    if (!copy->palette) {
      std::free(copy->cells);
      page_record_release(copy);
      return -1;
    }
    std::memcpy(copy->palette, source->palette, 256 * sizeof(uint32_t));
    copy->page_flags |= page_owns_palette;
  }
  return -index;
}

void copy_cells(int32_t source, int32_t destination) {
  text_page* from = page_from_handle(source);
  text_page* to = page_from_handle(destination);
  if (!from || !to) {
    raise_error(258);
    return;
  }
  // Two handles can name one page, such as 0 and screen_pages[0].
  if (from == to) return;
  if (from->bytes_per_cell != to->bytes_per_cell || from->height != to->height ||
      from->width != to->width) {
    raise_error(5);
    return;
  }
  move_cell_bytes(to->cells, from->cells, size_t(from->width) * from->height * from->bytes_per_cell);
}

void free_page(int32_t handle) {
  text_page* p = page_from_handle(handle);
  if (!p) {
    raise_error(258);
    return;
  }
  if (p->page_flags & page_is_screen) {
    raise_error(5);
    return;
  }
  // Printing follows output_page without a check, so it must leave this record before the cells
  // go.
  if (output_page.load() == p) output_page.store(shown_page.load());
  if (p->page_flags & page_is_copy) std::free(p->cells);
  if (p->page_flags & page_owns_palette) std::free(p->palette);
  page_record_release(p);
}
