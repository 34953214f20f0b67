// A solved puzzle on screen: after the pieces are dragged into place and the picture has zoomed, every
// cell of the picture shows that cell's palette colour.
#include "game/play/GameScene.h"

#include "engine/platform/FileUtils.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/testing/HeadlessApp.h"
#include "game/library/LevelData.h"
#include "game/model/Palette.h"
#include "game/play/CutOutNode.h"
#include "game/play/GameOverLayer.h"
#include "game/play/Shape.h"
#include "game/play/ShapeDrawer.h"
#include "game/ui/LevelOutline.h"
#include "tests/support/OffscreenGL.h"
#include "tests/support/PuzzleLevels.h"
#include "tests/support/SavedSearchPaths.h"

#include <gtest/gtest.h>

using namespace game;
using testsupport::OffscreenGL;

namespace {

// Drags a piece from where it lies to `cell` (its lower-left corner's) with the pointer, as a player
// would, and lets it settle.
void dragTo(eng::HeadlessApp& app, Shape* shape, IVec2 cell) {
    const BlockData& first = shape->getData()->blocks.front();
    const eng::Vec2 grab =
        shape->convertToWorldSpace({(first.x + 0.5f) * kGridWidth, (first.y + 0.5f) * kGridWidth});
    app.touchDown(grab);
    app.advance(0.15); // lifted, at full scale
    const eng::Vec2 delta = shape->boardPosition(cell) - shape->getWorldPosition();
    app.touchMove(grab + delta);
    app.tick();
    app.touchUp(grab + delta);
    app.advance(0.3);
}

size_t differingBytes(const eng::Image& a, const eng::Image& b) {
    if (a.pixels().size() != b.pixels().size())
        return std::max(a.pixels().size(), b.pixels().size());
    size_t differing = 0;
    for (size_t i = 0; i < a.pixels().size(); ++i)
        differing += a.pixels()[i] != b.pixels()[i];
    return differing;
}


// A headless game drawn once in a while on the offscreen GL backend, with the build's sheets.
class GameSceneRender : public testing::Test {
protected:
    void SetUp() override {
        gl = OffscreenGL::open(750, 1334);
        ASSERT_TRUE(gl);
        searchPaths_.use();
        for (const char* sheet : {"res/v2.plist", "res/done.plist", "res/gallery.plist"})
            ASSERT_TRUE(eng::SpriteFrameCache::getInstance().addSpriteFramesWithFile(sheet)) << sheet;
    }

    // A piece two cells wide and four high at (9, 6), animated: two frames, each row's colours swapped.
    static testsupport::TestPiece animatedPiece() {
        return {{9, 6, {5, 14}}, {10, 6, {5, 14}}, {9, 7, {14, 5}}, {10, 7, {14, 5}},
                {9, 8, {2, 4}},  {10, 8, {2, 4}},  {9, 9, {4, 2}},  {10, 9, {4, 2}}};
    }

    eng::HeadlessApp app; // the scene runs here; frames are drawn through gl's renderer
    eng::Application* gl = nullptr;

private:
    testsupport::SavedSearchPaths searchPaths_;
};

} // namespace

