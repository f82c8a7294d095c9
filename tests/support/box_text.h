#pragma once
// Reads the text a message box shows back from its pixels: every character
// cell of its text lines is compared with the glyphs of the box's font,
// drawn by the test on its own connection to the same server.
#include <string>
#include <vector>

typedef struct _XDisplay Display;

// The box's text lines, trailing blanks removed, up to the first line that
// is blank or holds something other than characters (the buttons).
// Empty when the box cannot be read (gone, or the font is missing).
std::vector<std::string> read_box_text(Display* display, unsigned long box);
