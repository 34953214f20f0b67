// The overview's picture on screen: the cells of a completed slice show their palette colours, the
// slice still to play shows its flat slice colour.
#include "game/big/BigLevelWidget.h"

#include "game/library/BigLevel.h"
#include "game/library/BigLevelStore.h"

#include "engine/platform/FileUtils.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/scene/Scene.h"
#include "engine/testing/HeadlessApp.h"
#include "tests/support/GameStorageFixture.h"
#include "tests/support/OffscreenGL.h"
#include "tests/support/SavedSearchPaths.h"

#include <gtest/gtest.h>

using namespace game;
using testsupport::OffscreenGL;

namespace {

class BigWidgetRender : public testsupport::GameStorageFixture {};

// Builds a level in memory, finishes it once, draws the widget into a 256 x 256 window offscreen
// and compares the pixel at the centre of eight cells with the colour the level itself reports for
// them.
TEST_F(BigWidgetRender, CompletedSliceShowsItsCellsAndTheRestTheirSliceColour) {
    eng::HeadlessApp app;
    constexpr int kWindow = 256;
    eng::Application* gl = OffscreenGL::open(750, 1334);
    ASSERT_TRUE(gl);
    testsupport::SavedSearchPaths searchPaths;
    searchPaths.use();
    ASSERT_TRUE(eng::SpriteFrameCache::getInstance().addSpriteFramesWithFile("res/v2.plist"));

    // 8 x 4 cells: the left half in two colours by column (slice 0), the right half (slice 1).
    const int w = 8, h = 4;
    std::vector<int> bitmap;
    nlohmann::json left = nlohmann::json::array(), right = nlohmann::json::array();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Each row reads 1 2 1 2 3 3 3 3. Neighbouring columns differ on the left, so a
            // picture shifted by one cell or drawn in one flat colour would fail there.
            bitmap.push_back(x < 4 ? 1 + x % 2 : 3);
            (x < 4 ? left : right).push_back(x);
            (x < 4 ? left : right).push_back(y);
        }
    // The second slice's colour 0xFFB0A070 is unlike each of the three palette colours, so the
    // right half can't pass by showing its cells too early.
    nlohmann::json object = {
        {"w", w},
        {"h", h},
        {"frames", 1},
        {"speed", 0.5},
        {"palette", {0xFFE0403Cu, 0xFF3C8CE0u, 0xFF40C060u}},
        {"bitmap", bitmap},
        {"slices",
         {{{"color", 0xFF8090A0u}, {"slices", {left}}}, {{"color", 0xFFB0A070u}, {"slices", {right}}}}},
        {"desc", {{"en", ""}, {"zh", ""}}}};
    eng::RefPtr<BigLevel> level = BigLevel::fromMsgPack(3, nlohmann::json::to_msgpack(object), false);
    ASSERT_TRUE(level);
    BigLevelStore::shared().put(3, level.get());
    // One finish completes slice 0 alone; slice 1 must still show its flat colour in the probes
    // below.
    level->setFinishCount(1);

    eng::RefPtr<eng::Scene> scene = eng::Scene::create();
    eng::RefPtr<BigLevelWidget> widget = BigLevelWidget::create(level.get());
    ASSERT_TRUE(widget);
    widget->setPosition(375.f, 667.f);
    scene->addChild(widget.get());
    app.runScene(scene.get());
    app.tick();

    eng::Node* picture = widget->getPicture();
    auto centreOf = [&](int x, int y) {
        return picture->convertToWorldSpace({(float(x) + 0.5f) * kGridWidth, (float(y) + 0.5f) * kGridWidth});
    };
    // The corner shared by columns 3 and 4 and rows 1 and 2, which is the centre of the 8 x 4
    // picture.
    const eng::Vec2 middle = picture->convertToWorldSpace({4 * kGridWidth, 2 * kGridWidth});
    eng::Renderer& renderer = gl->renderer();
    renderer.beginFrame();
    // Brings that centre to (128, 128), so that the small window read from the origin holds the
    // probed cells.
    const eng::Vec2 shift(kWindow / 2 - middle.x, kWindow / 2 - middle.y);
    // The shift goes in as the parent transform and moves no node, so convertToWorldSpace still
    // gives unshifted points and each probe adds the shift itself.
    scene->visit(renderer, eng::AffineTransform::translation(shift.x, shift.y),
                 eng::Node::kFlagTransformDirty);
    renderer.endFrame();
    std::vector<uint8_t> rgba;
    ASSERT_TRUE(renderer.backend().readPixels(0, 0, 0, kWindow, kWindow, rgba));
    eng::Image frame(kWindow, kWindow, std::move(rgba));

    int probes = 0;
    // Two columns on either side of the border at x = 4, in the two middle rows: 2 and 3 belong to
    // the finished slice, 4 and 5 to the other.
    for (int y = 1; y <= 2; ++y)
        for (int x = 2; x <= 5; ++x) {
            const eng::Vec2 at = centreOf(x, y) + shift;
            ASSERT_TRUE(at.x >= 0 && at.y >= 0 && at.x < kWindow && at.y < kWindow) << x << "," << y;
            const eng::Color4B actual = OffscreenGL::pixelAt(frame, int(at.x), int(at.y));
            const uint32_t argb = x < 4 ? level->getColor(x, y, 0) : level->getSlice(1).color;
            const eng::Color4B expected = eng::Color4B::fromArgb(argb);
            EXPECT_TRUE(testsupport::nearColor(actual, expected, 6))
                << "cell " << x << ", " << y << ": " << int(actual.r) << "," << int(actual.g) << ","
                << int(actual.b);
            ++probes;
        }
    EXPECT_EQ(probes, 8);
}

} // namespace