TEST_F(GameSceneRender, SolvedBoardShowsEachCellsPaletteColour) {
    // The scene runs headless; the frame is drawn once at the end on the offscreen GL backend.
    // The window's framebuffer is 256 x 256: the frame is drawn shifted so that a 256-point square around
    // the zoomed picture's centre (375, 912) lands in it.
    constexpr int kWindow = 256;

    // A 6 x 4 picture in three pieces, the last one animated (two frames).
    eng::RefPtr<LevelData> level(testsupport::makeLevel({testsupport::rectPiece(5, 6, 2, 4, 10),
                                                         testsupport::rectPiece(7, 6, 2, 4, 13),
                                                         animatedPiece()},
                                                        0.5f));
    eng::RefPtr<GameScene> scene(GameScene::create(level.get()));
    ASSERT_TRUE(scene);
    app.runScene(scene.get());
    app.tick();
    // Each piece dragged from the tray onto its place by the pointer, as a player would.
    for (const auto& shape : scene->getAllShapes())
        dragTo(app, shape.get(), shape->getData()->offset);
    app.advance(1.5);
    ASSERT_TRUE(scene->isGameOver());

    eng::Renderer& renderer = gl->renderer();
    renderer.beginFrame();
    const eng::Vec2 shift(kWindow / 2 - 375.f, kWindow / 2 - 912.f);
    scene->visit(renderer, eng::AffineTransform::translation(shift.x, shift.y),
                 eng::Node::kFlagTransformDirty);
    renderer.endFrame();
    // Read back through the GL renderer itself: the headless app's renderer is the newer, current one.
    std::vector<uint8_t> rgba;
    ASSERT_TRUE(renderer.backend().readPixels(0, 0, 0, kWindow, kWindow, rgba));
    eng::Image frame(kWindow, kWindow, std::move(rgba));

    int probes = 0;
    // The colours of the frame the animation shows now, at each cell's centre and towards its lower-right
    // corner, inside the brick's bevel: a cell drawn out of place or at another scale shows its bevel,
    // its neighbour or the board there.
    const eng::Vec2 offsets[] = {{0.f, 0.f}, {15.f, -15.f}};
    level->visit(scene->getAnimationFrame(), [&](IVec2 cell, int color) {
        for (eng::Vec2 offset : offsets) {
            eng::Vec2 at = scene->getBoard()->convertToWorldSpace(cell.toGL() + offset) + shift;
            eng::Color4B actual = OffscreenGL::pixelAt(frame, int(at.x), int(at.y));
            const eng::Color4B expected = argb(getDrawColorArgb(color));
            EXPECT_TRUE(testsupport::nearColor(actual, expected, 4))
                << "cell " << int(cell.x) << ", " << int(cell.y) << " + (" << offset.x << ", " << offset.y
                << "): " << int(actual.r) << "," << int(actual.g) << "," << int(actual.b);
        }
        ++probes;
    });
    EXPECT_EQ(probes, 24);
}

