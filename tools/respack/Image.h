#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace respack {

// A straight-alpha RGBA8 image, rows top to bottom.
class Image {
public:
    Image() = default;
    Image(int width, int height);

    int width() const { return width_; }
    int height() const { return height_; }
    bool empty() const { return width_ == 0 || height_ == 0; }

    uint8_t* pixel(int x, int y) { return &rgba_[(static_cast<size_t>(y) * width_ + x) * 4]; }
    const uint8_t* pixel(int x, int y) const { return &rgba_[(static_cast<size_t>(y) * width_ + x) * 4]; }
    const std::vector<uint8_t>& bytes() const { return rgba_; }

    // Copies `source` with its top-left corner at (x, y); pixels outside this image are dropped.
    void blit(const Image& source, int x, int y);

    // This image as a nine-slice of size w × h: the centre rectangle (cx, cy, cw, ch), measured from the
    // top-left corner, stretches both ways, the edges along one axis, the corners stay as they are.
    Image sliced(int cx, int cy, int cw, int ch, int w, int h) const;

    // Writes a PNG with fixed settings and no time stamp, so equal images give equal files.
    bool savePng(const std::string& path, std::string& error) const;
    static bool loadPng(const std::string& path, Image& out, std::string& error);

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<uint8_t> rgba_;
};

} // namespace respack
