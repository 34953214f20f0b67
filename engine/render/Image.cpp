/*
 * Turns PNG and JPEG bytes into tightly packed RGBA rows and writes such rows back to disk.
 * Decoding first looks for a plain PNG that libpng can unpack straight into the pixel buffer;
 * other input, or a failed direct attempt, goes through SDL_image and a converted surface. Each
 * decode starts from a default image, so the premultiplied flag is cleared and premultiplyAlpha
 * has to be called again. Saving works on a copy brought back to straight alpha, leaving the image
 * itself untouched.
 */
#include "engine/render/Image.h"

#include "engine/base/Log.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <png.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>

namespace eng {
namespace {

// Decoding and saving may start on several threads at once; call_once makes latecomers wait until
// the first has finished the setup.
void initImageLibrary() {
    static std::once_flag once;
    std::call_once(once, [] { IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG); });
}

// Built by shifts, so neither host byte order nor alignment matters: 00 00 04 00 gives 1024. The
// caller checks that four bytes are there.
uint32_t bigEndian32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
}

// An 8-bit RGB or RGBA PNG with no chunk that changes its colours (transparency key, gamma, colour space),
// which libpng can decode straight into the image's own buffer; its colour type (2 or 6), else -1.
int plainPngColorType(const uint8_t* data, size_t size) {
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // 33 bytes are the signature (8) plus a whole IHDR chunk (4 length, 4 type, 13 data, 4 CRC),
    // which keeps the reads at 24 and 25 in bounds.
    if (size < 33 || std::memcmp(data, kSignature, 8) != 0 || std::memcmp(data + 12, "IHDR", 4) != 0)
        return -1;
    const int depth = data[24], type = data[25];
    if (depth != 8 || (type != 2 && type != 6))
        return -1;
    // Chunks: length, type, data, CRC; those that change colours come before the first IDAT.
    size_t at = 8;
    while (at + 8 <= size) {
        const size_t length = bigEndian32(data + at);
        const char* chunk = reinterpret_cast<const char*>(data + at + 4);
        if (std::memcmp(chunk, "IDAT", 4) == 0)
            return type;
        for (const char* changing : {"tRNS", "gAMA", "cHRM", "sRGB", "iCCP", "sBIT"})
            if (std::memcmp(chunk, changing, 4) == 0)
                return -1;
        if (length > size - at - 12)
            return -1;
        // The 12 covers length, type and CRC: IHDR, with 13 bytes of data, leads from offset 8 to
        // 33.
        at += 12 + length;
    }
    return -1;
}

} // namespace

// Decodes into `pixels_` with no intermediate copy: the general path below holds the image three times
// over (the library's surface, its RGBA conversion and this buffer), which for a sheet of 1024 x 2048 is
// 24 MB at once.
bool Image::decodePlainPng(const uint8_t* data, size_t size, int colorType) {
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, data, size))
        return false;
    // Set before the size is computed, which depends on it. Type 2 files get four channels as
    // well, with alpha filled in as 255.
    png.format = PNG_FORMAT_RGBA;
    pixels_.resize(size_t(PNG_IMAGE_SIZE(png)));
    if (!png_image_finish_read(&png, nullptr, pixels_.data(), 0, nullptr)) {
        png_image_free(&png);
        pixels_.clear();
        return false;
    }
    width_ = int(png.width);
    height_ = int(png.height);
    hasAlpha_ = colorType == 6;
    return true;
}

// The buffer is taken over unchecked: it must hold width * height * 4 bytes, since pixelRgba and
// save index it by these sizes.
Image::Image(int width, int height, std::vector<uint8_t> rgba, bool hasAlpha)
    : width_(width), height_(height), hasAlpha_(hasAlpha), pixels_(std::move(rgba)) {}

bool Image::decode(const uint8_t* data, size_t size) {
    *this = Image();
    if (!data || size == 0)
        return false;
    if (int type = plainPngColorType(data, size); type >= 0) {
        if (decodePlainPng(data, size, type))
            return true;
        *this = Image();
    }
    initImageLibrary();
    SDL_RWops* rw = SDL_RWFromConstMem(data, int(size));
    SDL_Surface* surface = rw ? IMG_Load_RW(rw, 1) : nullptr;
    if (!surface)
        return false;
    // A palette can carry transparency that the pixel format doesn't show, so paletted images
    // count as having alpha; for an opaque one this only costs premultiplyAlpha a scan.
    bool alpha = SDL_ISPIXELFORMAT_ALPHA(surface->format->format) || surface->format->palette != nullptr;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(surface);
    if (!rgba)
        return false;
    width_ = rgba->w;
    height_ = rgba->h;
    hasAlpha_ = alpha;
    pixels_.resize(size_t(width_) * size_t(height_) * 4);
    SDL_LockSurface(rgba);
    // Copied row by row because the surface's pitch may be larger than width * 4, while pixels_
    // has no padding.
    for (int y = 0; y < height_; ++y)
        std::memcpy(pixels_.data() + size_t(y) * size_t(width_) * 4,
                    static_cast<const uint8_t*>(rgba->pixels) + size_t(y) * size_t(rgba->pitch),
                    size_t(width_) * 4);
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return true;
}

