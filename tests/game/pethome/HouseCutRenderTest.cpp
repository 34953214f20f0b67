// A house item drawn as its opaque body and the see-through pieces around it, and a pool drawn with its
// opaque rectangle apart, show the same pixels as the items drawn whole, at rest and moved by fractions of
// a pixel, faded, and while the dog walks, and the world under the wall is left out.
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

#include <cmath>
#include <functional>
#include <vector>

using namespace game;
using testsupport::OffscreenGL;

namespace {

constexpr int kWidth = 750, kHeight = 1334;

using Frame = OffscreenGL::DrawnFrame;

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
        return OffscreenGL::drawFrame(*gl_, root, kWidth, kHeight);
    }

    eng::Application* gl_ = nullptr;
};

// Puts `picture` in the world in place of the item picture `item`, where it stands.
void swapPicture(PetHomeBg* world, eng::Node* item, eng::Node* picture) {
    picture->setPosition(item->getPosition());
    world->addChild(picture, item->getLocalZOrder(), item->getTag());
    item->removeFromParent();
}

TEST_F(HouseCutRender, CutItemsShowTheWholeItemsPixels) {
    HomeScene* home = HomeScene::create(nlohmann::json::object());
    ASSERT_TRUE(home);
    app->runScene(home);
    app->tick();
    PetHomeBg* world = home->getWorld();
    ASSERT_TRUE(world);
    // Every house and pool in the world (drawn over one another), every item drawn cut, and the same
    // items drawn whole.
    for (uint32_t id : SkinManager::getInstance().getHouseItems())
        if ((SkinManager::getType(id) == SkinManager::kHouse || SkinManager::getType(id) == SkinManager::kPool) &&
            !world->getChildByTag(int(id)))
            world->addItem(id);
    // The pool stands at the world's right, off a narrow screen: in view here.
    for (const eng::RefPtr<eng::Node>& child : world->getChildren())
        if (SkinManager::getType(uint32_t(child->getTag())) == SkinManager::kPool)
            child->setPosition(460.f, 700.f);
    // The items as the world draws them (houses cut, the pools whole with their opaque rectangle drawn
    // apart) and the same pictures as plain sprites of the whole images, one blended quad each.
    std::vector<eng::RefPtr<eng::Node>> cut, whole;
    eng::Sprite* wall = nullptr;
    int pools = 0;
    for (const eng::RefPtr<eng::Node>& child : world->getChildren()) {
        const uint32_t id = uint32_t(child->getTag());
        if (SkinManager::getType(id) != SkinManager::kHouse && SkinManager::getType(id) != SkinManager::kPool)
            continue;
        if (auto* picture = dynamic_cast<eng::Sprite*>(child.get())) {
            EXPECT_GT(picture->getSpriteFrame()->opaqueRegion().size.width, 0.f) << "the pool's opaque rectangle";
            ++pools;
        } else {
            ASSERT_EQ(child->getChildrenCount(), 5u);
            auto* body = dynamic_cast<eng::Sprite*>(child->getChildren().front().get());
            ASSERT_TRUE(body && body->getSpriteFrame()->isOpaque());
            if (SkinManager::getType(id) == SkinManager::kHouse)
                wall = body;
            auto* whole = dynamic_cast<eng::Sprite*>(PetHomeBg::createItemPicture(SkinManager::getBgImage(id), true));
            ASSERT_TRUE(whole);
            EXPECT_EQ(whole->getContentSize(), child->getContentSize());
        }
        cut.push_back(child);
        whole.emplace_back(eng::Sprite::create(SkinManager::getBgImage(id)));
        ASSERT_TRUE(whole.back());
        ASSERT_EQ(dynamic_cast<eng::Sprite*>(whole.back().get())->getSpriteFrame()->opaqueRegion().size.width, 0.f);
    }
    ASSERT_TRUE(wall);
    EXPECT_GT(pools, 0);
    auto swapAll = [&](std::vector<eng::RefPtr<eng::Node>>& from, std::vector<eng::RefPtr<eng::Node>>& to) {
        for (size_t i = 0; i < from.size(); ++i)
            swapPicture(world, from[i].get(), to[i].get());
    };

    const struct {
        const char* what;
        std::function<void()> change;
    } cases[] = {
        {"at rest", [] {}},
        {"the home sliding by a fraction of a pixel", [&] { home->setPositionX(-37.3f); }},
        {"the home sliding further", [&] { home->setPositionX(-211.7f); }},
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
        // A window whose points are not its pixels shows every picture resampled.
        {"the home shown scaled", [&] { home->setScale(0.6f); }},
        {"the home shown scaled, sliding", [&] { home->setPositionX(-23.35f); }},
        {"the home shown scaled, lifted",
         [&] {
             home->setPositionX(0.f);
             home->setPositionY(3.3f);
         }},
    };
    for (const auto& c : cases) {
        c.change();
        const Frame cutFrame = draw(*home);
        swapAll(cut, whole);
        const Frame wholeFrame = draw(*home);
        swapAll(whole, cut);
        ASSERT_EQ(cutFrame.pixels.size(), wholeFrame.pixels.size()) << c.what;
        size_t differing = 0;
        for (size_t i = 0; i < cutFrame.pixels.size(); ++i)
            differing += cutFrame.pixels[i] != wholeFrame.pixels[i];
        EXPECT_EQ(differing, 0u) << c.what;
    }
    home->setScale(1.f);
    home->setPositionY(0.f);
    // At rest the wall hides the world under it: less is covered and blended than with the whole items,
    // by at least half the wall's pixels.
    const Frame cutFrame = draw(*home);
    swapAll(cut, whole);
    const Frame wholeFrame = draw(*home);
    eng::Vertex quad[4];
    wall->quadVertices(wall->getNodeToWorldTransform(), quad);
    const double wallScreens = std::abs((quad[3].x - quad[0].x) * (quad[3].y - quad[0].y)) / (kWidth * kHeight);
    EXPECT_LT(cutFrame.stats.screensCovered, wholeFrame.stats.screensCovered - wallScreens * 0.5);
    EXPECT_LT(cutFrame.stats.screensBlended, wholeFrame.stats.screensBlended - wallScreens * 0.5);
}

} // namespace
