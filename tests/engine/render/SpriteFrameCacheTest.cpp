/*
 * Writes a small sprite sheet, a plist and its PNG, into a temporary directory and loads it
 * through the sprite frame and texture caches. The tests follow frames from the plist's strings to
 * texture coordinates and opaque regions, and follow sheets through loading at once, loading on
 * demand, failure and removal. Both caches are singletons shared by the whole process, so the
 * fixture empties them around each test. Asynchronous texture loads additionally need the worker
 * to finish and the main-thread queue to be drained before their answers can be checked.
 */
#include "engine/render/SpriteFrameCache.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextureCache.h"
#include "tests/support/SavedSearchPaths.h"
#include "tests/support/TempDir.h"

#include <fstream>
#include <gtest/gtest.h>

using namespace eng;

namespace {

// The frames cover the cases the tests tell apart: plain, trimmed and turned, partly opaque, fully
// opaque. A turned frame gives its size as it was before turning: the border's 40 x 10 takes up 10
// x 40 texels at (42, 0), as 42 + 40 would not fit in the 64 wide texture. Changing a number here
// changes the values expected below.
const char* const kSheet = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
  <key>frames</key><dict>
    <key>color/c_1.png</key><dict>
      <key>frame</key><string>{{0,0},{42,42}}</string>
      <key>offset</key><string>{0,0}</string>
      <key>rotated</key><false/>
      <key>sourceColorRect</key><string>{{0,0},{42,42}}</string>
      <key>sourceSize</key><string>{42,42}</string>
    </dict>
    <key>stage/border.png</key><dict>
      <key>frame</key><string>{{42,0},{40,10}}</string>
      <key>offset</key><string>{1,-2}</string>
      <key>rotated</key><true/>
      <key>sourceColorRect</key><string>{{1,3},{40,10}}</string>
      <key>sourceSize</key><string>{40,16}</string>
    </dict>
    <key>panel.png</key><dict>
      <key>frame</key><string>{{0,42},{20,20}}</string>
      <key>offset</key><string>{0,0}</string>
      <key>rotated</key><false/>
      <key>sourceColorRect</key><string>{{0,0},{20,20}}</string>
      <key>sourceSize</key><string>{20,20}</string>
      <key>opaqueRect</key><string>{{0,5},{20,10}}</string>
    </dict>
    <key>tile.png</key><dict>
      <key>frame</key><string>{{20,42},{8,8}}</string>
      <key>offset</key><string>{0,0}</string>
      <key>rotated</key><false/>
      <key>sourceColorRect</key><string>{{0,0},{8,8}}</string>
      <key>sourceSize</key><string>{8,8}</string>
      <key>opaque</key><true/>
    </dict>
  </dict>
  <key>metadata</key><dict>
    <key>format</key><integer>2</integer>
    <key>textureFileName</key><string>v2.png</string>
    <key>size</key><string>{64,64}</string>
  </dict>
</dict></plist>)";

// Gives each test the sheet on disk and empty caches. TearDown runs before the members are
// destroyed, so the textures are released from the cache while renderer_ still exists.
class SheetFixture : public testing::Test {
protected:
    void SetUp() override {
        searchPaths_.use({dir_.str()});
        std::filesystem::create_directories(dir_.path() / "res");
        // Every byte is 200, alpha included, so whatever opacity the tests find comes from the
        // plist's keys and not from the pixels.
        Image(64, 64, std::vector<uint8_t>(64 * 64 * 4, 200))
            .save((dir_.path() / "res/v2.png").string(), Image::Format::kPNG);
        // The stream is a temporary, closed at the end of the statement, so the plist is
        // completely written before a test reads it.
        std::ofstream(dir_.path() / "res/v2.plist") << kSheet;
        SpriteFrameCache::getInstance().removeSpriteFrames();
        TextureCache::getInstance().removeAllTextures();
    }
    void TearDown() override {
        SpriteFrameCache::getInstance().removeSpriteFrames();
        TextureCache::getInstance().removeAllTextures();
        // Tests install sinks that capture their local variables by reference; a sink left in
        // place would write to a dead vector during a later test.
        setLogSink({});
    }

    testsupport::TempDir dir_;
    Renderer renderer_; // a null backend: sizes only
    testsupport::SavedSearchPaths searchPaths_;
};

} // namespace