bool Image::readSize(const uint8_t* data, size_t size, int& width, int& height) {
    static const uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // Width and height sit at offsets 16 and 20, so 24 bytes are enough and the rest of the file
    // need not be loaded.
    if (size >= 24 && std::memcmp(data, kPngSignature, 8) == 0 && std::memcmp(data + 12, "IHDR", 4) == 0) {
        width = int(bigEndian32(data + 16));
        height = int(bigEndian32(data + 20));
        return width > 0 && height > 0;
    }
    if (size >= 4 && data[0] == 0xFF && data[1] == 0xD8) {
        // Walk the JPEG segments to the first start-of-frame marker.
        size_t i = 2;
        while (i + 9 < size) {
            if (data[i] != 0xFF)
                return false;
            uint8_t marker = data[i + 1];
            size_t length = (size_t(data[i + 2]) << 8) | data[i + 3];
            // C4, C8 and CC lie inside the range but are not frame headers, so their bytes hold no
            // size.
            bool startOfFrame =
                marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
            if (startOfFrame) {
                // Height comes before width, after the marker, the length and one precision byte.
                height = (data[i + 5] << 8) | data[i + 6];
                width = (data[i + 7] << 8) | data[i + 8];
                return width > 0 && height > 0;
            }
            // The length counts its own two bytes but not the marker's: a segment of length 16 at
            // offset 2 leads to 20.
            i += 2 + length;
        }
    }
    return false;
}

bool Image::save(const std::string& path, Format format, int jpegQuality) const {
    if (empty())
        return false;
    initImageLibrary();
    std::vector<uint8_t> pixels = pixels_;
    if (premultiplied_) {
        for (size_t i = 0; i < pixels.size(); i += 4) {
            uint8_t a = pixels[i + 3];
            // Undoes premultiplyAlpha with rounding: 64 at alpha 128 becomes 16384 / 128 = 128.
            // The clamp catches colours larger than their alpha; at alpha 0 there is nothing to
            // divide by.
            if (a != 0 && a != 255)
                for (int k = 0; k < 3; ++k)
                    pixels[i + size_t(k)] = uint8_t(std::min(255, (pixels[i + size_t(k)] * 255 + a / 2) / a));
        }
    }
    if (format == Format::kJPEG) {
        // No alpha in JPEG: compose over black, which is what the premultiplied colour already is.
        for (size_t i = 0; i < pixels.size(); i += 4) {
            unsigned a = pixels[i + 3];
            for (int k = 0; k < 3; ++k)
                pixels[i + size_t(k)] = uint8_t((pixels[i + size_t(k)] * a + 127) / 255);
            pixels[i + 3] = 255;
        }
    }
    // The surface borrows the local buffer instead of copying it, so `pixels` must outlive it.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), width_, height_, 32, width_ * 4,
                                                              SDL_PIXELFORMAT_RGBA32);
    if (!surface)
        return false;
    std::string temporary = path + ".tmp";
    int result = format == Format::kPNG ? IMG_SavePNG(surface, temporary.c_str())
                                        : IMG_SaveJPG(surface, temporary.c_str(), jpegQuality);
    SDL_FreeSurface(surface);
    std::error_code error;
    if (result != 0) {
        logError("image save failed: %s", path.c_str());
        std::filesystem::remove(temporary, error);
        return false;
    }
    std::filesystem::rename(temporary, path, error);
    if (error) {
        logError("image save failed: %s (%s)", path.c_str(), error.message().c_str());
        // Runs after the message is logged, because it overwrites `error`.
        std::filesystem::remove(temporary, error);
        return false;
    }
    return true;
}

void Image::premultiplyAlpha() {
    if (premultiplied_)
        return;
    // Set before the alpha check, so an opaque image also reports itself premultiplied; the flag
    // keeps a second call from darkening the colours again.
    premultiplied_ = true;
    if (!hasAlpha_)
        return;
    for (size_t i = 0; i < pixels_.size(); i += 4) {
        unsigned a = pixels_[i + 3];
        if (a == 255)
            continue;
        for (int k = 0; k < 3; ++k)
            pixels_[i + size_t(k)] = uint8_t((pixels_[i + size_t(k)] * a + 127) / 255);
    }
}

// Red ends up in the top byte: opaque red is 0xFF0000FF. Outside the image the result is 0, the
// same as a fully transparent black pixel.
uint32_t Image::pixelRgba(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return 0;
    const uint8_t* p = pixels_.data() + (size_t(y) * size_t(width_) + size_t(x)) * 4;
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

} // namespace eng
