/*
 * Turns a source file into a straight-alpha Image, choosing the route by the file's suffix. SVG
 * text first has its parameters filled in, then librsvg draws it on a cairo surface whose pixels
 * are converted; a pixel grid is parsed and painted directly. Failures come back as false with a
 * message, to which renderFile adds the path. The output image is assigned only as the last step
 * of a successful render, so a failed call leaves it as it was.
 */
#include "tools/respack/FrameRenderer.h"

#include "tools/respack/SvgTemplate.h"

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

namespace respack {

namespace {

// Binary mode keeps the bytes as they are on every platform, so carriage returns reach
// renderPixelGrid, which strips them itself.
bool readText(const std::string& path, std::string& out, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read " + path;
        return false;
    }
    std::stringstream s;
    s << in.rdbuf();
    out = s.str();
    return true;
}

// The length is tested first because the subtraction is unsigned and would wrap for a string
// shorter than the suffix. Case matters: ".SVG" does not match ".svg".
bool endsWith(const std::string& s, const std::string& suffix) {
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

} // namespace

bool FrameRenderer::renderFile(const std::string& path, const Params& params, Image& out,
                               std::string& error) {
    std::string text;
    // The message from readText already names the path, so it is passed on without the prefix the
    // later steps add.
    if (!readText(path, text, error))
        return false;
    if (endsWith(path, ".svg")) {
        std::string svg;
        if (!SvgTemplate::expand(text, params, svg, error)) {
            error = path + ": " + error;
            return false;
        }
        if (!renderSvg(svg, out, error)) {
            error = path + ": " + error;
            return false;
        }
        return true;
    }
    if (endsWith(path, ".px")) {
        int scale = 1;
        // Text that does not start with a number gives 0 from atoi and is refused by the test
        // below. Without the parameter the scale stays 1.
        if (auto it = params.find("scale"); it != params.end())
            scale = std::atoi(it->second.c_str());
        if (scale < 1) {
            error = path + ": scale must be a whole number from 1";
            return false;
        }
        if (!renderPixelGrid(text, scale, out, error)) {
            error = path + ": " + error;
            return false;
        }
        return true;
    }
    error = path + ": unknown source type";
    return false;
}

// The handle, the surface and any GError are owned here, so each early return has to release what
// exists by then.
bool FrameRenderer::renderSvg(const std::string& svg, Image& out, std::string& error) {
    GError* gerror = nullptr;
    RsvgHandle* handle =
        rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg.data()), svg.size(), &gerror);
    if (!handle) {
        error = std::string("invalid SVG: ") + (gerror ? gerror->message : "?");
        if (gerror)
            g_error_free(gerror);
        return false;
    }
    double w = 0, h = 0;
    // librsvg returns false when the document's size cannot be expressed in pixels, such as a
    // width in percent. Sizes below one pixel are refused too.
    if (!rsvg_handle_get_intrinsic_size_in_pixels(handle, &w, &h) || w < 1 || h < 1) {
        g_object_unref(handle);
        error = "the SVG needs a width and a height";
        return false;
    }
    // Fractional sizes round up so that no edge is cut off: 64.2 becomes 65. The small subtraction
    // absorbs floating-point noise, so 64.0000001 stays 64.
    int width = static_cast<int>(std::ceil(w - 1e-6));
    int height = static_cast<int>(std::ceil(h - 1e-6));
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(surface);
    // The viewport keeps the exact size rather than the rounded one, so the drawing is not
    // stretched to fill the last partial pixel.
    RsvgRectangle viewport{0, 0, w, h};
    bool ok = rsvg_handle_render_document(handle, cr, &viewport, &gerror);
    // The context and the handle are finished with either way, so they go before the result is
    // tested; only the surface is still needed.
    cairo_destroy(cr);
    g_object_unref(handle);
    if (!ok) {
        error = std::string("cannot render SVG: ") + (gerror ? gerror->message : "?");
        if (gerror)
            g_error_free(gerror);
        cairo_surface_destroy(surface);
        return false;
    }
    // Drawing must be flushed before the pixel memory is read directly.
    cairo_surface_flush(surface);
    Image image(width, height);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < height; ++y) {
        const uint32_t* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
        for (int x = 0; x < width; ++x) {
            uint32_t p = row[x];
            int a = p >> 24;
            uint8_t* d = image.pixel(x, y);
            // Cairo stores premultiplied alpha; the atlas holds straight alpha.
            auto un = [a](int c) { return a == 0 ? 0 : std::min(255, (c * 255 + a / 2) / a); };
            // Undoing the multiplication rounds to nearest: a stored 100 at alpha 128 becomes
            // (25500 + 64) / 128 = 199. The cap at 255 keeps the result within a byte, and alpha 0
            // gives black instead of a division by zero.
            d[0] = static_cast<uint8_t>(un((p >> 16) & 255));
            d[1] = static_cast<uint8_t>(un((p >> 8) & 255));
            d[2] = static_cast<uint8_t>(un(p & 255));
            d[3] = static_cast<uint8_t>(a);
        }
    }
    cairo_surface_destroy(surface);
    out = std::move(image);
    return true;
}