TEST_F(SheetFixture, FramesCarryRectangleOffsetRotationAndSourceSize) {
    ASSERT_TRUE(SpriteFrameCache::getInstance().addSpriteFramesWithFile("res/v2.plist"));
    SpriteFrame* cell = SpriteFrameCache::getInstance().getSpriteFrameByName("color/c_1.png");
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->rect(), Rect(0, 0, 42, 42));
    EXPECT_FALSE(cell->isRotated());
    // The plist names only v2.png; the key has the plist's own directory put in front of it.
    EXPECT_EQ(cell->texture()->key(), "res/v2.png");
    EXPECT_EQ(cell->texture()->pixelsWide(), 64);

    SpriteFrame* border = SpriteFrameCache::getInstance().getSpriteFrameByName("stage/border.png");
    ASSERT_TRUE(border);
    EXPECT_TRUE(border->isRotated());
    EXPECT_EQ(border->offset(), Vec2(1, -2));
    EXPECT_EQ(border->originalSize(), Size(40, 16));
    // Trimmed 40 x 10 inside 40 x 16, moved by the offset from the centre.
    EXPECT_EQ(border->trimmedRectInBox(), Rect(1, 1, 40, 10));
    // Stored turned clockwise in a 10 x 40 region at (42, 0): the picture's upper-left corner is the
    // region's upper-right one.
    float u[4], v[4];
    // Corners are numbered as in a quad: 1 is lower right, 2 upper left. Upper left lands on the
    // region's right edge, 42 + 10 = 52, at v 0; lower right lands on its left edge, 42, at v 40.
    border->textureCoordinates(u, v);
    EXPECT_FLOAT_EQ(u[2], 52.f / 64.f);
    EXPECT_FLOAT_EQ(v[2], 0.f);
    EXPECT_FLOAT_EQ(u[1], 42.f / 64.f);
    EXPECT_FLOAT_EQ(v[1], 40.f / 64.f);
}

// A frame's opaque rectangle becomes the region of the texture where sampling reads only opaque pixels:
// one pixel in from each side inside the frame, where linear filtering reaches a see-through neighbour,
// and to the side on the frame's edges, which the sheet repeats outwards. Frames without it have none.
TEST_F(SheetFixture, OpaqueRectanglesBecomeSafeRegionsOfTheTexture) {
    auto& cache = SpriteFrameCache::getInstance();
    ASSERT_TRUE(cache.addSpriteFramesWithFile("res/v2.plist"));
    SpriteFrame* panel = cache.getSpriteFrameByName("panel.png");
    ASSERT_TRUE(panel);
    EXPECT_FALSE(panel->isOpaque());
    // The plist's rectangle starts 5 rows down the frame, so it covers texture rows 42 + 5 = 47 to
    // 57. Its upper and lower sides lie inside the frame and move in by one, leaving 48 to 56; its
    // left and right sides are the frame's own and stay.
    EXPECT_EQ(panel->opaqueRegion(), Rect(0, 48, 20, 8));
    EXPECT_TRUE(panel->isOpaqueIn(Rect(0, 48, 20, 8)));
    EXPECT_TRUE(panel->isOpaqueIn(Rect(5, 50, 10, 2)));
    EXPECT_FALSE(panel->isOpaqueIn(Rect(5, 47, 10, 2))) << "linear filtering reaches the row above";
    // Rows 55 to 57 run past the region's end at 56.
    EXPECT_FALSE(panel->isOpaqueIn(Rect(5, 55, 10, 2)));
    SpriteFrame* tile = cache.getSpriteFrameByName("tile.png");
    ASSERT_TRUE(tile);
    EXPECT_TRUE(tile->isOpaque());
    EXPECT_EQ(tile->opaqueRegion(), Rect(20, 42, 8, 8));
    SpriteFrame* cell = cache.getSpriteFrameByName("color/c_1.png");
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->opaqueRegion(), Rect());
    EXPECT_FALSE(cell->isOpaqueIn(Rect(1, 1, 2, 2)));
    // A frame whose opaque rectangle is all of it but one row is opaque nowhere near that row.
    SpriteFrame* made = SpriteFrame::create(tile->texture(), Rect(0, 0, 10, 10));
    // Rows 0 to 9 of 10 are opaque: the upper side is the frame's edge and stays, the lower one
    // moves in to 8.
    made->setOpaqueRect(Rect(0, 0, 10, 9));
    EXPECT_FALSE(made->isOpaque());
    EXPECT_EQ(made->opaqueRegion(), Rect(0, 0, 10, 8));
    made->setOpaqueRect(Rect(0, 0, 10, 10));
    EXPECT_TRUE(made->isOpaque());
}

