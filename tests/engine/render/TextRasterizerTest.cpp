/*
 * Rasterizes short texts through the shared TextRasterizer and checks what comes back: line count,
 * image width, where the ink lies, the font size used and how many fonts are loaded. A test builds
 * a TextDefinition with text(), changes the fields it is about and passes it to rasterize(), which
 * reports success and fills a RasterizedText. Alignment is checked in two independent ways, by
 * counting pixels in the image and by reading the reported ink rectangle.
 */
#include "engine/render/TextRasterizer.h"

#include <gtest/gtest.h>

using namespace eng;

namespace {

const char* const kRegular = "/usr/share/fonts/truetype/quicksand/Quicksand-Regular.ttf";

// Leaves dimensions unset, so a test that needs wrapping, alignment or shrinking sets its own box
// afterwards.
TextDefinition text(const std::string& s, float size = 24.f) {
    TextDefinition def;
    def.text = s;
    def.fontFile = kRegular;
    def.fontSize = size;
    return def;
}

// Counts pixels whose alpha passes a threshold in column range [x0, x1).
int inkPixels(const Image& image, int x0 = 0, int x1 = -1) {
    // The default of -1 stands for the right edge, so inkPixels(image) covers the whole width.
    // pixelRgba keeps alpha in its lowest byte.
    if (x1 < 0)
        x1 = image.width();
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = x0; x < x1; ++x)
            count += (image.pixelRgba(x, y) & 0xFF) > 128;
    return count;
}

} // namespace

TEST(TextRasterizer, LinesComeFromBreaksAndWrapping) {
    struct Case {
        const char* text;
        // A width of 0 sets no limit, so only line breaks split the text; empty text still counts
        // as one line.
        float width;
        int lines;
    } cases[] = {{"Hello", 0.f, 1}, {"Hello\nWorld", 0.f, 2}, {"Hello World again", 90.f, 3}, {"", 0.f, 1}};
    for (const Case& c : cases) {
        TextDefinition def = text(c.text);
        def.dimensions = Size(c.width, 0.f);
        RasterizedText out;
        ASSERT_TRUE(TextRasterizer::getInstance().rasterize(def, out)) << c.text;
        EXPECT_EQ(out.lineCount, c.lines) << c.text;
        if (c.width > 0.f) {
            EXPECT_EQ(out.image.width(), int(c.width)) << c.text;
        }
    }
}

TEST(TextRasterizer, AlignmentMovesInkWithinTheBox) {
    TextDefinition def = text("Hi");
    // The box is far wider than the word, so the ink fits entirely in one half and column 100
    // separates the two results.
    def.dimensions = Size(200.f, 40.f);
    RasterizedText left, right;
    def.hAlignment = TextHAlignment::kLeft;
    ASSERT_TRUE(TextRasterizer::getInstance().rasterize(def, left));
    def.hAlignment = TextHAlignment::kRight;
    ASSERT_TRUE(TextRasterizer::getInstance().rasterize(def, right));
    EXPECT_GT(inkPixels(left.image, 0, 100), 20);
    EXPECT_EQ(inkPixels(left.image, 100, 200), 0);
    EXPECT_EQ(inkPixels(right.image, 0, 100), 0);
    EXPECT_GT(inkPixels(right.image, 100, 200), 20);
    // The ink's rectangle follows: inside the box's left half, then its right half.
    EXPECT_GT(left.inkWidth, 0);
    EXPECT_LE(left.inkLeft + left.inkWidth, 100);
    EXPECT_GE(right.inkLeft, 100);
    EXPECT_LE(right.inkLeft + right.inkWidth, 200);
    EXPECT_GT(right.inkTop, 0);
    EXPECT_LT(right.inkTop + right.inkHeight, 40);
}

TEST(TextRasterizer, ShrinkToFitLowersTheSizeUntilTheTextFits) {
    TextDefinition def = text("A rather long title", 40.f);
    def.dimensions = Size(120.f, 50.f);
    def.shrinkToFit = true;
    RasterizedText out;
    ASSERT_TRUE(TextRasterizer::getInstance().rasterize(def, out));
    // The request was for 40; out.fontSize reports the size the text was finally drawn at.
    EXPECT_LT(out.fontSize, 40.f);
    EXPECT_LE(out.inkBox.size.width, 120.f);
    EXPECT_LE(out.inkBox.size.height, 50.f);
}

TEST(TextRasterizer, CjkAndEmojiComeFromTheFallbackFonts) {
    RasterizedText latinOnly, mixed;
    ASSERT_TRUE(TextRasterizer::getInstance().rasterize(text("ab"), latinOnly));
    // Quicksand has neither Han characters nor emoji; without fallbacks they would be missing-glyph boxes
    // of the same advance, so both ink and colour prove the fallback fonts drew them.
    ASSERT_TRUE(
        TextRasterizer::getInstance().rasterize(text("ab\xE5\xAE\x8C\xE2\x9D\xA4\xEF\xB8\x8F"), mixed));
    EXPECT_GT(mixed.image.width(), latinOnly.image.width() + 30);
    bool red = false;
    for (int y = 0; y < mixed.image.height() && !red; ++y)
        for (int x = 0; x < mixed.image.width() && !red; ++x) {
            uint32_t p = mixed.image.pixelRgba(x, y);
            // Red is in the top byte, green in the next and alpha in the lowest. One strongly red,
            // mostly opaque pixel is enough, and finding it ends both loops.
            red = (p >> 24) > 150 && ((p >> 16) & 0xFF) < 80 && (p & 0xFF) > 150;
        }
    EXPECT_TRUE(red) << "the heart emoji keeps its own colour";
}

TEST(TextRasterizer, MissingFontFails) {
    TextDefinition def = text("x");
    def.fontFile = "fonts/none.ttf";
    RasterizedText out;
    EXPECT_FALSE(TextRasterizer::getInstance().rasterize(def, out));
}

// The fallback fonts are read when a text first needs them, not with the first label.
TEST(TextRasterizer, FallbackFontsLoadWhenFirstNeeded) {
    TextRasterizer& rasterizer = TextRasterizer::getInstance();
    const int before = rasterizer.loadedFontCount();
    RasterizedText out;
    ASSERT_TRUE(rasterizer.rasterize(text("Stage 12"), out));
    const int latin = rasterizer.loadedFontCount();
    // The regular font may already have been loaded by an earlier test, so the count grows by 0 or
    // 1 here. The second Latin text must then reuse it.
    EXPECT_LE(latin, before + 1);
    ASSERT_TRUE(rasterizer.rasterize(text("Stage 13, again"), out));
    EXPECT_EQ(rasterizer.loadedFontCount(), latin);
    ASSERT_TRUE(rasterizer.rasterize(text("雪人"), out));
    EXPECT_EQ(rasterizer.loadedFontCount(), latin + 1) << "the CJK fallback, and only it";
}
