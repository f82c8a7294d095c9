#pragma once
// A text page as text, for assertions: one string per row, one character
// per cell (the character byte only; attributes are left out).
#include <string>
#include <vector>

struct text_page;

std::vector<std::string> page_text(const text_page& p);   // p.height rows of p.width characters
std::string page_row(const text_page& p, int row);         // row is 1-based

// Prints text with the console's print statement (newline as it takes it)
// from a hand-made read-only string: printing reads only text and length.
void print_literal(const std::string& text, int newline);
