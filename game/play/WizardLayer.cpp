/*
 * Builds the tip in layers over the dimmed screen: the light at the back, the finger above it and
 * the speech bubble on top. The corner argument mirrors the whole layout between left and right. A
 * missing picture costs only its own node, as init still succeeds without it.
 */
#include "game/play/WizardLayer.h"

#include "game/ui/Fonts.h"

#include "engine/nodes/Label.h"
#include "engine/nodes/Scale9Sprite.h"
#include "engine/nodes/Sprite.h"
#include "engine/scene/CompositeActions.h"
#include "engine/scene/Director.h"
#include "engine/scene/InstantActions.h"
#include "engine/scene/IntervalActions.h"

namespace game {

bool WizardLayer::init(kCorner corner, const std::string& text) {
    const eng::Size screen = eng::Director::getInstance()->getVisibleSize();
    if (!initWithColor(eng::Color4B::fromArgb(kDimColor), screen))
        return false;
    const bool right = corner == kBottomRight;

    if (eng::Sprite* light = eng::Sprite::createWithSpriteFrameName("wizard/light.png")) {
        const eng::Size size = light->getContentSize();
        light->setScale(2.f);
        light->setFlippedX(!right);
        light->setPosition(right ? screen.width - size.width : size.width, size.height);
        addChild(light);
    }
    if (eng::Sprite* finger = eng::Sprite::createWithSpriteFrameName("wizard/finger_down.png")) {
        const eng::Vec2 at(right ? screen.width - kFingerInset : kFingerInset, kFingerY);
        finger->setPosition(at);
        // Each round snaps the finger back to its start and then slides it 20 points down in 0.4
        // s. Without the Place step, the repeated MoveBy would carry it ever further down.
        finger->runAction(eng::RepeatForever::create(
            eng::Sequence::create(eng::Place::create(at), eng::MoveBy::create(0.4f, {0.f, -20.f}))));
        addChild(finger, 1);
    }

    eng::Label* label = eng::Label::createWithSystemFont(text, defaultBoldFontName(), 32.f);
    label->setTextColor(eng::Color4B::fromArgb(kTextColor));
    // The bubble grows with its text: a label 200 points wide gives a bubble of 318. In the right
    // corner of a 750-point screen its centre is then at 750 - 18 - 159 = 573.
    const eng::Size bubbleSize(label->getContentSize().width + 118.f, 80.f);
    eng::Node* bubble =
        eng::Scale9Sprite::createWithSpriteFrameName("dialog/bg.png", eng::Rect(20, 20, 40, 40));
    if (!bubble)
        bubble = eng::Node::create();
    // A plain node takes the bubble's place when its picture is missing, so the text still shows
    // and getBubble is not null.
    bubble->setAnchorPoint({0.5f, 0.5f});
    bubble->setContentSize(bubbleSize);
    const float halfWidth = bubbleSize.width / 2;
    bubble->setPosition(right ? screen.width - kBubbleMargin - halfWidth : halfWidth + kBubbleMargin,
                        kBubbleY);
    label->setPosition(halfWidth, bubbleSize.height / 2);
    bubble->addChild(label);
    addChild(bubble, 2);
    bubble_ = bubble;
    return true;
}

} // namespace game
