#pragma once
// Reads a window's pixels back over X (XGetImage) and turns the 80 by 25
// text cells into text and colours, so tests and measurements see what a
// person sees rather than what the program believes it drew.
#include <cstdint>
#include <string>
#include <vector>

typedef struct _XDisplay Display;

// Pixels of a window's area, 0x00RRGGBB, rows top first.
struct window_capture
{
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;

    bool empty() const { return pixels.empty(); }
    uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// The top-left width by height pixels of the window; empty on failure.
window_capture capture_window(Display* display, unsigned long window, int width, int height);
// The whole window at its current size; empty on failure.
window_capture capture_window(Display* display, unsigned long window);

// Position relative to the root window and size of a window.
struct window_geometry
{
    int x = 0, y = 0, width = 0, height = 0;
};
bool read_window_geometry(Display* display, unsigned long window, window_geometry& geometry);

struct cell_colours
{
    uint32_t foreground = 0;  // equals background in a blank cell
    uint32_t background = 0;
};

// The text screen as shown: 25 rows of 80 characters ('?' where no glyph
// fits) and the two colours of every cell. The capture must be at least
// 640 by 400; black is taken as the background colour for decoding.
struct screen_cells
{
    std::vector<std::string> rows;
    std::vector<std::vector<cell_colours>> colours;
};
screen_cells decode_screen(const window_capture& capture);

// Row of the screen (1-based) with trailing blanks removed; "" when the
// capture is too small.
std::string screen_row(const window_capture& capture, int row);

// Writes the capture as a PNG file (uncompressed deflate, so no library is
// needed); false when the file cannot be written.
bool write_png(const window_capture& capture, const std::string& path);
