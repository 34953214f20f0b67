/*
 * Draws into an in-memory RGB picture and saves it as a PNG, with FreeType turning characters into
 * coverage bitmaps and libpng encoding the rows. Lines are stamped through the clipped rectangle
 * fill and glyphs go through the clipped pixel blend, so drawing may reach past the edges. Callers
 * check ok() on a font before drawing or measuring, because both use its face directly.
 */
#include "tools/levelc/SheetImage.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace levelc {

// Clips by narrowing the loop bounds: x = -2 with w = 5 fills columns 0 to 2, and a rectangle
// wholly outside fills nothing.
void Image::fill(int x, int y, int w, int h, uint32_t color) {
    for (int j = std::max(0, y); j < std::min(height, y + h); ++j)
        for (int i = std::max(0, x); i < std::min(width, x + w); ++i)
            pixels[size_t(j) * width + i] = color;
}

void Image::blend(int x, int y, uint32_t color, int alpha) {
    if (x < 0 || y < 0 || x >= width || y >= height)
        return;
    uint32_t& p = pixels[size_t(y) * width + x];
    uint32_t out = 0;
    // Mixes blue, green and red separately so that no channel carries into the next. Alpha 0 keeps
    // the old value and 255 replaces it; 200 mixed with 0 at alpha 128 gives 200 * 127 / 255 = 99.
    for (int shift = 0; shift <= 16; shift += 8) {
        const int a = int((p >> shift) & 0xFF);
        const int b = int((color >> shift) & 0xFF);
        out |= uint32_t((a * (255 - alpha) + b * alpha) / 255) << shift;
    }
    p = out;
}

void Image::line(int x0, int y0, int x1, int y1, uint32_t color, int thickness) {
    // One step per pixel of the longer axis leaves no gaps: (0,0) to (4,2) takes 4 steps with y =
    // 0, 0, 1, 1, 2. A single point has 0 steps and must skip the division.
    const int steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
    for (int i = 0; i <= steps; ++i) {
        const int x = steps == 0 ? x0 : x0 + (x1 - x0) * i / steps;
        const int y = steps == 0 ? y0 : y0 + (y1 - y0) * i / steps;
        fill(x - thickness / 2, y - thickness / 2, thickness, thickness, color);
    }
}

Font::Font(const std::string& path) {
    // The face is opened only once the library has started, since it is created from it.
    if (FT_Init_FreeType(&library_) == 0 && FT_New_Face(library_, path.c_str(), 0, &face_) == 0)
        ok_ = true;
}

Font::~Font() {
    // The face goes first: FT_Done_FreeType also destroys the faces the library still owns.
    if (face_)
        FT_Done_Face(face_);
    if (library_)
        FT_Done_FreeType(library_);
}

void Font::draw(Image& image, int x, int baseline, const std::string& text, int size, uint32_t color,
                int maxWidth) {
    FT_Set_Pixel_Sizes(face_, 0, FT_UInt(size));
    int pen = x;
    for (unsigned char c : text) {
        if (FT_Load_Char(face_, c, FT_LOAD_RENDER) != 0)
            continue;
        const FT_GlyphSlot glyph = face_->glyph;
        // Advances are in 1/64 pixel, so 640 means 10 pixels. The text ends before the first glyph
        // whose advance would cross maxWidth; no glyph is cut in half.
        if (pen + int(glyph->advance.x >> 6) > x + maxWidth)
            break;
        for (unsigned row = 0; row < glyph->bitmap.rows; ++row)
            for (unsigned column = 0; column < glyph->bitmap.width; ++column)
                image.blend(pen + glyph->bitmap_left + int(column), baseline - glyph->bitmap_top + int(row),
                            color, glyph->bitmap.buffer[row * glyph->bitmap.pitch + column]);
        pen += int(glyph->advance.x >> 6);
    }
}

// Adds up the same whole-pixel advances that move the pen in draw, but without rendering the
// glyphs.
int Font::measure(const std::string& text, int size) {
    FT_Set_Pixel_Sizes(face_, 0, FT_UInt(size));
    int width = 0;
    for (unsigned char c : text)
        if (FT_Load_Char(face_, c, FT_LOAD_DEFAULT) == 0)
            width += int(face_->glyph->advance.x >> 6);
    return width;
}

bool Image::writePng(const std::string& path, std::string& error) const {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        error = "cannot write " + path;
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // libpng reports an error by jumping back to this setjmp, so a failure in a later png call
    // also ends in this branch. It needs a valid png, hence the order of the tests.
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        error = "cannot encode " + path;
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<png_byte> row(size_t(width) * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const uint32_t p = pixels[size_t(y) * width + x];
            // PNG wants the bytes as red, green, blue: 0x112233 becomes 0x11, 0x22, 0x33.
            row[size_t(x) * 3] = png_byte(p >> 16);
            row[size_t(x) * 3 + 1] = png_byte(p >> 8);
            row[size_t(x) * 3 + 2] = png_byte(p);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Buffered bytes may reach the disk only at the close, so its result counts as part of the
    // write.
    return std::fclose(file) == 0;
}

} // namespace levelc
