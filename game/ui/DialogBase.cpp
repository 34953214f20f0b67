/*
 * Runs a modal layer from its entrance to its removal. init builds the content and the two input
 * listeners, onEnter and onExit register and unregister them, and doShow puts the layer in a scene
 * and starts two separate animations, one on the layer's opacity and one on the content. dismiss
 * mirrors this and lets the layer remove itself at the end. The dismissed_ flag ties the parts
 * together: once it is set, input no longer cancels and further dismiss calls return at once.
 */
#include "game/ui/DialogBase.h"

#include "engine/base/Log.h"
#include "engine/nodes/Scale9Sprite.h"
#include "engine/scene/CompositeActions.h"
#include "engine/scene/Director.h"
#include "engine/scene/EaseActions.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/EventListenerKeyboard.h"
#include "engine/scene/EventListenerTouchOneByOne.h"
#include "engine/scene/InstantActions.h"
#include "engine/scene/IntervalActions.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Touch.h"
#include "game/ui/Screen.h"

#include <algorithm>

namespace game {

namespace {

constexpr float kLayerFadeSeconds = 0.15f;
constexpr float kMoveSeconds = 0.15f;
constexpr float kFadeSeconds = 0.1f;
constexpr float kPopUpSeconds = 0.15f;
constexpr float kPopSettleSeconds = 0.1f;
// The only dismiss animation longer than the layer's fade; dismiss adds a wait for the difference.
constexpr float kShrinkSeconds = 0.2f;

// `action` after `delay` seconds (at once for none).
eng::FiniteTimeAction* afterDelay(float delay, eng::FiniteTimeAction* action) {
    if (delay <= 0.f)
        return action;
    return eng::Sequence::create(eng::DelayTime::create(delay), action);
}

} // namespace

DialogBase::kAnimationStyle DialogBase::getDefaultOutAnimation(int showStyle) {
    // The dismiss styles follow the show styles in the same order, 5 higher: kFromBottom 0 gives
    // kToBottom 5, and kPop 3 gives kShrink 8. Both enum groups must keep that order. Any other
    // value, kDefault included, gives the fade.
    if (showStyle >= kFromBottom && showStyle <= kPop)
        return kAnimationStyle(showStyle + 5);
    return kFadeOut;
}

DialogBase* DialogBase::create(eng::Size size) {
    auto* dialog = new DialogBase();
    return eng::autoreleasedIf(dialog, dialog->init(size));
}

DialogBase::~DialogBase() {
    eng::EventDispatcher* events = eng::Director::getInstance()->getEventDispatcher();
    // The listeners' lambdas hold a bare `this`, so they must not outlive the dialog. Both are
    // null when init failed early.
    if (touchListener_)
        events->removeEventListener(touchListener_.get());
    if (keyListener_)
        events->removeEventListener(keyListener_.get());
}

bool DialogBase::init(eng::Size size) {
    if (!initWithColor({0, 0, 0, kDimOpacity}, getScreenSize()))
        return false;
    setLocalZOrder(kZOrder);
    // A virtual call, made here and not in the constructor so that a subclass's override is the
    // one that runs.
    content_ = createContent(size);
    if (!content_)
        return false;
    // An override may already have attached its content to a parent.
    if (!content_->getParent())
        addChild(content_.get());

    touchListener_ = eng::EventListenerTouchOneByOne::create();
    touchListener_->setSwallowTouches(true);
    // Claiming every touch, together with swallowing, is what keeps the screen beneath from
    // getting it, even when the dialog is not cancelable.
    touchListener_->onTouchBegan = [](eng::Touch*, eng::Event*) { return true; };
    touchListener_->onTouchEnded = [this](eng::Touch* touch, eng::Event*) {
        if (!cancelable_ || dismissed_)
            return;
        if (!content_->getBoundingBox().containsPoint(convertTouchToNodeSpace(touch)))
            onCancel();
    };

    // The dialog is modal: the back key never reaches the screen beneath while it is open.
    keyListener_ = eng::EventListenerKeyboard::create();
    keyListener_->onKeyPressed = [this](eng::KeyCode key, eng::Event* event) {
        if (key != eng::KeyCode::kBack || dismissed_)
            return;
        event->stopPropagation();
        // Set before onCancel, because dismissing sets dismissed_ while the key is still down; the
        // release handler therefore tests this flag and not dismissed_.
        backPressConsumed_ = true;
        if (cancelable_)
            onCancel();
    };
    keyListener_->onKeyReleased = [this](eng::KeyCode key, eng::Event* event) {
        if (key != eng::KeyCode::kBack || !backPressConsumed_)
            return;
        backPressConsumed_ = false;
        event->stopPropagation();
    };
    return true;
}

eng::Node* DialogBase::createContent(eng::Size size) {
    return createPanel(size, "dialog/bg.png", eng::Rect(20, 20, 40, 40));
}

eng::Node* DialogBase::createPanel(eng::Size size, const char* frameName, eng::Rect insets) const {
    eng::Node* content = eng::Scale9Sprite::createWithSpriteFrameName(frameName, insets);
    if (!content)
        content = eng::Node::create();
    content->setAnchorPoint({0.5f, 0.5f});
    content->setContentSize(size);
    content->setPosition(getCenter());
    return content;
}

void DialogBase::onEnter() {
    LayerColor::onEnter();
    eng::EventDispatcher* events = eng::Director::getInstance()->getEventDispatcher();
    events->addEventListenerWithSceneGraphPriority(touchListener_.get(), this);
    events->addEventListenerWithSceneGraphPriority(keyListener_.get(), this);
}

void DialogBase::onExit() {
    eng::EventDispatcher* events = eng::Director::getInstance()->getEventDispatcher();
    events->removeEventListener(touchListener_.get());
    events->removeEventListener(keyListener_.get());
    // If the dialog leaves between press and release, a stale flag would swallow an unrelated
    // release after it is entered again.
    backPressConsumed_ = false;
    LayerColor::onExit();
}

void DialogBase::doShow(int style, float delay, eng::Node* scene) {
    showStyle_ = style;
    if (!scene)
        scene = getCurrentScene();
    if (!scene) {
        eng::logWarning("dialog not shown: no scene");
        return;
    }
    // A dialog that already has a parent stays there, and only its animation is started.
    if (!getParent())
        scene->addChild(this, getLocalZOrder());
    // The layer starts fully clear and stays so during the delay, yet its listeners already hold
    // back input once it is in a running scene.
    setOpacity(0);
    runAction(afterDelay(delay, eng::FadeTo::create(kLayerFadeSeconds, kDimOpacity)));
    runShowAnimation(style, delay);
}

void DialogBase::runShowAnimation(int style, float delay) {
    eng::Node* content = content_.get();
    float height = getScreenSize().height;
    switch (style) {
    case kFromBottom:
    case kFromTop: {
        // The content jumps one screen height away and moves back by the same amount, so it ends
        // exactly where createContent placed it.
        float shift = style == kFromBottom ? -height : height;
        content->setPositionY(content->getPositionY() + shift);
        content->runAction(afterDelay(
            delay, eng::EaseSineOut::create(eng::MoveBy::create(kMoveSeconds, eng::Vec2(0.f, -shift)))));
        break;
    }
    case kFade:
        // Without cascading, only the content node itself would fade and its children would stay
        // fully visible.
        content->setCascadeOpacityEnabled(true);
        content->setOpacity(0);
        content->runAction(afterDelay(delay, eng::FadeIn::create(kFadeSeconds)));
        break;
    case kPop:
        // Grows from nothing to 1.1 in 0.15 s and settles to 1 in 0.1 s, 0.25 s in all.
        content->setScale(0.f);
        content->runAction(
            afterDelay(delay, eng::Sequence::create(eng::ScaleTo::create(kPopUpSeconds, 1.1f),
                                                    eng::ScaleTo::create(kPopSettleSeconds, 1.f))));
        break;
    default:
        break; // no show animation: the content is there at once
    }
}

float DialogBase::runDismissAnimation(int style) {
    // kDefault reverses the style given to doShow. A show style passed by the caller is reversed
    // as well, so dismiss(kPop) shrinks.
    if (style == kDefault)
        style = getDefaultOutAnimation(showStyle_);
    else if (style >= kFromBottom && style <= kPop)
        style = getDefaultOutAnimation(style);
    eng::Node* content = content_.get();
    // A show animation still waiting or running would otherwise go on changing the same position,
    // scale or opacity.
    content->stopAllActions();
    float height = getScreenSize().height;
    switch (style) {
    case kToBottom:
    case kToTop:
        content->runAction(eng::EaseSineIn::create(
            eng::MoveBy::create(kMoveSeconds, eng::Vec2(0.f, style == kToBottom ? -height : height))));
        return kMoveSeconds;
    case kShrink:
        content->runAction(eng::ScaleTo::create(kShrinkSeconds, 0.f));
        return kShrinkSeconds;
    default:
        content->setCascadeOpacityEnabled(true);
        content->runAction(eng::FadeOut::create(kFadeSeconds));
        return kFadeSeconds;
    }
}

void DialogBase::dismiss(int style) {
    if (dismissed_)
        return;
    // Set before anything else, so a dismiss call made from the callback below returns at once.
    dismissed_ = true;
    // Keeps the dialog alive through this method, whatever the callback releases.
    eng::RefPtr<DialogBase> self(this);
    float contentSeconds = runDismissAnimation(style);
    // Ends a layer fade-in that is still pending, which would work against the fade-out. The
    // content's actions belong to another node and go on.
    stopAllActions();
    // The layer stays until the content's animation has played out (the shrink outlasts the fade).
    runAction(eng::Sequence::create(eng::FadeTo::create(kLayerFadeSeconds, 0),
                                    eng::DelayTime::create(std::max(0.f, contentSeconds - kLayerFadeSeconds)),
                                    eng::RemoveSelf::create()));
    if (DismissCallback callback = std::move(dismissCallback_))
        callback();
}

} // namespace game
