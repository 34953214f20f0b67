/*
 * Turns PNG bytes into a canvas and a canvas into an image. Import checks the bytes from the
 * cheapest test to the full decode, then reads the picture either as a strip of frames or as one
 * scaled picture; both ways use sampleBox, which averages a box of pixels and maps it with
 * nearestColor. Image rows count from the top while canvas cells count from the bottom, so import
 * and export both flip y. On failure the result carries a text key in error.
 */
#include "game/editor/PngCanvas.h"

#include "game/editor/EditorTexts.h"
#include "game/model/Palette.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace game {

namespace {

constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// The lowest alpha that counts as opaque; fainter pixels add nothing to the average.
constexpr uint8_t kOpaque = 128;

struct Rgba {
    uint8_t r, g, b, a;
};

// No bounds check here: the caller clamps, and the image must hold 4 bytes per pixel.
Rgba pixel(const eng::Image& image, int x, int y) {
    const uint8_t* p = image.pixels().data() + (size_t(y) * size_t(image.width()) + size_t(x)) * 4;
    return {p[0], p[1], p[2], p[3]};
}

// The colour of the source box [x0, x1) x [y0, y1) (rows from the top), or 0 when mostly transparent.
uint8_t sampleBox(const eng::Image& image, int x0, int y0, int x1, int y1) {
    // Boxes can reach past the picture's edge. A 100 x 51 picture has cells of 6.25 pixels, so its
    // ninth row would end at y = 56; clamping makes only real pixels count in total.
    x0 = std::clamp(x0, 0, image.width());
    x1 = std::clamp(x1, 0, image.width());
    y0 = std::clamp(y0, 0, image.height());
    y1 = std::clamp(y1, 0, image.height());
    uint64_t r = 0, g = 0, b = 0, opaque = 0, total = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            ++total;
            Rgba p = pixel(image, x, y);
            if (p.a < kOpaque)
                continue;
            ++opaque;
            r += p.r;
            g += p.g;
            b += p.b;
        }
    }
    // Exactly half opaque is enough: 10 of 20 pixels pass, 9 do not. The test also ensures opaque
    // is at least 1 for the division below.
    if (total == 0 || opaque * 2 < total)
        return 0;
    return PngCanvas::nearestColor(uint8_t(r / opaque), uint8_t(g / opaque), uint8_t(b / opaque));
}

} // namespace

uint8_t PngCanvas::nearestColor(uint8_t r, uint8_t g, uint8_t b) {
    // Starts at 1 because 0 means an empty cell in sampleBox, so the search never returns it.
    uint8_t best = 1;
    int64_t bestDistance = std::numeric_limits<int64_t>::max();
    for (int c = 1; c <= kMaxColor; ++c) {
        const uint32_t argbWord = getDrawColorArgb(c);
        const int dr = int((argbWord >> 16) & 0xFF) - r;
        const int dg = int((argbWord >> 8) & 0xFF) - g;
        const int db = int(argbWord & 0xFF) - b;
        // Weighted towards green, as the eye is.
        const int64_t distance = 2 * dr * dr + 4 * dg * dg + 3 * db * db;
        // With a strict comparison, the lowest colour number wins a tie.
        if (distance < bestDistance) {
            bestDistance = distance;
            best = uint8_t(c);
        }
    }
    return best;
}