// The board leaves out its cells under the pieces at rest on it, and the placed pieces' cells go in runs:
// the same pixels as the plain drawing, on a board mid-solve, after the animation changed frames, with a
// piece lying off its own place, and with one piece lifting, held (its glow and landing hint shown) and
// snapping back.
TEST_F(GameSceneRender, BoardLeftOutUnderRestingPiecesShowsTheSamePixels) {

    // A 6 x 4 picture in three pieces, the last one animated (two frames), and above it a fourth piece
    // of the same outline as the first and a fifth.
    eng::RefPtr<LevelData> level(testsupport::makeLevel({testsupport::rectPiece(5, 6, 2, 4, 10),
                                                         testsupport::rectPiece(7, 6, 2, 4, 13),
                                                         animatedPiece(),
                                                         testsupport::rectPiece(5, 10, 2, 4, 3),
                                                         testsupport::rectPiece(7, 10, 2, 4, 6)},
                                                        0.5f));
    eng::RefPtr<GameScene> scene(GameScene::create(level.get()));
    ASSERT_TRUE(scene);
    app.runScene(scene.get());
    app.tick();
    auto shapeAt = [&](int index) {
        for (const auto& shape : scene->getAllShapes())
            if (shape->getTag() == index)
                return shape.get();
        return static_cast<Shape*>(nullptr);
    };
    // Both drawings of the scene as it stands; the covered cells the first one left out.
    // The statistics of a frame of the window's 256 x 256 pixels around the board's middle.
    auto boardStats = [&] {
        const eng::Vec2 middle = scene->getBoard()->convertToWorldSpace(IVec2(8, 8).toGL());
        eng::Renderer& renderer = gl->renderer();
        renderer.setPixelCountingEnabled(true);
        renderer.beginFrame();
        scene->visit(renderer, eng::AffineTransform::translation(128.f - middle.x, 128.f - middle.y),
                     eng::Node::kFlagTransformDirty);
        renderer.endFrame();
        renderer.setPixelCountingEnabled(false);
        return renderer.lastFrameStats();
    };
    auto compare = [&](const char* what, size_t coveredCells, bool held = false) {
        const eng::Image leftOut = OffscreenGL::renderScreen(*gl, *scene, 750, 1334);
        EXPECT_EQ(scene->getOutline()->getCoveredCells().size(), coveredCells) << what;
        const eng::FrameStats board = boardStats();
        scene->setPlainDrawing(true);
        const eng::Image whole = OffscreenGL::renderScreen(*gl, *scene, 750, 1334);
        EXPECT_TRUE(scene->getOutline()->getCoveredCells().empty()) << what;
        const eng::FrameStats plainBoard = boardStats();
        // Counted in screens of 750 x 1334 pixels: a 42-pixel cell is 0.0018 of one (the frame shows most
        // of the board's cells, not all).
        const double cell = kGridWidth * kGridWidth / (750.0 * 1334.0);
        // A held piece's glow (two cells by four: 40 cells of its glows lie under its own cells) is drawn
        // around its cells.
        const double glowCut = held ? 40.0 : 0.0;
        if (coveredCells > 0 || held)
            EXPECT_LT(board.screensCovered,
                      plainBoard.screensCovered - cell * (double(coveredCells) + glowCut) * 0.75)
                << what;
        // While a piece is held, its landing hint blends just before the placed pieces (24 cells), which
        // the plain drawing then blends too.
        if (held) {
            EXPECT_LT(board.screensBlended, plainBoard.screensBlended - 20 * cell) << what;
        }
        scene->setPlainDrawing(false);
        ASSERT_EQ(leftOut.width(), 750) << what;
        EXPECT_EQ(differingBytes(leftOut, whole), 0u) << what;
        OffscreenGL::keepShot(leftOut, std::string("board-left-out-") + what);
    };

    dragTo(app, shapeAt(0), shapeAt(0)->getData()->offset);
    dragTo(app, shapeAt(2), shapeAt(2)->getData()->offset);
    // The fourth piece on the second one's place: off its own, still at rest on picture cells.
    dragTo(app, shapeAt(3), shapeAt(1)->getData()->offset);
    dragTo(app, shapeAt(4), shapeAt(4)->getData()->offset);
    ASSERT_FALSE(scene->isGameOver());
    compare("mid-solve", 32);

    const int frame = scene->getAnimationFrame();
    app.advance(0.5);
    ASSERT_NE(scene->getAnimationFrame(), frame);
    compare("next animation frame", 32);

    // Picked up from the board: lifted and held, its cells drawn again under it.
    const eng::Vec2 grab = shapeAt(0)->convertToWorldSpace({0.5f * kGridWidth, 0.5f * kGridWidth});
    app.touchDown(grab);
    app.advance(0.05); // on its way up
    compare("lifting", 24);
    app.advance(0.15);
    ASSERT_TRUE(shapeAt(0)->isSelected());
    compare("lifted", 24, true);
    app.touchUp(grab + eng::Vec2(0.f, 3.f));
    app.advance(0.05); // let go: snapping back, not yet at rest
    compare("snapping back", 24);
    app.advance(0.3);
    compare("back at rest", 32);
}

