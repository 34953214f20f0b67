// The house drawn as its opaque wall and the see-through pieces around it shows the same pixels as the
// house drawn whole, at rest and moved by fractions of a pixel, faded, and while the dog walks, and the
// world under the wall is left out.
#include "engine/nodes/Sprite.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/SpriteFrameCache.h"
#include "game/pet/SkinManager.h"
#include "game/pethome/PetHomeBg.h"
#include "game/shell/HomeScene.h"
#include "tests/support/OffscreenGL.h"
#include "tests/support/ShellSceneFixture.h"

#include <gtest/gtest.h>

#include <functional>

using namespace game;
using testsupport::OffscreenGL;

namespace {

constexpr int kWidth = 750, kHeight = 1334;

struct Frame {
    std::vector<uint8_t> pixels;
    eng::FrameStats stats;
};

class HouseCutRender : public testsupport::ShellSceneFixture {
protected:
    void SetUp() override {
        ShellSceneFixture::SetUp();
        gl_ = OffscreenGL::open(kWidth, kHeight);
        ASSERT_TRUE(gl_);
        auto& frames = eng::SpriteFrameCache::getInstance();
        ASSERT_TRUE(frames.addSpriteFramesWithFile("res/v2.plist"));
        ASSERT_TRUE(frames.addSpriteFramesWithFile("res/pet.plist"));
        gl_->renderer().setPixelCountingEnabled(true);
    }
    void TearDown() override {
        if (gl_)
            gl_->renderer().setPixelCountingEnabled(false);
        ShellSceneFixture::TearDown();
    }

    Frame draw(eng::Node& root) {
        eng::Renderer& renderer = gl_->renderer();
        renderer.beginFrame();
        root.visit(renderer, eng::AffineTransform::identity(), eng::Node::kFlagTransformDirty);
        renderer.endFrame();
        Frame frame{{}, renderer.lastFrameStats()};
        EXPECT_TRUE(renderer.backend().readPixels(0, 0, 0, kWidth, kHeight, frame.pixels));
        return frame;
    }

    eng::Application* gl_ = nullptr;
};

// Puts `picture` in the world in place of the house item `house`, where the house stands.
eng::Node* placeHouse(PetHomeBg* world, eng::Node* house, eng::Node* picture) {
    picture->setPosition(house->getPosition());
    world->addChild(picture, house->getLocalZOrder(), house->getTag());
    house->removeFromParent();
    return picture;
}

TEST_F(HouseCutRender, TheCutHouseShowsTheWholeHousesPixels) {
    HomeScene* home = HomeScene::create(nlohmann::json::object());
    ASSERT_TRUE(home);
    app->runScene(home);
    app->tick();
    PetHomeBg* world = home->getWorld();
    ASSERT_TRUE(world);
    // The fresh player's house, drawn cut: its first child is the opaque wall.
    eng::Node* cut = nullptr;
    for (const eng::RefPtr<eng::Node>& child : world->getChildren())
        if (SkinManager::getType(uint32_t(child->getTag())) == SkinManager::kHouse)
            cut = child.get();
    ASSERT_TRUE(cut);
    ASSERT_EQ(cut->getChildrenCount(), 5u);
    auto* wall = dynamic_cast<eng::Sprite*>(cut->getChildren().front().get());
    ASSERT_TRUE(wall && wall->getSpriteFrame()->isOpaque());
    const std::string image = SkinManager::getBgImage(uint32_t(cut->getTag()));
    eng::RefPtr<eng::Node> whole(PetHomeBg::createItemPicture(image, true));
    ASSERT_TRUE(whole && dynamic_cast<eng::Sprite*>(whole.get()));
    EXPECT_EQ(whole->getContentSize(), cut->getContentSize());
    eng::RefPtr<eng::Node> cutHouse(cut);

    const struct {
        const char* what;
        std::function<void()> change;
    } cases[] = {
        {"at rest", [] {}},
        {"the home sliding by a fraction of a pixel", [&] { home->setPositionX(-37.3f); }},
        {"the home lifted by a fraction of a pixel",
         [&] {
             home->setPositionX(0.f);
             home->setPositionY(5.6f);
         }},
        {"the home fading",
         [&] {
             home->setPositionY(0.f);
             home->setCascadeOpacityEnabled(true);
             home->setOpacity(140);
         }},
        {"the dog walking a second later",
         [&] {
             home->setOpacity(255);
             for (int i = 0; i < 60; ++i)
                 app->tick();
         }},
    };
    for (const auto& c : cases) {
        c.change();
        const Frame cutFrame = draw(*home);
        placeHouse(world, cutHouse.get(), whole.get());
        const Frame wholeFrame = draw(*home);
        placeHouse(world, whole.get(), cutHouse.get());
        ASSERT_EQ(cutFrame.pixels.size(), wholeFrame.pixels.size()) << c.what;
        size_t differing = 0;
        for (size_t i = 0; i < cutFrame.pixels.size(); ++i)
            differing += cutFrame.pixels[i] != wholeFrame.pixels[i];
        EXPECT_EQ(differing, 0u) << c.what;
    }
    // At rest the wall hides the world under it: less is covered and blended than with the whole house.
    const Frame cutFrame = draw(*home);
    placeHouse(world, cutHouse.get(), whole.get());
    const Frame wholeFrame = draw(*home);
    const double wallScreens = 0.5 * wall->getContentSize().width * wall->getContentSize().height / (kWidth * kHeight);
    EXPECT_LT(cutFrame.stats.screensCovered, wholeFrame.stats.screensCovered - wallScreens * 0.5);
    EXPECT_LT(cutFrame.stats.screensBlended, wholeFrame.stats.screensBlended - wallScreens * 0.5);
}

} // namespace