TEST_F(SheetFixture, MissingFramesWarnOnceAndRemovalForgets) {
    std::vector<std::string> warnings;
    // Installed before the sheet loads, so the count of one below also shows that a good load
    // gives no warning.
    setLogSink([&](LogLevel level, const std::string& line) {
        if (level == LogLevel::kWarning)
            warnings.push_back(line);
    });
    SpriteFrameCache& cache = SpriteFrameCache::getInstance();
    ASSERT_TRUE(cache.addSpriteFramesWithFile("res/v2.plist"));
    EXPECT_EQ(cache.getSpriteFrameByName("nope.png"), nullptr);
    EXPECT_EQ(cache.getSpriteFrameByName("nope.png"), nullptr);
    EXPECT_EQ(warnings.size(), 1u);

    cache.removeSpriteFrameByName("color/c_1.png");
    EXPECT_FALSE(cache.hasSpriteFrame("color/c_1.png"));
    EXPECT_TRUE(cache.hasSpriteFrame("stage/border.png"));
    // Works although one of the sheet's frames was already removed by name, and clears the loaded
    // mark along with the frames.
    cache.removeSpriteFramesFromFile("res/v2.plist");
    EXPECT_EQ(cache.frameCount(), 0u);
    EXPECT_FALSE(cache.isSpriteFramesWithFileLoaded("res/v2.plist"));
    EXPECT_FALSE(cache.addSpriteFramesWithFile("res/missing.plist"));
}

// The callbacks write to a local vector by reference, so they all have to run before the test
// returns.
TEST_F(SheetFixture, AsyncLoadsShareOneDecodeAndCompleteOnTheMainThread) {
    TextureCache& cache = TextureCache::getInstance();
    std::vector<Texture*> answers;
    cache.addImageAsync("res/v2.png", [&](Texture* t) { answers.push_back(t); });
    cache.addImageAsync("res/v2.png", [&](Texture* t) { answers.push_back(t); });
    cache.addImageAsync("res/absent.png", [&](Texture* t) { answers.push_back(t); });
    EXPECT_TRUE(answers.empty()) << "completions wait for the main-thread queue";
    // First the background work has to end, then the drain runs the completions it queued.
    // Draining alone could come too early and find nothing to run.
    cache.waitUntilIdle();
    MainThreadQueue::shared().drain();
    ASSERT_EQ(answers.size(), 3u);
    ASSERT_TRUE(answers[0]);
    EXPECT_EQ(answers[0], answers[1]);
    // A file that cannot be read still gets its answer, a null texture, so a caller counting
    // completions does not wait for ever.
    EXPECT_EQ(answers[2], nullptr);
    EXPECT_EQ(answers[0]->pixelsWide(), 64) << "headless textures know their size";
    // Cached now: answers at once.
    Texture* again = nullptr;
    cache.addImageAsync("res/v2.png", [&](Texture* t) { again = t; });
    EXPECT_EQ(again, answers[0]);
    // Holders: the cache alone once the frame's autoreleases are drained; removal drops it.
    AutoreleasePool::current().drain();
    EXPECT_EQ(again->referenceCount(), 1u);
    // The cache held the last reference, so this destroys the texture: from here on `again` and
    // the pointers in `answers` must not be followed.
    cache.removeTexture(again);
    EXPECT_EQ(cache.getTextureForKey("res/v2.png"), nullptr);
}

TEST_F(SheetFixture, FormatHintsSaveMemoryOnlyWithoutLosingAlpha) {
    Image opaque(8, 8, std::vector<uint8_t>(8 * 8 * 4, 255), false);
    Image translucent(8, 8, std::vector<uint8_t>(8 * 8 * 4, 128), true);
    TextureCache& cache = TextureCache::getInstance();
    // RGB565 has no alpha bits, so the hint is followed for the opaque picture only; the
    // translucent one falls back to RGBA8888. RGBA4444 keeps alpha, so it is accepted, at 8 * 8 *
    // 2 = 128 bytes instead of 256.
    EXPECT_EQ(cache.addImage(opaque, "a", PixelFormat::kRGB565)->pixelFormat(), PixelFormat::kRGB565);
    EXPECT_EQ(cache.addImage(translucent, "b", PixelFormat::kRGB565)->pixelFormat(), PixelFormat::kRGBA8888);
    EXPECT_EQ(cache.addImage(translucent, "c", PixelFormat::kRGBA4444)->memoryBytes(), 8u * 8u * 2u);
}

// The number of frames the fixture's sheet defines, as a load at once makes them (the cache left empty).
static size_t framesInSheet() {
    // Counting by a real load keeps the tests right when frames are added to the sheet. The
    // textures are emptied too, since a texture left cached would hide whether a later on-demand
    // load reads the file.
    SpriteFrameCache& frames = SpriteFrameCache::getInstance();
    frames.addSpriteFramesWithFile("res/v2.plist");
    const size_t count = frames.frameCount();
    frames.removeSpriteFrames();
    TextureCache::getInstance().removeAllTextures();
    return count;
}

