// The editor's panels drawn on the offscreen GL backend: painted cells show their palette colour, the
// cutting mode shows each cell's piece colour over it. With TESSALY_EDITOR_SHOTS=DIR set, every panel is
// also written there as a PNG for review.
#include "game/editor/EditorScene.h"

#include "engine/nodes/LayerColor.h"
#include "engine/nodes/Sprite.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/testing/HeadlessApp.h"
#include "game/editor/AnimationTools.h"
#include "game/editor/ColorButton.h"
#include "game/editor/ColorTools.h"
#include "game/editor/DrawTools.h"
#include "game/editor/EditorHistory.h"
#include "game/editor/ImportDialog.h"
#include "game/editor/MoveTools.h"
#include "game/base/Settings.h"
#include "game/editor/EditorTexts.h"
#include "game/editor/ScissorTools.h"
#include "game/model/Palette.h"
#include "game/ui/FirstUseTips.h"
#include "game/ui/CellSprites.h"
#include "game/ui/HoledBackdrop.h"
#include "game/ui/KPQButton.h"
#include "game/ui/SceneStack.h"

#include "tests/support/GameStorageFixture.h"
#include "tests/support/OffscreenGL.h"
#include "tests/support/SavedSearchPaths.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace game;
using testsupport::OffscreenGL;

namespace {

// Each test gets a fresh app, clean shared editor state and a 750 x 1334 offscreen surface. Tests
// render a scene through draw and then sample cells with at.
class EditorRender : public testsupport::GameStorageFixture {
protected:
    // The app comes first because the storage fixture and the scenes are set up while it runs. The
    // search paths must be in use before the sprite sheet is loaded by its relative name. The
    // scene stack, history and settings outlive a single test, so they are reset here, and both
    // help flags are set so that no first-use tips cover the panels.
    void SetUp() override {
        app_.emplace();
        GameStorageFixture::SetUp();
        gl_ = OffscreenGL::open(750, 1334);
        ASSERT_TRUE(gl_);
        searchPaths_.use();
        ASSERT_TRUE(eng::SpriteFrameCache::getInstance().addSpriteFramesWithFile("res/v2.plist"));
        SceneStack::clear();
        EditorHistory::shared().clear({});
        Settings::set(Settings::kEditHelp1, true);
        Settings::set(Settings::kEditHelp2, true);
    }
    // Runs in the reverse order: stacked scenes go and pending work finishes while the app still
    // exists, then the storage is torn down, and the app goes last.
    void TearDown() override {
        SceneStack::clear();
        app_->runUntilIdle();
        GameStorageFixture::TearDown();
        app_.reset();
    }
    // The whole 750 x 1334 screen.
    eng::Image draw(eng::Scene* scene, const char* shot) {
        eng::Image frame = OffscreenGL::renderScreen(*gl_, *scene, 750, 1334);
        // The variable only decides whether a PNG is written; the returned image is the same
        // either way, so the checks don't depend on it.
        if (const char* dir = std::getenv("TESSALY_EDITOR_SHOTS"))
            frame.save(std::string(dir) + "/" + shot + ".png", eng::Image::Format::kPNG);
        return frame;
    }
    // Samples a single pixel at the point toGL gives for the cell, so anything drawn over that
    // point changes the result.
    eng::Color4B at(const eng::Image& frame, IVec2 cell) {
        const eng::Vec2 p = cell.toGL();
        return OffscreenGL::pixelAt(frame, int(p.x), int(p.y));
    }

