/*
 * Plays a three-frame animation twice on a sprite in a headless scene and checks the frame shown
 * after each step of time. The sprite starts on a separate still frame, so its return at the end
 * can be told apart from the animation's own frames.
 */
#include "engine/nodes/Animate.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/Image.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Scene.h"
#include "engine/testing/HeadlessApp.h"

#include <gtest/gtest.h>

using namespace eng;

TEST(AnimateScene, ShowsEachFrameForItsDelayAndRestoresWhenAsked) {
    HeadlessApp app;
    Texture* sheet =
        TextureCache::getInstance().addImage(Image(30, 10, std::vector<uint8_t>(30 * 10 * 4, 255)), "s");
    // Held here: the frames outlive the frames' autorelease drains.
    std::vector<RefPtr<SpriteFrame>> held;
    std::vector<SpriteFrame*> frames;
    for (int i = 0; i < 3; ++i) {
        held.emplace_back(SpriteFrame::create(sheet, Rect(float(i) * 10, 0, 10, 10)));
        frames.push_back(held.back().get());
    }
    RefPtr<SpriteFrame> still = SpriteFrame::create(sheet, Rect(0, 0, 5, 5));
    Scene* scene = Scene::create();
    Sprite* sprite = Sprite::createWithSpriteFrame(still.get());
    scene->addChild(sprite);
    app.runScene(scene);
    app.tick();

    Animation* animation = Animation::create(frames, 0.1f, 2);
    animation->setRestoreOriginalFrame(true);
    Animate* animate = Animate::create(animation);
    ASSERT_TRUE(animate);
    // Three frames of 0.1 s, played twice, make 0.6 s.
    EXPECT_FLOAT_EQ(animate->getDuration(), 0.6f);
    sprite->runAction(animate);
    // Seconds are increments, so the checks fall at 0.05, 0.15, 0.25 and so on: mid-frame, where
    // float rounding cannot change the answer.
    const std::pair<double, int> steps[] = {{0.05, 0}, {0.1, 1}, {0.1, 2}, {0.1, 0}, {0.1, 1}, {0.1, 2}};
    for (auto [seconds, frame] : steps) {
        app.advance(seconds);
        EXPECT_TRUE(sprite->isFrameDisplayed(frames[size_t(frame)])) << "expected frame " << frame;
    }
    // Takes the total to 0.65 s, past the 0.6 s duration.
    app.advance(0.1);
    EXPECT_TRUE(sprite->isFrameDisplayed(still.get())) << "the original frame comes back at the end";
    // An animation without frames yields no action, so callers must check for null.
    EXPECT_EQ(Animate::create(Animation::create({}, 0.1f)), nullptr);
}
