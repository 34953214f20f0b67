/*
 * Builds the word and its dots as child sprites and gives each dot its own endless action. No
 * shared timer keeps the dots together: their sequences are started together and last equally
 * long.
 */
#include "game/ui/LoadingView.h"

#include "engine/nodes/Sprite.h"
#include "engine/scene/CompositeActions.h"
#include "engine/scene/IntervalActions.h"
#include "game/ui/Screen.h"

#include <cstdio>

namespace game {

namespace {

// Tags follow the dot's number, so getDot still finds the right one when another dot's art is
// missing.
constexpr int kDotTagBase = 100;
constexpr float kStepSeconds = 0.2f;
constexpr float kBlinkSeconds = 0.05f;

} // namespace

LoadingView* LoadingView::create() {
    auto* view = new LoadingView();
    if (!view->init()) {
        view->release();
        return nullptr;
    }
    view->autorelease();
    return view;
}

bool LoadingView::init() {
    if (!Node::init())
        return false;
    setAnchorPoint({0.5f, 0.5f});
    setContentSize({480.f, 190.f});
    setPosition(getCenter());
    // Lets a fade of the whole view carry over to the word and the dots.
    setCascadeOpacityEnabled(true);
    if (eng::Sprite* text = eng::Sprite::createWithSpriteFrameName("loading/text.png")) {
        text->setPosition(240.f, 102.f);
        addChild(text);
    }
    for (int i = 0; i < kDotCount; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "loading/%d.png", i + 1);
        eng::Sprite* dot = eng::Sprite::createWithSpriteFrameName(name);
        if (!dot)
            continue;
        dot->setPosition(110.f + 65.f * float(i), 30.f);
        // Starts dark because the sequence opens with a wait. For dot 4 it runs 0.8 + 0.05 + 0.4 +
        // 0.05 = 1.3 seconds, the same total as for dot 0.
        dot->setOpacity(0);
        // Dot i lights after i steps and every dot goes out at the end of the cycle.
        dot->runAction(eng::RepeatForever::create(eng::Sequence::create(
            eng::DelayTime::create(kStepSeconds * float(i)), eng::FadeIn::create(kBlinkSeconds),
            eng::DelayTime::create(kStepSeconds * float(6 - i)), eng::FadeOut::create(kBlinkSeconds))));
        addChild(dot, 0, kDotTagBase + i);
    }
    return true;
}

eng::Node* LoadingView::getDot(int i) const {
    return getChildByTag(kDotTagBase + i);
}

} // namespace game
