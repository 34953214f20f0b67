/*
 * Checks when an animation changes frames, where it ends and when it puts the original frame back.
 * The fixture cuts four frames from one sheet: 0 to 2 are animated and 3 is the sprite's starting
 * picture. Tests advance the headless app and then ask shown() which index is visible, so 3 means
 * the original frame.
 */
#include "engine/nodes/Animate.h"
#include "engine/nodes/Animation.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/Image.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/testing/HeadlessApp.h"

#include <gtest/gtest.h>

#include <vector>

using namespace eng;

namespace {

class AnimateTiming : public testing::Test {
protected:
    void SetUp() override {
        Texture* sheet = TextureCache::getInstance().addImage(
            Image(64, 16, std::vector<uint8_t>(64 * 16 * 4, 255)), "sheet");
        for (int i = 0; i < 4; ++i)
            frames.emplace_back(SpriteFrame::create(sheet, Rect(float(i) * 16, 0, 16, 16)));
        sprite = Sprite::createWithSpriteFrame(frames[3]);
        app.runScene(Scene::create());
        app.runningScene()->addChild(sprite);
    }

    Animation* threeFrames(float delay, unsigned loops) {
        return Animation::create({frames[0], frames[1], frames[2]}, delay, loops);
    }

    // The index into `frames` of what the sprite shows.
    int shown() const {
        for (size_t i = 0; i < frames.size(); ++i)
            if (sprite->isFrameDisplayed(frames[i]))
                return int(i);
        // Reached when the sprite shows none of the fixture's frames; no expectation matches -1.
        return -1;
    }

    // Declared first so that it is destroyed last: the sprite and frames below are released while
    // the app still exists.
    HeadlessApp app;
    std::vector<RefPtr<SpriteFrame>> frames;
    RefPtr<Sprite> sprite;
};

} // namespace

// Frames change exactly on the ticks that reach their start times.
TEST_F(AnimateTiming, FramesFollowTheirDelaysThroughEveryLoop) {
    Animate* animate = Animate::create(threeFrames(0.1f, 2));
    EXPECT_FLOAT_EQ(animate->getDuration(), 0.6f);
    sprite->runAction(animate);
    // Times are absolute here; 0.2 and 0.3 lie exactly on frame changes and must already show the
    // new frame.
    const std::pair<double, int> timeline[] = {{0.05, 0}, {0.1, 1}, {0.2, 2}, {0.3, 0}, {0.45, 1}, {0.55, 2}};
    double now = 0;
    for (auto [at, expected] : timeline) {
        // advance() takes a step, so the previous time is subtracted: from 0.1 to 0.2 it advances
        // 0.1.
        app.advance(at - now);
        now = at;
        EXPECT_EQ(shown(), expected) << "at " << at;
    }
    // Reaches the 0.6 s duration. Without the restore flag the last frame stays, and the finished
    // action is removed.
    app.advance(0.05);
    EXPECT_EQ(shown(), 2);
    EXPECT_EQ(sprite->getNumberOfRunningActions(), 0u);
}

TEST_F(AnimateTiming, OneLongTickEndsOnTheLastFrame) {
    sprite->runAction(Animate::create(threeFrames(0.2f, 3)));
    // The whole animation lasts 3 x 0.2 x 3 = 1.8 s, so this one tick overshoots every frame and
    // loop.
    app.director().tick(100.f);
    EXPECT_EQ(shown(), 2);
    EXPECT_EQ(sprite->getNumberOfRunningActions(), 0u);
}

TEST_F(AnimateTiming, RestoresTheOriginalFrameWhenAskedEvenWhenStoppedEarly) {
    RefPtr<Animation> animation = threeFrames(0.1f, 1); // used again after frames have drained the pool
    animation->setRestoreOriginalFrame(true);
    sprite->runAction(Animate::create(animation));
    app.advance(0.15);
    EXPECT_EQ(shown(), 1);
    // 0.15 + 0.2 = 0.35 s is past the 0.3 s duration, so this is the restore at a natural end.
    app.advance(0.2);
    EXPECT_EQ(shown(), 3);

    sprite->runAction(Animate::create(animation));
    app.advance(0.15);
    // Stopped at 0.15 s with frame 1 showing, the action must still put frame 3 back.
    sprite->stopAllActions();
    EXPECT_EQ(shown(), 3);
}