    // Optional so that SetUp and TearDown decide when the app begins and ends, rather than the
    // fixture's constructor and destructor.
    std::optional<eng::HeadlessApp> app_;
    eng::Application* gl_ = nullptr;
    testsupport::SavedSearchPaths searchPaths_;
};

// A two-frame picture whose red cells change from colour 10 to 2 while the white one stays 8.
// Column x of row r becomes cell (x + 1, 12 - r): the first R, at row 0 and column 4, lands on (5,
// 12), and the W, at row 2 and column 6, on (7, 10). The tests probe these two cells, so changing
// the rows means changing the probes.
EditorCanvas heart() {
    const char* rows[] = {"....RR..RR", "...RRRRRRRR", "...RRRWRRRR", "...RRRRRRRR", "....RRRRRR", ".....RRRR", "......RR"};
    EditorCanvas canvas;
    for (int r = 0; r < 7; ++r)
        for (int x = 0; rows[r][x]; ++x)
            if (rows[r][x] != '.')
                canvas.blocks.push_back({{x + 1, 12 - r}, rows[r][x] == 'R' ? std::vector<uint8_t>{10, 2}
                                                                             : std::vector<uint8_t>{8, 8}});
    canvas.frameCount = 2;
    return canvas;
}

TEST_F(EditorRender, PanelsShowTheCanvasAndItsPieces) {
    const EditorCanvas canvas = heart();
    eng::RefPtr<EditorScene> editor(EditorScene::create(nullptr, nullptr, &canvas));
    ASSERT_TRUE(editor);
    app_->runScene(editor.get());
    app_->advance(0.5);
    eng::Image frame = draw(editor.get(), "editor-draw");
    EXPECT_TRUE(testsupport::nearColor(at(frame, {5, 12}), argb(getDrawColorArgb(10)), 4));
    EXPECT_TRUE(testsupport::nearColor(at(frame, {7, 10}), argb(getDrawColorArgb(8)), 4));

    // Frame 2 with onion skin and mirror drawing about both axes; the frames tab.
    DrawTools* tools = editor->getDrawTools();
    tools->onTabClick(DrawTools::kTabAnimation);
    tools->getAnimationTools()->setSelectedFrame(tools->getAnimationTools()->getFrameButton(1));
    editor->setOnionSkin(true);
    editor->setMirror(2);
    app_->advance(0.5);
    frame = draw(editor.get(), "editor-frames");
    // Frame 2's colour around the cell's middle, the first frame's as the onion skin's inner square.
    const eng::Vec2 corner = IVec2(5, 12).toGL() + eng::Vec2(14.f, -14.f);
    EXPECT_TRUE(testsupport::nearColor(OffscreenGL::pixelAt(frame, int(corner.x), int(corner.y)),
                                       argb(getDrawColorArgb(2)), 6));
    // The middle lies inside the onion square, so it must differ clearly from frame 2's plain
    // colour, which the corner sample 14 units away still shows.
    const eng::Color4B inner = at(frame, {5, 12});
    EXPECT_FALSE(testsupport::nearColor(inner, argb(getDrawColorArgb(2)), 20)) << "the onion square shows";
    EXPECT_GT(int(inner.r) - int(inner.g), 60) << "towards the first frame's red";

    tools->onTabClick(DrawTools::kTabMove);
    app_->advance(0.2);
    draw(editor.get(), "editor-move");
    // The move overlay is hidden by hand so that it doesn't lie over the cutting mode's picture.
    tools->getMoveTools()->setVisible(false);

    // Cutting mode: every cell in its piece's mask colour, the picture faintly beneath.
    editor->setMirror(0);
    editor->setMode(EditorScene::kModeCut);
    app_->advance(0.6);
    frame = draw(editor.get(), "editor-cut");
    const auto& masks = editor->getCanvas().masks;
    // Entering the cutting mode cuts the picture by itself, which must give each block a mask; the
    // probe below relies on its cell having one.
    ASSERT_EQ(masks.size(), canvas.blocks.size());
    const IVec2 probe{5, 12};
    const eng::Color4B mask = argb(EditorScene::getMaskColor(masks.at(probe)));
    const eng::Color4B cell = at(frame, probe);
    EXPECT_FALSE(testsupport::nearColor(cell, argb(getDrawColorArgb(10)), 4)) << "the mask covers the cell";
    // The tolerance is wide because the picture shows through the mask and shifts its colour.
    EXPECT_NEAR(int(cell.r), int(mask.r), 60);
    EXPECT_NEAR(int(cell.g), int(mask.g), 60);
    EXPECT_NEAR(int(cell.b), int(mask.b), 60);

    ImportDialog* dialog = ImportDialog::show(canvas, [](const EditorCanvas&) {});
    ASSERT_TRUE(dialog);
    app_->advance(0.6);
    draw(editor.get(), "editor-import");
    // Dismissed and given time to close, so that the dialog isn't in the way of the tip.
    dialog->dismiss();
    app_->advance(0.5);

    // A first-use tip on a mask button.
    ASSERT_TRUE(FirstUseTips::showTips({editor->getScissorTools()->getTipsAnchor()}, {kTextCutPieces}));
    app_->tick();
    draw(editor.get(), "editor-tips");
}

} // namespace

