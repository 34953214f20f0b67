#include "game/ui/FocusIris.h"

#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"
#include "engine/nodes/ClippingNode.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/Sprite.h"
#include "engine/scene/CompositeActions.h"
#include "engine/scene/Director.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/EventListenerTouchOneByOne.h"
#include "engine/scene/InstantActions.h"
#include "engine/scene/IntervalActions.h"
#include "game/ui/Screen.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace game {

namespace {

// The mask is a disc 200 points across.
constexpr float kMaskDiameter = 200.f;
constexpr float kAlphaThreshold = 0.5f;
constexpr int kIrisZOrder = 200;

float fullScale() {
    eng::Size screen = getScreenSize();
    return std::hypot(screen.width, screen.height) / kMaskDiameter;
}

eng::Sprite* makeMask(float scale) {
    eng::Sprite* mask = eng::Sprite::createWithSpriteFrameName("done/bg_mask.png");
    if (!mask)
        return nullptr;
    mask->setPosition(getCenter());
    mask->setScale(scale);
    return mask;
}

// A black screen with a round hole of the mask's size (the hole starts at `fromScale`) that keeps every
// touch from what lies beneath it while it exists.
eng::ClippingNode* makeCurtain(float fromScale) {
    eng::Sprite* mask = makeMask(fromScale);
    if (!mask)
        return nullptr;
    eng::ClippingNode* curtain = eng::ClippingNode::create(mask);
    curtain->setInverted(true);
    curtain->setAlphaThreshold(kAlphaThreshold);
    eng::Size screen = getScreenSize();
    curtain->addChild(eng::LayerColor::create({0, 0, 0, 255}, screen.width, screen.height));
    // While the iris runs, a tap on the screen it closes over would open or close the overlay twice.
    auto* blocker = eng::EventListenerTouchOneByOne::create();
    blocker->setSwallowTouches(true);
    blocker->onTouchBegan = [](eng::Touch*, eng::Event*) { return true; };
    eng::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(blocker,
                                                                                               curtain);
    return curtain;
}

// Scales the clipping node's mask to `scale` over the iris time, then runs `done`.
void runMask(eng::ClippingNode* clip, float scale, std::function<void()> done) {
    clip->getStencil()->runAction(eng::Sequence::create(eng::ScaleTo::create(kIrisSeconds, scale),
                                                        eng::CallFunc::create(std::move(done))));
}

} // namespace

void focusIn(eng::Node* parent, eng::Node* overlay) {
    if (!parent || !overlay)
        return;
    eng::RefPtr<eng::Node> shown(overlay);
    eng::RefPtr<eng::ClippingNode> curtain = makeCurtain(fullScale());
    if (!curtain) {
        eng::logWarning("focusIn: no iris mask");
        return;
    }
    overlay->removeFromParent();
    parent->addChild(curtain.get(), kFocusOverlayZOrder);
    eng::RefPtr<eng::Node> host(parent);
    // The hole closes over the screen; then the overlay shows through a growing disc over the black.
    runMask(curtain.get(), 0.f, [host, shown, curtain] {
        eng::RefPtr<eng::ClippingNode> reveal = eng::ClippingNode::create(makeMask(0.f));
        reveal->setAlphaThreshold(kAlphaThreshold);
        reveal->addChild(shown.get());
        host->addChild(reveal.get(), kFocusOverlayZOrder + 1);
        runMask(reveal.get(), fullScale(), [host, shown, curtain, reveal] {
            shown->removeFromParent();
            host->addChild(shown.get(), kFocusOverlayZOrder);
            reveal->removeFromParent();
            curtain->removeFromParent();
        });
    });
}

void focusOut(eng::Node* overlay) {
    eng::Node* parent = overlay ? overlay->getParent() : nullptr;
    if (!parent)
        return;
    eng::RefPtr<eng::ClippingNode> curtain = makeCurtain(fullScale());
    if (!curtain) {
        overlay->removeFromParent();
        return;
    }
    // Above the overlay, which focusIn left at z-order 1000.
    parent->addChild(curtain.get(), std::max(kIrisZOrder, overlay->getLocalZOrder() + 1));
    eng::RefPtr<eng::Node> gone(overlay);
    runMask(curtain.get(), 0.f, [gone, curtain] {
        gone->removeFromParent();
        runMask(curtain.get(), fullScale(), [curtain] { curtain->removeFromParent(); });
    });
}

} // namespace game