PngImport PngCanvas::import(const std::vector<uint8_t>& bytes) {
    PngImport result;
    if (bytes.size() > kMaxFileBytes) {
        result.error = kTextImportTooLarge;
        return result;
    }
    // The length test must come first, or memcmp would read past the end of a short file.
    if (bytes.size() < sizeof kPngSignature || std::memcmp(bytes.data(), kPngSignature, sizeof kPngSignature)) {
        result.error = kTextImportNotPng;
        return result;
    }
    int width = 0, height = 0;
    // The size is read before decoding, so that a small file claiming huge dimensions is turned
    // away before its pixels are unpacked.
    if (!eng::Image::readSize(bytes.data(), bytes.size(), width, height) || width < 1 || height < 1) {
        result.error = kTextImportUnreadable;
        return result;
    }
    if (width > kMaxSide || height > kMaxSide) {
        result.error = kTextImportTooLarge;
        return result;
    }
    eng::Image image;
    // The decoded size must match the one checked above, since the limits were applied to that
    // one.
    if (!image.decode(bytes.data(), bytes.size()) || image.width() != width || image.height() != height) {
        result.error = kTextImportUnreadable;
        return result;
    }

    constexpr int W = EditorCanvas::kWidth, H = EditorCanvas::kHeight;
    EditorCanvas& canvas = result.canvas;
    // Side of a cell in pixels, or 0 when the height does not fit. For 512 x 288, s is 288 / 18 =
    // 16 and a frame is 256 wide, which gives 2 frames.
    const int s = height % H == 0 ? height / H : 0;
    if (s > 0 && width % (W * s) == 0 && width / (W * s) <= kMaxFrames) {
        // A strip of frames, one source box of s x s pixels per cell.
        const int frames = width / (W * s);
        for (int y = 0; y < H; ++y) {
            for (int x = 0; x < W; ++x) {
                const int top = (H - 1 - y) * s;
                const uint8_t first = sampleBox(image, x * s, top, x * s + s, top + s);
                // The first frame decides whether a cell exists: one that is empty there is
                // dropped, even if later frames colour it.
                if (!first)
                    continue;
                CanvasBlock block{IVec2(x, y), {first}};
                for (int f = 1; f < frames; ++f) {
                    const int left = (f * W + x) * s;
                    const uint8_t c = sampleBox(image, left, top, left + s, top + s);
                    // A block has a colour in every frame, so a gap repeats the one before: red,
                    // empty, blue becomes red, red, blue.
                    block.colors.push_back(c ? c : block.colors.back());
                }
                canvas.blocks.push_back(std::move(block));
            }
        }
        canvas.frameCount = frames;
    } else {
        // One picture scaled to fit, centred on the board.
        const double cell = std::max(double(width) / W, double(height) / H);
        // The small subtraction keeps rounding noise just above a whole number from adding a
        // column; the row count is protected likewise.
        const int usedW = std::min(W, int(std::ceil(width / cell - 1e-9)));
        const int usedH = std::min(H, int(std::ceil(height / cell - 1e-9)));
        const int left = (W - usedW) / 2, bottom = (H - usedH) / 2;
        for (int row = 0; row < usedH; ++row) {
            for (int column = 0; column < usedW; ++column) {
                // Each box gets at least one pixel, which matters when the picture is smaller than
                // the board: at 8 x 9 a cell is 0.5 pixels, and columns 0 and 1 both read pixel 0.
                const int x0 = int(std::floor(column * cell)), x1 = std::max(x0 + 1, int(std::floor((column + 1) * cell)));
                const int y0 = int(std::floor(row * cell)), y1 = std::max(y0 + 1, int(std::floor((row + 1) * cell)));
                if (const uint8_t c = sampleBox(image, x0, y0, x1, y1))
                    canvas.blocks.push_back({IVec2(left + column, bottom + usedH - 1 - row), {c}});
            }
        }
    }
    // Bottom row first, left to right, as a player would draw it.
    std::sort(canvas.blocks.begin(), canvas.blocks.end(),
              [](const CanvasBlock& a, const CanvasBlock& b) { return a.cell < b.cell; });
    if (canvas.blocks.empty())
        result.error = kTextImportEmpty;
    return result;
}

eng::Image PngCanvas::exportImage(const EditorCanvas& canvas, int cellPixels) {
    constexpr int W = EditorCanvas::kWidth, H = EditorCanvas::kHeight;
    // Values below 1 are raised to 1 here and in the next line, so the image is never empty.
    const int s = std::max(1, cellPixels);
    const int frames = std::max(1, canvas.frameCount);
    const int width = frames * W * s, height = H * s;
    // Filled with zeros, so pixels that no block covers stay fully transparent.
    std::vector<uint8_t> rgba(size_t(width) * size_t(height) * 4, 0);
    for (const CanvasBlock& block : canvas.blocks) {
        // A block off the board would write into a neighbouring frame or outside the buffer.
        if (!EditorCanvas::isOnBoard(block.cell))
            continue;
        for (int f = 0; f < frames; ++f) {
            const uint32_t word = getDrawColorArgb(block.colorAt(f));
            // The top board row, y = 17, lands on image row 0.
            const int left = (f * W + block.cell.x) * s, top = (H - 1 - block.cell.y) * s;
            for (int y = top; y < top + s; ++y) {
                for (int x = left; x < left + s; ++x) {
                    uint8_t* p = rgba.data() + (size_t(y) * size_t(width) + size_t(x)) * 4;
                    p[0] = uint8_t(word >> 16);
                    p[1] = uint8_t(word >> 8);
                    p[2] = uint8_t(word);
                    p[3] = 0xFF;
                }
            }
        }
    }
    return eng::Image(width, height, std::move(rgba), true);
}

std::string PngCanvas::exportFileName(const std::string& name) {
    std::string out;
    for (char c : name) {
        // Plain ASCII ranges do not depend on the locale, and they drop the bytes of accented and
        // other multi-byte characters.
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_')
            out += c;
        else if (c == ' ' && !out.empty() && out.back() != '_')
            out += '_';
    }
    while (!out.empty() && out.back() == '_')
        out.pop_back();
    // Kept characters are one byte each, so the cut cannot split one.
    if (out.size() > 40)
        out.resize(40);
    return out.empty() ? "drawing" : out;
}

} // namespace game
