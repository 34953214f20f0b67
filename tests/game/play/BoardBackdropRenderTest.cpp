// The play board drawn around its cells: the same pixels as a whole backdrop under see-through cells, with
// fewer pixels covered and blended, and no clear.
#include "game/play/BoardBackdrop.h"

#include "engine/base/AutoreleasePool.h"
#include "engine/nodes/LayerColor.h"
#include "engine/render/Renderer.h"
#include "tests/support/OffscreenGL.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace game;
using testsupport::OffscreenGL;

namespace {

constexpr int kSize = 240;
constexpr float kTray = 40.f;
const eng::Color4B kBackdrop = eng::Color4B::fromArgb(0xFFD1DEF2);

struct Frame {
    eng::Image image;
    eng::FrameStats stats;
};

// A 3 x 3 picture without its centre and one corner, so the hole has a notch and an island of backdrop.
eng::RefPtr<LevelData> notchedLevel() {
    eng::RefPtr<LevelData> level(LevelData::create(0));
    ShapeData& shape = level->addShape();
    for (IVec2 c : {IVec2(0, 0), IVec2(1, 0), IVec2(2, 0), IVec2(0, 1), IVec2(2, 1), IVec2(0, 2), IVec2(1, 2)})
        shape.blocks.push_back({int8_t(c.x), int8_t(c.y), {1}});
    return level;
}

Frame drawBoard(eng::Application& app, bool aroundCells, float scale, eng::Vec2 at) {
    eng::AutoreleasePool pool;
    eng::RefPtr<LevelData> level = notchedLevel();
    eng::RefPtr<eng::Node> root(eng::Node::create());
    eng::Node* board = eng::Node::create();
    board->setScale(scale);
    const eng::Vec2 corner = IVec2(0, 0).toGL() - eng::Vec2(kGridWidth / 2, kGridWidth / 2);
    board->setPosition(at - corner * scale);
    LevelOutline* outline = LevelOutline::create(level.get(), LevelOutline::kStyleBoard, {});
    board->addChild(outline);
    if (aroundCells)
        root->addChild(BoardBackdrop::create(kBackdrop, {float(kSize), float(kSize)}, kTray, outline));
    else
        root->addChild(eng::LayerColor::create(kBackdrop, kSize, kSize));
    root->addChild(eng::LayerColor::create(eng::Color4B::fromArgb(0xFFE9EDF2), kSize, kTray), 8); // the tray
    root->addChild(board, 10);
    eng::Renderer& renderer = app.renderer();
    renderer.setOpaqueDrawsUnblended(aroundCells);
    // Something else on screen first, so that a skipped clear would show.
    renderer.setClearColor({1.f, 0.f, 1.f, 1.f});
    renderer.beginFrame();
    renderer.endFrame();
    renderer.setClearColor({0.f, 0.f, 0.f, 1.f});
    Frame frame{OffscreenGL::render(app, *root), renderer.lastFrameStats()};
    renderer.setOpaqueDrawsUnblended(true);
    return frame;
}

} // namespace

TEST(BoardBackdropRender, SamePixelsAsAWholeBackdropWithLessDrawn) {
    eng::Application* app = OffscreenGL::open(kSize, kSize);
    ASSERT_TRUE(app);
    app->renderer().setPixelCountingEnabled(true);
    const struct {
        float scale;
        eng::Vec2 at;
        bool drawnAround; // false: the backdrop whole and the cells see-through, as they were
        const char* what;
    } cases[] = {
        {1.f, {40.f, 70.f}, true, "in place"},
        {0.75f, {63.3f, 81.7f}, true, "zoomed, off the pixel grid"},
        {1.f, {120.f, 150.f}, true, "reaching off the screen"},
        {1.f, {60.f, 20.f}, false, "reaching down over the tray"},
    };
    for (const auto& c : cases) {
        const Frame whole = drawBoard(*app, false, c.scale, c.at);
        const Frame cut = drawBoard(*app, true, c.scale, c.at);
        ASSERT_EQ(cut.image.width(), kSize) << c.what;
        size_t differing = 0;
        for (size_t i = 0; i < whole.image.pixels().size(); ++i)
            differing += whole.image.pixels()[i] != cut.image.pixels()[i];
        EXPECT_EQ(differing, 0u) << c.what;
        EXPECT_GT(whole.stats.screensBlended, 0.15) << c.what;
        if (!c.drawnAround)
            continue;
        EXPECT_LT(cut.stats.screensCovered, whole.stats.screensCovered - 0.1) << c.what;
        EXPECT_LT(cut.stats.screensBlended, 0.1) << c.what; // only the outline's drop shadow
        EXPECT_EQ(cut.stats.clears, 0) << c.what;
    }
    app->renderer().setPixelCountingEnabled(false);
    eng::AutoreleasePool::main().drain();
}

// The backdrop's rectangles and the cells tile the screen above the tray: nothing twice, nothing left out.
TEST(BoardBackdropRender, RectanglesAndCellsTileTheScreenAboveTheTray) {
    eng::AutoreleasePool pool;
    eng::RefPtr<LevelData> level = notchedLevel();
    eng::RefPtr<eng::Node> root(eng::Node::create());
    eng::Node* board = eng::Node::create();
    root->addChild(board);
    LevelOutline* outline = LevelOutline::create(level.get(), LevelOutline::kStyleBoard, {});
    board->addChild(outline);
    BoardBackdrop* backdrop = BoardBackdrop::create(kBackdrop, {float(kSize), float(kSize)}, kTray, outline);
    root->addChild(backdrop);
    const eng::Vec2 corner = IVec2(0, 0).toGL() - eng::Vec2(kGridWidth / 2, kGridWidth / 2);
    const eng::AffineTransform t{0.5f, 0.f, 0.f, 0.5f, 30.f - corner.x * 0.5f, 100.f - corner.y * 0.5f};
    double area = 0.0;
    const std::vector<eng::Rect> rects = backdrop->computeRects(t);
    for (const eng::Rect& r : rects)
        area += double(r.size.width) * r.size.height;
    const double cell = kGridWidth * 0.5;
    EXPECT_NEAR(area + 7 * cell * cell, double(kSize) * (kSize - kTray), 1e-2);
    for (size_t i = 0; i < rects.size(); ++i)
        for (size_t j = i + 1; j < rects.size(); ++j)
            EXPECT_FALSE(rects[i].intersection(rects[j]).size.width > 1e-3f &&
                         rects[i].intersection(rects[j]).size.height > 1e-3f)
                << "rectangles " << i << " and " << j << " overlap";
    // The centre cell's island of backdrop is drawn; a turned board gets the backdrop whole.
    const eng::Vec2 centre = t.apply(IVec2(1, 1).toGL());
    EXPECT_TRUE(std::any_of(rects.begin(), rects.end(), [&](const eng::Rect& r) { return r.containsPoint(centre); }));
    EXPECT_EQ(backdrop->computeRects({0.f, 1.f, -1.f, 0.f, 0.f, 0.f}).size(), 1u);
}
