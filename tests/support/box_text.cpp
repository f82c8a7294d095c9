/*
 * Reads text by exact image matching instead of asking the box for it. It draws each printable
 * character into an off-screen pixmap, turns the result into a string of ink, and uses that string
 * as the key of a glyph map. The box is then captured once and cut into cells from the origin that
 * lay_out_message_box gives, and each cell's ink is looked up in that map.
 */
#include "tests/support/box_text.h"

#include <X11/Xlib.h>

#include <map>

#include "platform/message_box.h"
#include "tests/support/window_capture.h"

namespace {

// A cell's ink as one string of '#' and '.', row after row.
using ink = std::string;

// Pixels past the right or bottom edge of the capture count as paper, so a cell hanging over it
// still yields w * h characters.
ink cell_ink(const window_capture& c, int x0, int y0, int w, int h, uint32_t paper) {
  ink out;
  for (int y = y0; y < y0 + h; ++y)
    for (int x = x0; x < x0 + w; ++x)
      out += x < c.width && y < c.height && c.at(x, y) != paper ? '#' : '.';
  return out;
}

}  // namespace

std::vector<std::string> read_box_text(Display* d, unsigned long box) {
  XFontStruct* font = XLoadQueryFont(d, "fixed");
  if (font == nullptr) return {};
  const int ascent = font->ascent;
  const int line_height = font->ascent + font->descent;
  const int char_width = font->max_bounds.width;

  // The glyph of every printable character, drawn black on white.
  std::map<ink, char> glyphs;
  const Window root = DefaultRootWindow(d);
  const int screen = DefaultScreen(d);
  const Pixmap pixmap = XCreatePixmap(d, root, static_cast<unsigned>(char_width), static_cast<unsigned>(line_height),
                                      static_cast<unsigned>(DefaultDepth(d, screen)));
  const GC gc = XCreateGC(d, pixmap, 0, nullptr);
  XSetFont(d, gc, font->fid);
  for (char ch = ' '; ch <= '~'; ++ch) {
    XSetForeground(d, gc, WhitePixel(d, screen));
    XFillRectangle(d, pixmap, gc, 0, 0, static_cast<unsigned>(char_width), static_cast<unsigned>(line_height));
    XSetForeground(d, gc, BlackPixel(d, screen));
    XDrawString(d, pixmap, gc, 0, ascent, &ch, 1);
    const window_capture g = capture_window(d, pixmap, char_width, line_height);
    // emplace keeps the first character when two draw the same ink, so a space, drawn first,
    // stands for anything else that comes out blank.
    if (!g.empty()) glyphs.emplace(cell_ink(g, 0, 0, char_width, line_height, g.at(0, 0)), ch);
  }
  XFreeGC(d, gc);
  XFreePixmap(d, pixmap);
  XFreeFont(d, font);

  const window_capture c = capture_window(d, box);
  if (c.empty()) return {};
  const uint32_t paper = c.at(0, 0);
  // Where the first line starts does not depend on the text.
  const box_layout layout = lay_out_message_box(0, 1, line_height, char_width, box_buttons::ok);
  std::vector<std::string> lines;
  for (int top = layout.text_y; top + line_height <= c.height; top += line_height) {
    std::string line;
    bool unknown = false;
    for (int x = layout.text_x; x + char_width <= c.width; x += char_width) {
      const auto found = glyphs.find(cell_ink(c, x, top, char_width, line_height, paper));
      // One unmatched cell spoils the whole line: the scan still runs to the right edge, but the
      // line is dropped below with its '?' marks.
      unknown = unknown || found == glyphs.end();
      line += found == glyphs.end() ? '?' : found->second;
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    // The text ends at the first line that is blank or crosses a button.
    if (line.empty() || unknown) break;
    lines.push_back(line);
  }
  return lines;
}
