#include "tests/support/window_capture.h"

#include "tests/support/cell_decoder.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <map>

namespace {

constexpr int columns = 80;
constexpr int rows = 25;
constexpr int cell_width = 8;
constexpr int cell_height = 16;
constexpr uint32_t black = 0;

bool large_enough(const window_capture& c)
{
    return !c.empty() && c.width >= columns * cell_width && c.height >= rows * cell_height;
}

std::string trimmed(std::string text)
{
    while (!text.empty() && (text.back() == ' ' || text.back() == '\0'))
        text.pop_back();
    return text;
}

// The two colours of a cell: the commoner one is the background, except
// that a cell holding black counts black as its background, as every cell
// of this screen does.
cell_colours colours_of_cell(const window_capture& c, int column, int row)
{
    std::map<uint32_t, int> counts;
    for (int y = 0; y < cell_height; ++y)
        for (int x = 0; x < cell_width; ++x)
            ++counts[c.at(column * cell_width + x, row * cell_height + y)];
    cell_colours result;
    if (counts.empty())
        return result;
    auto commonest = counts.begin();
    for (auto it = counts.begin(); it != counts.end(); ++it)
        if (it->second > commonest->second)
            commonest = it;
    result.background = counts.count(black) ? black : commonest->first;
    result.foreground = result.background;
    int best = 0;
    for (const auto& [colour, count] : counts)
        if (colour != result.background && count > best)
        {
            best = count;
            result.foreground = colour;
        }
    return result;
}

}  // namespace

window_capture capture_window(Display* display, unsigned long window, int width, int height)
{
    window_capture capture;
    if (display == nullptr || window == 0 || width <= 0 || height <= 0)
        return capture;
    XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height),
                              AllPlanes, ZPixmap);
    if (image == nullptr)
        return capture;
    capture.width = width;
    capture.height = height;
    capture.pixels.resize(static_cast<size_t>(width) * height);
    // 24-bit TrueColor: the fast path reads the 32-bit words directly.
    const bool direct = image->bits_per_pixel == 32 && image->byte_order == LSBFirst;
    for (int y = 0; y < height; ++y)
    {
        const auto* line = reinterpret_cast<const uint32_t*>(image->data + static_cast<size_t>(y) * image->bytes_per_line);
        for (int x = 0; x < width; ++x)
            capture.pixels[static_cast<size_t>(y) * width + x] =
                (direct ? line[x] : static_cast<uint32_t>(XGetPixel(image, x, y))) & 0xFFFFFFu;
    }
    XDestroyImage(image);
    return capture;
}

window_capture capture_window(Display* display, unsigned long window)
{
    window_geometry g;
    if (!read_window_geometry(display, window, g))
        return {};
    return capture_window(display, window, g.width, g.height);
}

bool read_window_geometry(Display* display, unsigned long window, window_geometry& geometry)
{
    if (display == nullptr || window == 0)
        return false;
    XWindowAttributes a;
    if (!XGetWindowAttributes(display, window, &a))
        return false;
    Window child = 0;
    int x = 0, y = 0;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
    geometry = {x, y, a.width, a.height};
    return true;
}

screen_cells decode_screen(const window_capture& capture)
{
    screen_cells screen;
    if (!large_enough(capture))
        return screen;
    for (int row = 0; row < rows; ++row)
    {
        screen.rows.push_back(decode_row(capture.pixels.data(), capture.width, row, columns, black));
        std::vector<cell_colours> line;
        for (int column = 0; column < columns; ++column)
            line.push_back(colours_of_cell(capture, column, row));
        screen.colours.push_back(std::move(line));
    }
    return screen;
}

std::string screen_row(const window_capture& capture, int row)
{
    if (!large_enough(capture) || row < 1 || row > rows)
        return "";
    return trimmed(decode_row(capture.pixels.data(), capture.width, row - 1, columns, black));
}
