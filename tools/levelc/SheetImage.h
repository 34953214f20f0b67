#pragma once

#include <cstdint>
#include <string>
#include <vector>

typedef struct FT_LibraryRec_* FT_Library;
typedef struct FT_FaceRec_* FT_Face;

namespace levelc {

// An RGB picture the review outputs (the contact sheet, the level chart) draw into, written as PNG.
struct Image {
    static constexpr uint32_t kPaper = 0xFFFFFF;

    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels; // 0xRRGGBB

    Image(int w, int h, uint32_t background = kPaper)
        : width(w), height(h), pixels(size_t(w) * h, background) {}

    void fill(int x, int y, int w, int h, uint32_t color);
    // Mixes `color` into the pixel at (x, y) with alpha 0..255; outside the image it does nothing.
    void blend(int x, int y, uint32_t color, int alpha);
    // A line one pixel wide from (x0, y0) to (x1, y1), `thickness` pixels thick.
    void line(int x0, int y0, int x1, int y1, uint32_t color, int thickness = 1);

    bool writePng(const std::string& path, std::string& error) const;
};

// A TrueType font drawing label text into an Image.
class Font {
public:
    explicit Font(const std::string& path);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    bool ok() const { return ok_; }
    // Draws `text` with its baseline at y; clipped to maxWidth.
    void draw(Image& image, int x, int baseline, const std::string& text, int size, uint32_t color,
              int maxWidth);
    // The width `text` takes at `size` pixels.
    int measure(const std::string& text, int size);

private:
    FT_Library library_ = nullptr;
    FT_Face face_ = nullptr;
    bool ok_ = false;
};

} // namespace levelc
