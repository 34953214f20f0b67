// The dog and a worn outfit on screen: the dog's frame centred where it is placed, the hat on its head in
// the idle and lying poses, and no hat in the animations outfits are not drawn for.
#include "game/pethome/Pet.h"

#include "engine/base/AutoreleasePool.h"
#include "engine/nodes/LayerColor.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/SpriteFrameCache.h"
#include "game/pet/PetData.h"
#include "game/pethome/DecorSprite.h"
#include "tests/support/GameStorageFixture.h"
#include "tests/support/OffscreenGL.h"
#include "tests/support/SavedSearchPaths.h"

#include <gtest/gtest.h>

using namespace game;
using testsupport::OffscreenGL;

namespace {

constexpr eng::Color4B kBackground{220, 235, 250, 255};
constexpr float kScale = 3.f;
const eng::Vec2 kAt(120.f, 120.f);
constexpr uint32_t kTopHat = 0x10004;

// The screen point at the middle of pixel (x, y) of the dog's 50 x 62 frame, rows counted from the top.
eng::Vec2 framePixel(int x, int yFromTop) {
    return kAt +
           eng::Vec2((float(x) + 0.5f - 25.f) * kScale, (62.f - float(yFromTop) - 0.5f - 31.f) * kScale);
}

struct PetRender : testsupport::GameStorageFixture {
    eng::Application* app = nullptr;
    testsupport::SavedSearchPaths searchPaths_;
    void SetUp() override {
        GameStorageFixture::SetUp();
        app = OffscreenGL::open(240, 240);
        ASSERT_TRUE(app);
        searchPaths_.use();
        ASSERT_TRUE(eng::SpriteFrameCache::getInstance().addSpriteFramesWithFile("res/pet.plist"));
    }
    void TearDown() override {
        GameStorageFixture::TearDown();
    }
    eng::Color4B at(const eng::Image& frame, eng::Vec2 point) {
        return OffscreenGL::pixelAt(frame, int(point.x), int(point.y));
    }
    static bool dark(eng::Color4B c) { return c.r < 110 && c.g < 90; }
    static bool background(eng::Color4B c) { return testsupport::nearColor(c, kBackground, 4); }
};

TEST_F(PetRender, DogAndHatWhereThePartsPlaceThem) {
    eng::AutoreleasePool pool;
    PetData::load()->changeSkinItem(kTopHat);
    eng::RefPtr<eng::Node> root(eng::Node::create());
    root->addChild(eng::LayerColor::create(kBackground, 240, 240));
    Pet* dog = Pet::create();
    ASSERT_TRUE(dog);
    dog->setScale(kScale);
    dog->setPosition(kAt);
    root->addChild(dog);
    root->onEnter(); // on screen: the dog follows the items put on and taken off

    eng::Image idle = OffscreenGL::render(*app, *root);
    if (const char* dir = std::getenv("TESSALY_SHOT_DIR"))
        idle.save(std::string(dir) + "/pet-idle.png", eng::Image::Format::kPNG);
    // The cream chest between the front legs and the dark outline around the head's widest point.
    const eng::Color4B chest = at(idle, framePixel(24, 42));
    EXPECT_TRUE(chest.r > 225 && chest.g > 200 && chest.b > 160)
        << int(chest.r) << "," << int(chest.g) << "," << int(chest.b);
    const eng::Color4B ear = at(idle, framePixel(12, 25));
    EXPECT_TRUE(ear.r > 120 && ear.r < 190 && ear.g < 120) << int(ear.r) << "," << int(ear.g);
    EXPECT_TRUE(background(at(idle, framePixel(2, 29)))); // beside the dog
    // The top hat's crown above the head, its brim on the head's top.
    EXPECT_TRUE(dark(at(idle, framePixel(25, 11))));
    EXPECT_TRUE(dark(at(idle, framePixel(16, 20))));
    EXPECT_TRUE(background(at(idle, framePixel(25, 4)))); // above the crown

    // Lying: the hat goes down with the head.
    dog->startAnimation(kPetLay);
    eng::Image lying = OffscreenGL::render(*app, *root);
    EXPECT_TRUE(background(at(lying, framePixel(25, 11))));
    EXPECT_TRUE(dark(at(lying, framePixel(25, 18))));

    // Eating: no outfit is drawn.
    dog->startAnimation(kPetEat);
    eng::Image eating = OffscreenGL::render(*app, *root);
    EXPECT_TRUE(background(at(eating, framePixel(25, 11))));
    for (DecorSprite* decor : dog->getDecorSprites())
        EXPECT_FALSE(decor->isVisible());

    // Taken off, the idle dog has nothing above its head.
    dog->startAnimation(kPetIdle);
    PetData::load()->changeSkinItem(kTopHat);
    eng::Image bare = OffscreenGL::render(*app, *root);
    EXPECT_TRUE(background(at(bare, framePixel(25, 11))));
    root->onExit();
}

} // namespace
