#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace eng {

// Decoded pixels: RGBA8888 rows, top row first, straight (not premultiplied) alpha unless
// `premultiplyAlpha()` was called. Decoding and encoding are safe on any thread.
class Image {
public:
    enum class Format { kPNG, kJPEG };

    Image() = default;
    Image(int width, int height, std::vector<uint8_t> rgba, bool hasAlpha = true);

    // Decodes PNG or JPEG bytes; false (and an empty image) when the data is not an image.
    bool decode(const uint8_t* data, size_t size);
    // Reads only the header of a PNG or JPEG for its size; false when neither.
    static bool readSize(const uint8_t* data, size_t size, int& width, int& height);

    // Writes PNG (with alpha) or JPEG (without alpha, on black). The file is written next to its final
    // name and renamed over it, so a reader never sees half an image.
    bool save(const std::string& path, Format format, int jpegQuality = 90) const;

    void premultiplyAlpha();
    // Declares pixels written premultiplied already (text rasterising composes them that way).
    void markPremultiplied() { premultiplied_ = true; }

    int width() const { return width_; }
    int height() const { return height_; }
    bool hasAlpha() const { return hasAlpha_; }
    bool isPremultiplied() const { return premultiplied_; }
    bool empty() const { return pixels_.empty(); }
    const std::vector<uint8_t>& pixels() const { return pixels_; }
    std::vector<uint8_t>& pixels() { return pixels_; }
    // The pixel at (x, y), y counted from the top row.
    uint32_t pixelRgba(int x, int y) const;

private:
    bool decodePlainPng(const uint8_t* data, size_t size, int colorType);

    int width_ = 0;
    int height_ = 0;
    bool hasAlpha_ = true;
    bool premultiplied_ = false;
    std::vector<uint8_t> pixels_;
};

} // namespace eng
