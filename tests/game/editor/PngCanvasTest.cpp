/*
 * Checks the way from PNG bytes to an editor drawing and back. Small images are built from palette
 * indices, encoded to real PNG bytes through a temporary file and handed to the importer, whose
 * result is either a canvas or the key of an error text. Export is checked by importing its image
 * again, so both directions must agree on cell size, frame layout and palette.
 */
#include "game/editor/PngCanvas.h"

#include "engine/platform/FileUtils.h"
#include "game/editor/EditorTexts.h"
#include "game/model/Palette.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

using namespace game;

namespace {

// If the file can't be read back the result is empty, which import reports as kTextImportNotPng.
std::vector<uint8_t> pngBytes(const eng::Image& image) {
    testsupport::TempDir dir;
    const std::string path = dir.str() + "x.png";
    EXPECT_TRUE(image.save(path, eng::Image::Format::kPNG));
    std::vector<uint8_t> bytes;
    if (auto text = eng::FileUtils::getInstance().readText(path))
        bytes.assign(text->begin(), text->end());
    return bytes;
}

uint32_t rgbaOf(int color) {
    const uint32_t w = getDrawColorArgb(color);
    // The shift pushes the alpha byte out of the 32 bits: 0xFF123456 becomes 0x123456FF.
    return (w << 8) | 0xFF; // 0xRRGGBBAA
}

// An image from rows of palette indices (0: transparent), top row first, each pixel scale x scale.
eng::Image imageOf(const std::vector<std::vector<int>>& rows, int scale = 1) {
    // The width comes from the first row alone, so there must be at least one row and all must be
    // equally long.
    const int h = int(rows.size()) * scale, w = int(rows[0].size()) * scale;
    // Index 0 is skipped in the loop, so those pixels keep this zero alpha.
    std::vector<uint8_t> rgba(size_t(w * h * 4), 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (int c = rows[size_t(y / scale)][size_t(x / scale)]) {
                const uint32_t v = rgbaOf(c);
                uint8_t* p = &rgba[size_t((y * w + x) * 4)];
                p[0] = uint8_t(v >> 24), p[1] = uint8_t(v >> 16), p[2] = uint8_t(v >> 8), p[3] = 0xFF;
            }
    return eng::Image(w, h, std::move(rgba));
}

TEST(PngCanvasTest, TinyPngBecomesPaletteCellsCentredOnTheBoard) {
    // 2 x 3 pixels, one transparent: scaled by 6 to 12 x 18 cells, centred with 2 free columns each side.
    const PngImport result = PngCanvas::import(pngBytes(imageOf({{3, 0}, {5, 7}, {20, 1}})));
    ASSERT_EQ(result.error, 0);
    const EditorCanvas& canvas = result.canvas;
    EXPECT_EQ(canvas.frameCount, 1);
    EXPECT_EQ(canvas.blockCount(), 5 * 36);
    // Image rows run down while board rows run up: the top pixel row fills y 12 to 17, the middle
    // one 6 to 11, the last 0 to 5. The left pixel covers x 2 to 7, the right one 8 to 13.
    EXPECT_EQ(canvas.find({2, 17})->colors, (std::vector<uint8_t>{3}));
    EXPECT_EQ(canvas.find({8, 17}), nullptr);
    EXPECT_EQ(canvas.find({13, 6})->colors, (std::vector<uint8_t>{7}));
    EXPECT_EQ(canvas.find({2, 0})->colors, (std::vector<uint8_t>{20}));
    EXPECT_EQ(canvas.find({13, 0})->colors, (std::vector<uint8_t>{1}));
    EXPECT_EQ(canvas.find({1, 0}), nullptr);
    EXPECT_EQ(canvas.find({14, 0}), nullptr);
}

TEST(PngCanvasTest, NearestPaletteColour) {
    for (int c = 1; c <= kMaxColor; ++c) {
        const uint32_t w = getDrawColorArgb(c);
        // 15 and 16 are the same brown: the first of the two wins.
        EXPECT_EQ(PngCanvas::nearestColor(uint8_t(w >> 16), uint8_t(w >> 8), uint8_t(w)), c == 16 ? 15 : c);
    }
    const uint32_t w = getDrawColorArgb(11);
    // Red is off by at most 3 and blue by 2, so this needs a nearest match, not an exact one.
    EXPECT_EQ(PngCanvas::nearestColor(uint8_t((w >> 16) ^ 3), uint8_t(w >> 8), uint8_t((w & 0xFF) ^ 2)), 11);
}

TEST(PngCanvasTest, ExportedFramesImportBackUnchanged) {
    EditorCanvas canvas;
    // Each block lists its colour per frame. A list shorter than the frame count holds its last
    // colour, so {2, 9} comes back as 2, 9, 9.
    canvas.blocks = {{{0, 0}, {2, 9}}, {{15, 17}, {4}}, {{7, 8}, {1, 1, 6}}};
    canvas.frameCount = 3;
    const eng::Image image = PngCanvas::exportImage(canvas);
    EXPECT_EQ(image.width(), 3 * 16 * PngCanvas::kExportCellPixels);
    EXPECT_EQ(image.height(), 18 * PngCanvas::kExportCellPixels);
    const PngImport back = PngCanvas::import(pngBytes(image));
    ASSERT_EQ(back.error, 0);
    EXPECT_EQ(back.canvas.frameCount, 3);
    ASSERT_EQ(back.canvas.blockCount(), 3);
    EXPECT_EQ(back.canvas.find({0, 0})->colors, (std::vector<uint8_t>{2, 9, 9}));
    EXPECT_EQ(back.canvas.find({15, 17})->colors, (std::vector<uint8_t>{4, 4, 4}));
    EXPECT_EQ(back.canvas.find({7, 8})->colors, (std::vector<uint8_t>{1, 1, 6}));
}

TEST(PngCanvasTest, RefusesWhatIsNoPngOrTooLargeOrEmpty) {
    const std::string jpegish = "\xFF\xD8\xFF\xE0 not a png";
    EXPECT_EQ(PngCanvas::import({jpegish.begin(), jpegish.end()}).error, kTextImportNotPng);
    EXPECT_EQ(PngCanvas::import({}).error, kTextImportNotPng);
    // These zeros are no PNG either, so the answer shows that size is judged before the signature.
    std::vector<uint8_t> huge(PngCanvas::kMaxFileBytes + 1, 0);
    EXPECT_EQ(PngCanvas::import(huge).error, kTextImportTooLarge);
    std::vector<uint8_t> cut = pngBytes(imageOf({{3, 3}, {3, 3}}));
    cut.resize(cut.size() / 2);
    EXPECT_EQ(PngCanvas::import(cut).error, kTextImportUnreadable);
    EXPECT_EQ(PngCanvas::import(pngBytes(imageOf({{0, 0}, {0, 0}}))).error, kTextImportEmpty);
    // A header claiming 5000 pixels across is refused before decoding.
    std::vector<uint8_t> wide = pngBytes(imageOf({{3}}));
    // The signature takes 8 bytes and the header chunk's length and type 8 more, so the big-endian
    // width starts at byte 16: 0x13 * 256 + 0x88 = 5000.
    wide[16] = 0, wide[17] = 0, wide[18] = 0x13, wide[19] = 0x88;
    EXPECT_EQ(PngCanvas::import(wide).error, kTextImportTooLarge);
}

TEST(PngCanvasTest, ExportFileNames) {
    // A run of spaces becomes one underscore and '#' is dropped. When no usable character is left,
    // the name falls back to "drawing".
    EXPECT_EQ(PngCanvas::exportFileName("My cat  #2"), "My_cat_2");
    EXPECT_EQ(PngCanvas::exportFileName("../../etc/passwd"), "etcpasswd");
    EXPECT_EQ(PngCanvas::exportFileName("画"), "drawing");
}

} // namespace
