/*
 * Keeps pixels in one byte vector, four bytes each, and copies, stretches, saves and loads them.
 * The pixel accessors do no bounds checks, so blit and sliced bring coordinates into range before
 * calling them. Saving writes row by row through libpng's classic interface, while loading uses
 * its simplified one, which converts whatever the file holds to RGBA.
 */
#include "tools/respack/Image.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

namespace respack {

// The width is widened to size_t before multiplying, so the byte count is not computed in int. The
// zero fill makes a new image transparent black.
Image::Image(int width, int height)
    : width_(width), height_(height), rgba_(static_cast<size_t>(width) * height * 4, 0) {}

// Alpha is overwritten along with the colour; nothing is blended, so transparent source pixels
// erase what was there. Positions may be negative, since each target pixel is tested.
void Image::blit(const Image& source, int x, int y) {
    for (int sy = 0; sy < source.height(); ++sy) {
        int ty = y + sy;
        if (ty < 0 || ty >= height_)
            continue;
        for (int sx = 0; sx < source.width(); ++sx) {
            int tx = x + sx;
            if (tx < 0 || tx >= width_)
                continue;
            const uint8_t* s = source.pixel(sx, sy);
            uint8_t* d = pixel(tx, ty);
            d[0] = s[0], d[1] = s[1], d[2] = s[2], d[3] = s[3];
        }
    }
}

namespace {

// Maps a target coordinate of a nine-slice axis to the source: caps unchanged, the middle stretched.
int sliceSource(int t, int target, int source, int capStart, int capLength) {
    // With a source of 30, a start cap of 10 and a middle of 10, the end cap is the remaining 10.
    // For a target of 50, t = 45 counts from the far edge and gives 30 - 5 = 25, while t = 25 lies
    // in the middle and gives 10 + 15 * 10 / 30 = 15.
    int capEnd = source - capStart - capLength;
    if (t < capStart)
        return t;
    if (t >= target - capEnd)
        return source - (target - t);
    int middle = std::max(1, target - capStart - capEnd);
    return capStart + std::min(capLength - 1, (t - capStart) * capLength / middle);
}

} // namespace

// Both axes are mapped independently, which is what makes corners, edges and centre behave
// differently. The source must have at least one pixel, as the clamps need a valid range.
Image Image::sliced(int cx, int cy, int cw, int ch, int w, int h) const {
    Image out(w, h);
    for (int y = 0; y < h; ++y) {
        // The clamp keeps the source row inside the image even when the centre rectangle reaches
        // beyond it.
        int sy = std::clamp(sliceSource(y, h, height_, cy, ch), 0, height_ - 1);
        for (int x = 0; x < w; ++x) {
            int sx = std::clamp(sliceSource(x, w, width_, cx, cw), 0, width_ - 1);
            const uint8_t* s = pixel(sx, sy);
            std::copy(s, s + 4, out.pixel(x, y));
        }
    }
    return out;
}

namespace {

// Lets unique_ptr close the file on every return path of savePng.
struct FileCloser {
    void operator()(FILE* f) const { fclose(f); }
};

} // namespace

bool Image::savePng(const std::string& path, std::string& error) const {
    std::unique_ptr<FILE, FileCloser> file(fopen(path.c_str(), "wb"));
    if (!file) {
        error = "cannot write " + path;
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_write_struct(&png, &info);
        error = "libpng failed";
        return false;
    }
    // With no error handlers given, libpng reports a failure by jumping back here. The jump skips
    // destructors, so objects that own something must be created before this point, as `file` is.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        error = "libpng failed writing " + path;
        return false;
    }
    png_init_io(png, file.get());
    png_set_compression_level(png, 9);
    png_set_IHDR(png, info, width_, height_, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height_; ++y)
        png_write_row(png, const_cast<png_bytep>(pixel(0, y)));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

bool Image::loadPng(const std::string& path, Image& out, std::string& error) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        error = "cannot read " + path + ": " + image.message;
        return false;
    }
    // The format is set between the two calls: the first fills in the size, the second converts to
    // the format requested here.
    image.format = PNG_FORMAT_RGBA;
    Image result(static_cast<int>(image.width), static_cast<int>(image.height));
    // A row stride of 0 means tightly packed rows, which matches the layout of rgba_. No
    // background is needed because alpha is kept.
    if (!png_image_finish_read(&image, nullptr, result.rgba_.data(), 0, nullptr)) {
        error = "cannot decode " + path + ": " + image.message;
        png_image_free(&image);
        return false;
    }
    out = std::move(result);
    return true;
}

} // namespace respack
