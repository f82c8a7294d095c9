/*
 * Copies a page's cells into a buffer of byte pairs and keeps the first byte of each, and in the
 * other direction wraps a string for print_text.
 */
#include "tests/support/page_text.h"

#include <cstdint>

#include "console/text_page.h"
#include "runtime/managed_string.h"

std::vector<std::string> page_text(const text_page& p) {
  std::vector<uint8_t> cells(size_t(p.width) * p.height * 2);
  read_page_cells(p, cells.data(), cells.size());
  std::vector<std::string> rows(p.height, std::string(p.width, ' '));
  for (int r = 0; r < p.height; ++r)
    for (int c = 0; c < p.width; ++c) rows[r][c] = static_cast<char>(cells[(size_t(r) * p.width + c) * 2]);
  return rows;
}

std::string page_row(const text_page& p, int row) {
  // at() throws for a row outside the page; row 0 becomes a huge index and throws too.
  return page_text(p).at(row - 1);
}

void print_literal(const std::string& text, int newline) {
  managed_string m{};
  // The text is borrowed, not copied, so it has to stay alive while m is in use.
  m.text = reinterpret_cast<uint8_t*>(const_cast<char*>(text.data()));
  m.length = static_cast<int32_t>(text.size());
  m.is_read_only = 1;
  print_text(&m, newline);
}
