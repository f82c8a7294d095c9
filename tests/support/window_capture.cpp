/*
 * Fetches a window's pixels from the X server and turns them into text, cell colours or a PNG. The
 * capture functions give an empty window_capture on failure, and the later steps test for that and
 * return an empty result or false. Text goes through decode_row with black as the known
 * background. write_png builds the whole file in memory, chunk by chunk, with uncompressed zlib
 * blocks, before it opens the output.
 */
#include "tests/support/window_capture.h"

#include "tests/support/cell_decoder.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstdio>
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
    // A cell's 128 pixels are counted by colour. The map is ordered, so in a tie the lower colour
    // value wins.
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
    // With 20 black and 108 grey pixels the background is black, although grey is commoner.
    result.background = counts.count(black) ? black : commonest->first;
    // Stays equal to the background when the cell has a single colour.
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
    // A window must be viewable and the requested area must lie on the screen, or XGetImage fails
    // with an X error.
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
        // Rows are bytes_per_line apart, which may include padding, so the row start is not
        // computed from width. The mask below clears the top byte, leaving just the 24 colour bits
        // to compare.
        const auto* line = reinterpret_cast<const uint32_t*>(image->data + static_cast<size_t>(y) * image->bytes_per_line);
        for (int x = 0; x < width; ++x)
            capture.pixels[static_cast<size_t>(y) * width + x] =
                (direct ? line[x] : static_cast<uint32_t>(XGetPixel(image, x, y))) & 0xFFFFFFu;
    }
    // Frees the pixel data as well, so this has to follow the copy loop.
    XDestroyImage(image);
    return capture;
}

window_capture capture_window(Display* display, unsigned long window)
{
    // The size comes from window attributes, which a pixmap does not have; a pixmap needs the
    // overload with an explicit size.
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
    // The attributes give a position relative to the parent window, so the window's own origin is
    // translated to root coordinates instead.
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
    // An unreadable capture gives the same empty string as a blank row.
    if (!large_enough(capture) || row < 1 || row > rows)
        return "";
    return trimmed(decode_row(capture.pixels.data(), capture.width, row - 1, columns, black));
}

namespace {

uint32_t crc32_of(const std::vector<uint8_t>& bytes, size_t from)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = from; i < bytes.size(); ++i)
    {
        crc ^= bytes[i];
        // 0u - (crc & 1u) is all ones when the low bit is set and 0 otherwise, so the polynomial
        // is applied without a branch.
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Most significant byte first, as PNG stores its integers: 640 becomes 00 00 02 80.
void put_be32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(v >> shift));
}

void put_chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data)
{
    put_be32(out, static_cast<uint32_t>(data.size()));
    // The length counts the data alone, but the checksum covers type and data, so it starts here,
    // past the length.
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    put_be32(out, crc32_of(out, start));
}

}  // namespace

bool write_png(const window_capture& capture, const std::string& path)
{
    if (capture.empty())
        return false;
    // Filter byte 0 and RGB for every row.
    std::vector<uint8_t> raw;
    // A row takes 1 + 3 * width bytes: 1921 at 640 pixels, 768400 for 400 such rows.
    raw.reserve(static_cast<size_t>(capture.height) * (capture.width * 3 + 1));
    for (int y = 0; y < capture.height; ++y)
    {
        raw.push_back(0);
        for (int x = 0; x < capture.width; ++x)
        {
            const uint32_t p = capture.at(x, y);
            raw.push_back(static_cast<uint8_t>(p >> 16));
            raw.push_back(static_cast<uint8_t>(p >> 8));
            raw.push_back(static_cast<uint8_t>(p));
        }
    }
    // A zlib stream of stored blocks.
    std::vector<uint8_t> z = {0x78, 0x01};
    // The Adler-32 checksum of the uncompressed bytes, which ends the zlib stream; taking the
    // remainder at each step keeps both sums from overflowing.
    uint32_t a = 1, b = 0;
    for (uint8_t byte : raw)
    {
        a = (a + byte) % 65521u;
        b = (b + a) % 65521u;
    }
    for (size_t at = 0; at < raw.size() || at == 0;)
    {
        // A stored block holds at most 65535 bytes, so 768400 bytes take eleven full blocks and a
        // last one of 47515.
        const size_t n = std::min<size_t>(65535, raw.size() - at);
        const bool last = at + n == raw.size();
        z.push_back(last ? 1 : 0);
        // The block's length, then its complement, both low byte first, unlike the PNG fields.
        z.push_back(static_cast<uint8_t>(n));
        z.push_back(static_cast<uint8_t>(n >> 8));
        z.push_back(static_cast<uint8_t>(~n));
        z.push_back(static_cast<uint8_t>(~n >> 8));
        z.insert(z.end(), raw.begin() + at, raw.begin() + at + n);
        at += n;
        if (last)
            break;
    }
    put_be32(z, (b << 16) | a);

    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header;
    put_be32(header, static_cast<uint32_t>(capture.width));
    put_be32(header, static_cast<uint32_t>(capture.height));
    header.insert(header.end(), {8, 2, 0, 0, 0});  // 8-bit RGB, no interlace
    put_chunk(png, "IHDR", header);
    put_chunk(png, "IDAT", z);
    put_chunk(png, "IEND", {});

    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr)
        return false;
    const bool ok = std::fwrite(png.data(), 1, png.size(), f) == png.size();
    // fclose runs even after a short write, and its result counts because buffered bytes may fail
    // to reach the file only then.
    return std::fclose(f) == 0 && ok;
}