// The backdrop leaves out the bottom panel, the canvas's cells and its grid lines, the panel the palette's bricks, and the
// frame skips its clear: the same pixels as whole backdrops under everything drawn blended over a cleared
// frame, with a picture, after a stroke, with a colour half pressed and with the cutting panel sliding in.
TEST_F(EditorRender, TheBackdropsLeftOutUnderOpaqueDrawsGiveTheSamePixels) {
    const EditorCanvas canvas = heart();
    eng::RefPtr<EditorScene> editor(EditorScene::create(nullptr, nullptr, &canvas));
    ASSERT_TRUE(editor);
    app_->runScene(editor.get());
    app_->advance(0.5);
    HoledBackdrop* backdrops[] = {editor->getBackdrop(), editor->getDrawTools()->getPanel(),
                                  editor->getScissorTools()->getPanel()};
    // The finders are kept because the loop below takes them away to draw whole backdrops and has
    // to put the same ones back.
    std::vector<HoledBackdrop::HoleFinder> finders;
    for (HoledBackdrop* backdrop : backdrops) {
        ASSERT_TRUE(backdrop);
        finders.push_back(backdrop->getHoleFinder());
    }
    eng::Renderer& renderer = gl_->renderer();
    renderer.setPixelCountingEnabled(true);
    // Renders once more just for the counts, since the renderer reports on its last frame only.
    auto frameStats = [&] {
        OffscreenGL::render(*gl_, *editor);
        return renderer.lastFrameStats();
    };
    // Set by the third case and used again by the fourth, which raises the brick by the same 4.7
    // it was lowered.
    ColorButton* pressed = nullptr;
    // The changes add up on one editor, so their order matters: the stroke stays on the canvas for
    // the later cases, and the last one needs the button found before it.
    const struct {
        const char* what;
        std::function<void()> change;
    } cases[] = {
        {"a picture", [] {}},
        {"a stroke more",
         [&] {
             for (int x = 2; x < 12; ++x)
                 editor->drawBlockAt({x, 3});
             app_->advance(0.1);
         }},
        {"a colour pressed",
         [&] {
             for (const auto& child : editor->getDrawTools()->getColorTools()->getChildren())
                 if (auto* button = dynamic_cast<ColorButton*>(child.get()); button && button->getColor() == 4)
                     pressed = button;
             ASSERT_TRUE(pressed);
             // Half way down onto its shadow, off the pixel grid.
             pressed->getInner()->setPositionY(pressed->getInner()->getPositionY() - 4.7f);
         }},
        {"the cutting panel sliding in",
         [&] {
             pressed->getInner()->setPositionY(pressed->getInner()->getPositionY() + 4.7f);
             editor->setMode(EditorScene::kModeCut);
             app_->advance(EditorTools::kSlideSeconds * 1.5f);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        const eng::FrameStats stats = frameStats();
        const eng::Image frame = draw(editor.get(), "editor-backdrop");
        EXPECT_FALSE(editor->getBackdrop()->holes().empty());
        // An empty finder leaves no holes, so the backdrops are drawn whole. Together with the
        // blended opaque draws below this gives the reference frame, taken from the same editor
        // state.
        for (HoledBackdrop* backdrop : backdrops)
            backdrop->setHoleFinder({});
        renderer.setOpaqueDrawsUnblended(false);
        const eng::FrameStats wholeStats = frameStats();
        const eng::Image whole = draw(editor.get(), "editor-backdrop-whole");
        // Both switches go back before the next case, or its first frame would be drawn the
        // reference way too and the comparison would prove nothing.
        renderer.setOpaqueDrawsUnblended(true);
        for (size_t i = 0; i < finders.size(); ++i)
            backdrops[i]->setHoleFinder(finders[i]);
        ASSERT_EQ(frame.pixels().size(), whole.pixels().size());
        size_t differing = 0;
        for (size_t i = 0; i < frame.pixels().size(); ++i)
            differing += frame.pixels()[i] != whole.pixels()[i];
        // The images must match exactly, with no tolerance, while the counts below show that work
        // was really saved: at least a fifth of a screen less covered, and no clear.
        EXPECT_EQ(differing, 0u);
        EXPECT_LT(stats.screensCovered, wholeStats.screensCovered - 0.2);
        EXPECT_EQ(stats.clears, 0);
        EXPECT_EQ(wholeStats.clears, 1);
    }
    renderer.setPixelCountingEnabled(false);
}

// A colour's brick lies over the shadow's upper part, raised, pressed, half way and off the pixel grid, so
// the button draws only the shadow's strip below it: the same pixels as the whole shadow under the brick,
// over the panel's white and over a dark ground.
TEST_F(EditorRender, AColoursShadowDrawsOnlyBelowItsBrickWithTheSamePixels) {
    // Two grounds, because a translucent shadow edge drawn twice or left out could go unnoticed on
    // one of them.
    for (const eng::Color4B ground : {eng::Color4B(255, 255, 255, 255), eng::Color4B(30, 40, 60, 255)}) {
        eng::RefPtr<eng::Scene> scene(eng::Scene::create());
        scene->addChild(eng::LayerColor::create(ground));
        eng::RefPtr<ColorButton> button(ColorButton::create(4));
        ASSERT_TRUE(button);
        scene->addChild(button.get());
        // The same button as it was drawn: the whole shadow, then the brick.
        eng::RefPtr<eng::Node> whole(eng::Node::create());
        // Same size and anchor as the button, so that one position puts both at the same place.
        whole->setContentSize(button->getContentSize());
        whole->setAnchorPoint(button->getAnchorPoint());
        eng::RefPtr<eng::Sprite> shadow(eng::Sprite::createWithSpriteFrameName("color/c_shadow.png"));
        eng::RefPtr<eng::Sprite> brick(eng::Sprite::createWithSpriteFrameName(getColorRes(4)));
        ASSERT_TRUE(shadow && brick);
        shadow->setPosition(ColorButton::kSize / 2, 20.f);
        brick->setScale(button->getInner()->getScale());
        whole->addChild(shadow.get());
        // Added after the shadow so that the brick covers its upper part.
        whole->addChild(brick.get());
        scene->addChild(whole.get());
        // Relies on the shadow being the button's first child. The height check proves that the
        // button really takes the short way, as equal pixels alone would also pass with a whole
        // shadow.
        eng::Sprite* drawnShadow = dynamic_cast<eng::Sprite*>(button->getChildren().front().get());
        ASSERT_NE(drawnShadow, nullptr);
        EXPECT_LT(drawnShadow->getContentSize().height, shadow->getContentSize().height / 2)
            << "the shadow is cut to the strip below the brick";
        // Both bricks get the same height and both nodes the same position. The fractions in 33.3
        // and (300.4, 500.7) put edges between pixels, where a cut at the wrong height would show.
        const struct {
            const char* what;
            float brickY;
            eng::Vec2 at;
        } cases[] = {{"raised", 38.f, {300.f, 500.f}},
                     {"pressed", 28.f, {300.f, 500.f}},
                     {"half way", 33.3f, {300.f, 500.f}},
                     {"off the grid", 38.f, {300.4f, 500.7f}}};
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            button->getInner()->setPositionY(c.brickY);
            brick->setPosition(ColorButton::kSize / 2, c.brickY);
            button->setPosition(c.at);
            whole->setPosition(c.at);
            // The two versions share one scene and one spot, so only one may be visible in each
            // render.
            button->setVisible(true);
            whole->setVisible(false);
            const eng::Image cut = OffscreenGL::renderScreen(*gl_, *scene, 750, 1334);
            button->setVisible(false);
            whole->setVisible(true);
            const eng::Image expected = OffscreenGL::renderScreen(*gl_, *scene, 750, 1334);
            ASSERT_EQ(cut.pixels().size(), expected.pixels().size());
            size_t differing = 0, shaded = 0;
            for (size_t i = 0; i < cut.pixels().size(); ++i)
                differing += cut.pixels()[i] != expected.pixels()[i];
            // Guards against two equally empty images: in this window of 80 x 45, or 3600 pixels,
            // more than 300 of the reference must differ from the ground.
            for (int y = 470; y < 515; ++y)
                for (int x = 300; x < 380; ++x)
                    shaded += !(OffscreenGL::pixelAt(expected, x, y) == ground);
            EXPECT_EQ(differing, 0u);
            EXPECT_GT(shaded, 300u) << "the shadow shows below the brick";
        }
    }
}
