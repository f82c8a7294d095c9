// Printing onto the output page: the control bytes, the owed line break
// (pending_wrap) of a character printed into the last column, and the
// item and print-zone rules of the print statement. Allocates nothing.
#include "console/page_cells.h"
#include "console/text_page.h"
#include "platform/threads.h"
#include "runtime/lifecycle_flags.h"
#include "runtime/managed_string.h"

namespace {

constexpr int zone_width = 14;

text_page& out() { return *output_page.load(std::memory_order_relaxed); }

bool error_pending() { return pending_error.load(std::memory_order_relaxed) != 0; }

// Prints one glyph and advances; returns true when it broke the line.
bool print_glyph(uint8_t c, bool last_of_text, int newline) {
  put_char(c);
  text_page& p = out();
  int column = p.cursor_column + 1;
  if (column <= p.width) {
    set_cursor(p, static_cast<int16_t>(column), p.cursor_row);
    return false;
  }
  if (last_of_text && !newline) {
    // The cursor stays on the character just printed; the break is owed.
    set_cursor(p, static_cast<int16_t>(p.width), p.cursor_row);
    p.pending_wrap = 1;
    return false;
  }
  new_line();
  return true;
}

void cursor_right(text_page& p) {
  if (!(p.cursor_row < p.view_bottom || p.cursor_column < p.width)) return;
  int column = p.cursor_column + 1;
  int row = p.cursor_row;
  if (column > p.width) {
    column = 1;
    ++row;
  }
  set_cursor(p, static_cast<int16_t>(column), static_cast<int16_t>(row));
}

void cursor_left(text_page& p) {
  // Row 1 has no row above it, so the view's top row (or anything above
  // it) is the stop as well as the rows below the view.
  if (p.cursor_column == 1 && (p.cursor_row <= p.view_top || p.cursor_row > p.view_bottom)) return;
  int column = p.cursor_column - 1;
  int row = p.cursor_row;
  if (column == 0) {
    column = p.width;
    --row;
  }
  set_cursor(p, static_cast<int16_t>(column), static_cast<int16_t>(row));
}

}  // namespace

void print_text(managed_string* text, int newline) {
  if (error_pending()) return;
  text_page& p = out();
  int32_t length = text ? text->length : 0;
  if (p.pending_wrap) {
    if (length > 0) {
      p.pending_wrap = 0;
      new_line();
    } else if (newline) {
      p.pending_wrap = 0;
    }
  }
  bool line_broken = false;
  for (int32_t i = 0; i < length; ++i) {
    uint8_t c = text->text[i];
    bool last = i == length - 1;
    line_broken = false;
    switch (c) {
      case 7:
        sleep_ms(250);
        break;
      case 9:
        // Blanks up to and including the next column that is a multiple
        // of 8; only that final blank can be the text's last byte.
        for (;;) {
          bool final_blank = out().cursor_column % 8 == 0;
          line_broken = print_glyph(' ', last && final_blank, newline);
          if (final_blank) break;
        }
        break;
      case 10:
      case 13:
        new_line();
        break;
      case 11:
        set_cursor(out(), 1, out().view_top);
        break;
      case 12:
        clear_text_view();
        break;
      case 28:
        cursor_right(out());
        break;
      case 29:
        cursor_left(out());
        break;
      case 30: {
        text_page& q = out();
        if (q.view_top < q.cursor_row && q.cursor_row <= q.view_bottom)
          set_cursor(q, q.cursor_column, static_cast<int16_t>(q.cursor_row - 1));
        break;
      }
      case 31: {
        text_page& q = out();
        if (q.view_top <= q.cursor_row && q.cursor_row < q.view_bottom)
          set_cursor(q, q.cursor_column, static_cast<int16_t>(q.cursor_row + 1));
        break;
      }
      default:
        line_broken = print_glyph(c, last, newline);
        break;
    }
  }
  if (newline && !line_broken) new_line();
}

void fit_item(managed_string* item) {
  if (error_pending()) return;
  text_page& p = out();
  if (p.pending_wrap || p.cursor_column == 1) return;
  int32_t length = item ? item->length : 0;
  if (p.cursor_column + length - 1 > p.width) new_line();
}

void next_print_zone() {
  // With an error pending nothing prints, and the loop below would never
  // reach a zone.
  if (error_pending()) return;
  text_page& p = out();
  if (p.pending_wrap) {
    new_line();
    p.pending_wrap = 0;
    return;
  }
  for (;;) {
    print_text(one_space_string, 0);
    int column = p.cursor_column;
    if (column == 1) return;
    if ((column - 1) % zone_width == 0 && column <= p.width - (zone_width - 1)) return;
    if (column >= p.width) return;
  }
}