TEST_F(SheetFixture, SheetsOnDemandLoadTheirTextureWithTheFirstLookUp) {
    SpriteFrameCache& frames = SpriteFrameCache::getInstance();
    TextureCache& textures = TextureCache::getInstance();
    const size_t sheetFrames = framesInSheet();
    // The test looks up one frame and expects another to arrive with it, which takes at least two.
    ASSERT_GE(sheetFrames, 2u);
    ASSERT_TRUE(frames.addSpriteFramesOnDemand("res/v2.plist"));
    // Named, not loaded: the frames are known, the texture is not read.
    EXPECT_TRUE(frames.hasSpriteFrame("stage/border.png"));
    EXPECT_FALSE(frames.hasSpriteFrame("nope.png"));
    EXPECT_TRUE(frames.isSpriteFramesOnDemand("res/v2.plist"));
    EXPECT_FALSE(frames.isSpriteFramesWithFileLoaded("res/v2.plist"));
    EXPECT_EQ(textures.getTextureForKey("res/v2.png"), nullptr);
    // Names waiting on demand are not counted as frames, though hasSpriteFrame already answers for
    // them.
    EXPECT_EQ(frames.frameCount(), 0u);

    // A look-up loads the whole sheet, the same frames as a load at once.
    SpriteFrame* border = frames.getSpriteFrameByName("stage/border.png");
    ASSERT_TRUE(border);
    EXPECT_TRUE(border->isRotated());
    EXPECT_EQ(border->texture(), textures.getTextureForKey("res/v2.png"));
    EXPECT_TRUE(frames.hasSpriteFrame("color/c_1.png"));
    EXPECT_EQ(frames.frameCount(), sheetFrames);
    EXPECT_FALSE(frames.isSpriteFramesOnDemand("res/v2.plist"));
    EXPECT_TRUE(frames.isSpriteFramesWithFileLoaded("res/v2.plist"));
    // Named again once loaded: nothing changes.
    EXPECT_TRUE(frames.addSpriteFramesOnDemand("res/v2.plist"));
    EXPECT_FALSE(frames.isSpriteFramesOnDemand("res/v2.plist"));
}

TEST_F(SheetFixture, SheetsOnDemandThatCannotLoadFailOnceAndRemovalForgetsThem) {
    std::vector<std::string> warnings;
    setLogSink([&](LogLevel level, const std::string& line) {
        if (level == LogLevel::kWarning)
            warnings.push_back(line);
    });
    SpriteFrameCache& frames = SpriteFrameCache::getInstance();
    const size_t sheetFrames = framesInSheet();
    // Naming a sheet reads its plist straight away, so a missing plist fails here and not at the
    // first look-up; only the texture is put off.
    EXPECT_FALSE(frames.addSpriteFramesOnDemand("res/missing.plist"));

    // The plist reads, its texture is gone by the time a frame is wanted.
    ASSERT_TRUE(frames.addSpriteFramesOnDemand("res/v2.plist"));
    // framesInSheet left the texture cache empty, so with the file gone the look-up cannot be
    // served from memory.
    std::filesystem::remove(dir_.path() / "res/v2.png");
    warnings.clear();
    EXPECT_EQ(frames.getSpriteFrameByName("color/c_1.png"), nullptr);
    // How many warnings a failed load gives is left open; the count is only the base for the next
    // look-up, which may add exactly one.
    const size_t firstWarnings = warnings.size();
    EXPECT_GE(firstWarnings, 1u);
    EXPECT_FALSE(frames.hasSpriteFrame("stage/border.png")) << "a sheet that failed is not named any more";
    EXPECT_EQ(frames.getSpriteFrameByName("stage/border.png"), nullptr);
    EXPECT_EQ(warnings.size(), firstWarnings + 1) << "only the missing frame's own warning, no second load";

    // Removal forgets a named sheet before it loads, and loading everything named loads what is left.
    Image(64, 64, std::vector<uint8_t>(64 * 64 * 4, 200))
        .save((dir_.path() / "res/v2.png").string(), Image::Format::kPNG);
    ASSERT_TRUE(frames.addSpriteFramesOnDemand("res/v2.plist"));
    frames.removeSpriteFramesFromFile("res/v2.plist");
    EXPECT_FALSE(frames.hasSpriteFrame("color/c_1.png"));
    ASSERT_TRUE(frames.addSpriteFramesOnDemand("res/v2.plist"));
    // Loads without any look-up, so a caller can choose the moment at which the textures are read.
    frames.loadSpriteFramesOnDemand();
    EXPECT_TRUE(frames.isSpriteFramesWithFileLoaded("res/v2.plist"));
    EXPECT_EQ(frames.frameCount(), sheetFrames);
}