// Reads in two stages, palette lines until "---" and then pixel rows. Parsing finishes before the
// image is created, because its size depends on the longest row and the number of rows.
bool FrameRenderer::renderPixelGrid(const std::string& text, int scale, Image& out, std::string& error) {
    // The transparent keys are ordinary entries, so a palette line for '.' replaces its default. A
    // space cannot be redefined, since the key is read with whitespace skipped.
    std::map<char, uint32_t> palette{{'.', 0}, {' ', 0}};
    std::vector<std::string> rows;
    std::istringstream in(text);
    std::string line;
    bool inGrid = false;
    for (int number = 1; std::getline(in, line); ++number) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // Comments and blank lines are skipped only in the palette. After "---" each line is a
        // row, so '#' there is looked up as a key and a blank line is a transparent row.
        if (!inGrid) {
            if (line.empty() || line[0] == '#')
                continue;
            if (line == "---") {
                inGrid = true;
                continue;
            }
            std::istringstream words(line);
            std::string key, colour;
            words >> key >> colour;
            if (key.size() != 1 || colour.size() < 7 || colour[0] != '#' ||
                (colour.size() != 7 && colour.size() != 9)) {
                error = "line " + std::to_string(number) + ": expected 'k #RRGGBB[AA]'";
                return false;
            }
            uint32_t v = static_cast<uint32_t>(std::strtoul(colour.c_str() + 1, nullptr, 16));
            // Colours are held as RRGGBBAA. Six digits are moved up and made opaque, so #2B2B2B
            // becomes 0x2B2B2BFF; eight digits are used as they stand.
            palette[key[0]] = colour.size() == 7 ? (v << 8) | 0xFF : v;
        } else {
            rows.push_back(line);
        }
    }
    // Blank lines at the end of the file would otherwise add transparent rows at the bottom.
    while (!rows.empty() && rows.back().empty())
        rows.pop_back();
    if (rows.empty()) {
        error = "no pixel rows after ---";
        return false;
    }
    size_t width = 0;
    for (const auto& r : rows)
        width = std::max(width, r.size());
    // A new Image is fully transparent, so rows shorter than the widest one need no filling on the
    // right.
    Image image(static_cast<int>(width) * scale, static_cast<int>(rows.size()) * scale);
    for (size_t y = 0; y < rows.size(); ++y) {
        for (size_t x = 0; x < rows[y].size(); ++x) {
            auto it = palette.find(rows[y][x]);
            if (it == palette.end()) {
                error = "row " + std::to_string(y + 1) + ": key '" + std::string(1, rows[y][x]) +
                        "' is not in the palette";
                return false;
            }
            uint32_t c = it->second;
            // Each key paints a block of scale × scale pixels: at scale 3, column 2 of row 1
            // covers x 6 to 8 and y 3 to 5.
            for (int sy = 0; sy < scale; ++sy)
                for (int sx = 0; sx < scale; ++sx) {
                    uint8_t* d =
                        image.pixel(static_cast<int>(x) * scale + sx, static_cast<int>(y) * scale + sy);
                    d[0] = c >> 24, d[1] = (c >> 16) & 255, d[2] = (c >> 8) & 255, d[3] = c & 255;
                }
        }
    }
    out = std::move(image);
    return true;
}

} // namespace respack
