/*
 * Builds a message box around its text and hands it to the current scene with an action sequence
 * that ends in its own removal. The node name is the one link between calls: show finds the former
 * toast by it, so no pointer is kept that could go stale.
 */
#include "game/ui/Toast.h"

#include "engine/nodes/Label.h"
#include "engine/nodes/Scale9Sprite.h"
#include "engine/scene/CompositeActions.h"
#include "engine/scene/InstantActions.h"
#include "engine/scene/IntervalActions.h"
#include "engine/scene/Scene.h"
#include "game/ui/Fonts.h"
#include "game/ui/Screen.h"

namespace game {

eng::Node* Toast::show(const std::string& text) {
    eng::Scene* scene = getCurrentScene();
    if (!scene)
        return nullptr;
    eng::Scale9Sprite* background =
        eng::Scale9Sprite::createWithSpriteFrameName("common/toast_bg.png", eng::Rect(12, 12, 8, 12));
    // Leaving here, before the removal below, keeps a toast that is already showing.
    if (!background)
        return nullptr;
    // Two toasts in one place would print their texts over each other: the newer message wins.
    scene->removeChildByName(kName);
    background->setName(kName);

    eng::Label* label = eng::Label::createWithTTF(text, defaultFontName(), 32.f, {},
                                                  eng::TextHAlignment::kCenter, eng::TextVAlignment::kCenter);
    // The size is read next, so the label's content must be up to date first, and again after the
    // width changes.
    label->updateContent();
    if (label->getContentSize().width > kMaxTextWidth) {
        // Wraps at 400 and, with height 0, leaves the height to the number of lines. Shorter texts
        // skip this and keep a narrow box.
        label->setDimensions(kMaxTextWidth, 0.f);
        label->updateContent();
    }
    eng::Size textSize = label->getContentSize();

    background->setAnchorPoint({0.5f, 0.5f});
    // A text of 200 by 40 gets a box of 320 by 80.
    background->setPreferredSize({textSize.width + 120.f, textSize.height + 40.f});
    // Lets the text fade with its box; the actions below run on the box alone.
    background->setCascadeOpacityEnabled(true);
    eng::Size screen = getScreenSize();
    background->setPosition(screen.width * 0.5f, screen.height * 0.25f);
    label->setAnchorPoint({0.5f, 0.5f});
    label->setPosition(getCenter(background));
    background->addChild(label);

    background->setOpacity(0);
    background->runAction(
        eng::Sequence::create(eng::FadeIn::create(kFadeSeconds), eng::DelayTime::create(kStaySeconds),
                              eng::FadeOut::create(kFadeSeconds), eng::RemoveSelf::create()));
    scene->addChild(background, kZOrder);
    return background;
}

} // namespace game
