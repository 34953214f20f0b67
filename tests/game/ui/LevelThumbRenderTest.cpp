// A level thumbnail on screen: the border bars lie just outside the cells, meet square at the outer corners
// and stop at the inner ones, and the shadow lies under the bottom edge.
#include "game/ui/LevelThumb.h"

#include "engine/base/AutoreleasePool.h"
#include "engine/nodes/LayerColor.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteFrameCache.h"
#include "tests/support/OffscreenGL.h"
#include "tests/support/PuzzleLevels.h"
#include "tests/support/SavedSearchPaths.h"

#include <gtest/gtest.h>

using namespace game;
using testsupport::OffscreenGL;

namespace {

constexpr eng::Color4B kBackground{64, 64, 64, 255};
constexpr eng::Color4B kWhite{255, 255, 255, 255};

enum class Expect { kBar, kBrick, kBackground, kShadow };

const char* describe(Expect e) {
    switch (e) {
    case Expect::kBar:
        return "white bar";
    case Expect::kBrick:
        return "blue brick";
    case Expect::kBackground:
        return "background";
    case Expect::kShadow:
        return "shadow";
    }
    return "";
}

bool matches(eng::Color4B c, Expect e) {
    switch (e) {
    case Expect::kBar:
        return testsupport::nearColor(c, kWhite, 8);
    case Expect::kBrick:
        // Palette colour 4 is a strong blue, its bevel bands lighter or darker blues.
        return c.b > 150 && c.b - c.r > 90;
    case Expect::kBackground:
        return testsupport::nearColor(c, kBackground, 3);
    case Expect::kShadow:
        return c.r < kBackground.r - 2 && c.r > kBackground.r - 30;
    }
    return false;
}

} // namespace

TEST(LevelThumbRender, BarsMeetAtCornersOutsideTheCells) {
    eng::Application* app = OffscreenGL::open(200, 200);
    ASSERT_TRUE(app);
    testsupport::SavedSearchPaths searchPaths;
    searchPaths.use();
    ASSERT_TRUE(eng::SpriteFrameCache::getInstance().addSpriteFramesWithFile("res/v2.plist"));
    {
        eng::AutoreleasePool pool;
        // An L of three blue cells at scale 1, its box's lower-left corner at (50, 50): cell (0, 0) covers
        // [50, 92] x [50, 92], (1, 0) lies right of it and (0, 1) above it; the inner corner is (92, 92).
        eng::RefPtr<LevelData> level(testsupport::makeLevel({{{0, 0, {4}}, {1, 0, {4}}, {0, 1, {4}}}}));
        eng::RefPtr<eng::Node> root(eng::Node::create());
        root->addChild(eng::LayerColor::create(kBackground, 200, 200));
        LevelThumb* thumb = LevelThumb::create(level.get(), {84.f, 84.f}, 18.f, true);
        ASSERT_TRUE(thumb);
        thumb->setPosition(92.f, 92.f);
        root->addChild(thumb);

        eng::Image frame = OffscreenGL::render(*app, *root);

        // Pixels named by their lower-left corner.
        const struct {
            int x, y;
            Expect expect;
            const char* what;
        } probes[] = {
            {47, 71, Expect::kBar, "the left bar"},
            {51, 71, Expect::kBrick, "a cell beside the left bar"},
            {71, 135, Expect::kBar, "the top bar"},
            {71, 132, Expect::kBrick, "a cell under the top bar"},
            {47, 136, Expect::kBar, "the outer top-left corner"},
            {136, 94, Expect::kBar, "the outer corner right of the inner one"},
            {47, 47, Expect::kBar, "the outer bottom-left corner"},
            {44, 140, Expect::kBackground, "beyond the outer corner"},
            {93, 93, Expect::kBar, "the inner corner"},
            {90, 94, Expect::kBrick, "the cell left of the inner corner"},
            {94, 90, Expect::kBrick, "the cell below the inner corner"},
            {100, 100, Expect::kBackground, "the empty quarter"},
            {71, 44, Expect::kShadow, "the shadow under the bottom bar"},
            {71, 28, Expect::kBackground, "below the shadow"},
        };
        for (const auto& p : probes) {
            eng::Color4B actual = OffscreenGL::pixelAt(frame, p.x, p.y);
            EXPECT_TRUE(matches(actual, p.expect))
                << p.what << " (" << p.x << ", " << p.y << ") should be " << describe(p.expect) << ": "
                << int(actual.r) << "," << int(actual.g) << "," << int(actual.b);
        }
    }
    eng::AutoreleasePool::main().drain();
}