// Once the results' colour has grown over the screen, the play screen under it is left out of the frame
// and the colour is drawn without its mask: the same pixels as drawing everything, fewer pixels drawn.
TEST_F(GameSceneRender, ResultsLeaveOutThePlayScreenTheyCover) {

    eng::RefPtr<LevelData> level(testsupport::makeLevel(
        {testsupport::rectPiece(5, 6, 3, 4, 10), testsupport::rectPiece(8, 6, 3, 4, 13)}, 0.5f));
    eng::RefPtr<GameScene> scene(GameScene::create(level.get()));
    ASSERT_TRUE(scene);
    app.runScene(scene.get());
    app.tick();
    scene->solveNow();
    app.tick();
    eng::RefPtr<GameOverLayer> results(scene->getGameOverLayer());
    ASSERT_TRUE(results);

    // The reference first (the mask kept, everything drawn), then the frame as the game draws it.
    auto compare = [&](const char* what, bool covering, bool pictureInPlace) {
        scene->setPlainDrawing(true);
        results->setDropsGrownMask(false);
        const eng::Image whole = OffscreenGL::renderScreen(*gl, *scene, 750, 1334);
        gl->renderer().setPixelCountingEnabled(true);
        OffscreenGL::render(*gl, *scene);
        const eng::FrameStats wholeStats = gl->renderer().lastFrameStats();
        scene->setPlainDrawing(false);
        results->setDropsGrownMask(true);
        const eng::Image drawn = OffscreenGL::renderScreen(*gl, *scene, 750, 1334);
        OffscreenGL::render(*gl, *scene);
        const eng::FrameStats drawnStats = gl->renderer().lastFrameStats();
        gl->renderer().setPixelCountingEnabled(false);
        EXPECT_EQ(results->coversScreen(), covering) << what;
        // The colour and the light leave out the picture once all of its cells lie in place (opaque); not
        // while the pieces fly to their places.
        const std::vector<eng::Rect>& holes = results->getUnderPicture()->getHoles();
        ASSERT_EQ(holes.size(), pictureInPlace ? 1u : 0u) << what;
        ASSERT_EQ(drawn.width(), 750) << what;
        EXPECT_EQ(differingBytes(whole, drawn), 0u) << what;
        // The window shows the screen's lower left corner: the tray, under the colour (the renderer's own
        // occlusion pass leaves some of it out of the plain drawing too, not all).
        if (covering)
            EXPECT_LT(drawnStats.screensCovered, wholeStats.screensCovered - 0.5) << what;
        else
            EXPECT_EQ(drawnStats.screensCovered, wholeStats.screensCovered) << what;
        OffscreenGL::keepShot(drawn, std::string("results-") + what);
        if (!pictureInPlace)
            return;
        const eng::Rect cells = level->getBounds().toGL();
        const eng::Vec2 p0 = scene->getBoard()->convertToWorldSpace({cells.minX(), cells.minY()});
        const eng::Vec2 p1 = scene->getBoard()->convertToWorldSpace({cells.maxX(), cells.maxY()});
        EXPECT_NEAR(holes[0].minX(), p0.x, 0.01f) << what;
        EXPECT_NEAR(holes[0].minY(), p0.y, 0.01f) << what;
        EXPECT_NEAR(holes[0].maxX(), p1.x, 0.01f) << what;
        EXPECT_NEAR(holes[0].maxY(), p1.y, 0.01f) << what;
        // The scene moved so that the picture's middle is at (128, 128): little of what lies under the
        // results is on the screen then, and the colour and the light left out under the picture take
        // about twice its area off the figure.
        auto pictureStats = [&](bool plain) {
            scene->setPlainDrawing(plain);
            const eng::Vec2 middle = (p0 + p1) * 0.5f;
            eng::Renderer& renderer = gl->renderer();
            renderer.setPixelCountingEnabled(true);
            renderer.beginFrame();
            scene->visit(renderer, eng::AffineTransform::translation(128.f - middle.x, 128.f - middle.y),
                         eng::Node::kFlagTransformDirty);
            renderer.endFrame();
            renderer.setPixelCountingEnabled(false);
            scene->setPlainDrawing(false);
            return renderer.lastFrameStats();
        };
        const double picture = double((p1.x - p0.x) * (p1.y - p0.y)) / (750.0 * 1334.0);
        const eng::FrameStats cut = pictureStats(false), plain = pictureStats(true);
        EXPECT_LT(cut.screensCovered, plain.screensCovered - 1.5 * picture) << what;
    };
    compare("growing", false, false);
    app.advance(0.3);
    compare("grown, the picture zooming", true, true);
    app.advance(3.0);
    compare("menus shown", true, true);
}
