/*
 * Walks through a list of nodes, moving each one in turn out of its parent into this layer and
 * back again. showTips checks the input and shows the first step; after that each finished touch
 * calls next, which runs endStep and then showStep. The former* fields hold what is needed to put
 * the current anchor back, so only one anchor can be lifted at a time. When index_ passes the last
 * step, showStep ends the tour instead of showing a bubble.
 */
#include "game/ui/FirstUseTips.h"

#include "engine/nodes/Label.h"
#include "engine/nodes/Scale9Sprite.h"
#include "engine/nodes/Sprite.h"
#include "engine/scene/Director.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/EventListenerTouchOneByOne.h"
#include "engine/scene/Scene.h"
#include "game/base/StringTable.h"
#include "game/ui/Fonts.h"
#include "game/ui/Screen.h"

#include <algorithm>

namespace game {

namespace {

constexpr uint32_t kTextColor = 0xFF47363E;
// Ahead of every scene listener.
constexpr int kTouchPriority = -1000;

} // namespace

FirstUseTips* FirstUseTips::showTips(const std::vector<eng::Node*>& anchors, const std::vector<int>& texts,
                                     std::function<void()> completion) {
    eng::Scene* scene = getCurrentScene();
    if (!scene || anchors.empty() || texts.empty())
        return nullptr;
    auto* tips = new FirstUseTips();
    if (!tips->initWithSteps(anchors, texts)) {
        tips->release();
        return nullptr;
    }
    tips->autorelease();
    tips->setCompletionCallback(std::move(completion));
    // The layer joins the scene before the first step, because showStep converts positions between
    // world space and this layer.
    scene->addChild(tips, kZOrder);
    tips->showStep();
    return tips;
}

bool FirstUseTips::initWithSteps(const std::vector<eng::Node*>& anchors, const std::vector<int>& texts) {
    const eng::Size screen = getScreenSize();
    if (!initWithColor(eng::Color4B(0, 0, 0, kDim), screen))
        return false;
    const size_t steps = std::min(anchors.size(), texts.size());
    for (size_t i = 0; i < steps; ++i) {
        // The references keep an anchor alive while it is between parents, and also if its own
        // screen lets go of it.
        anchors_.emplace_back(anchors[i]);
        texts_.push_back(texts[i]);
    }
    listener_ = eng::EventListenerTouchOneByOne::create();
    listener_->setSwallowTouches(true);
    listener_->onTouchBegan = [this](eng::Touch*, eng::Event*) { return !finished_; };
    listener_->onTouchEnded = [this](eng::Touch*, eng::Event*) { next(); };
    // A fixed-priority listener is not tied to a node, so it must be removed by hand: at the end
    // of the tour, or in the destructor when the layer goes earlier.
    eng::Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(listener_.get(),
                                                                                          kTouchPriority);
    return true;
}

FirstUseTips::~FirstUseTips() {
    if (listener_)
        eng::Director::getInstance()->getEventDispatcher()->removeEventListener(listener_.get());
}

void FirstUseTips::showStep() {
    index_ += 1;
    if (index_ >= int(anchors_.size())) {
        finished_ = true;
        eng::Director::getInstance()->getEventDispatcher()->removeEventListener(listener_.get());
        // The callback is taken out and the tour leaves the scene before it runs, so it finds the
        // screen free and may start another tour.
        auto done = std::move(done_);
        eng::RefPtr<FirstUseTips> keep(this);
        removeFromParent();
        if (done)
            done();
        return;
    }
    eng::Node* anchor = anchors_[size_t(index_)].get();
    eng::Node* parent = anchor ? anchor->getParent() : nullptr;
    const eng::Size screen = getScreenSize();
    // A null anchor, or one without a parent, leaves these values: nothing is lifted and the
    // bubble stands just above the middle of the screen.
    eng::Vec2 centre(screen.width / 2, screen.height / 2);
    float height = 0.f;
    if (anchor && parent) {
        // Lifted above the dimming where it stands on screen.
        formerParent_ = parent;
        formerPosition_ = anchor->getPosition();
        formerScaleX_ = anchor->getScaleX();
        formerScaleY_ = anchor->getScaleY();
        formerZ_ = anchor->getLocalZOrder();
        const eng::Vec2 world = parent->convertToWorldSpace(formerPosition_);
        // A step of (1, 1) in the parent's space, measured in world space, gives the parent's
        // scale on each axis. Under a parent drawn at 0.5, an anchor of scale 1 gets 0.5 in this
        // layer and keeps its size on screen.
        const eng::Vec2 unit = parent->convertToWorldSpace(formerPosition_ + eng::Vec2(1, 1)) - world;
        eng::RefPtr<eng::Node> keep(anchor);
        anchor->removeFromParentAndCleanup(false);
        addChild(anchor, 1);
        anchor->setPosition(convertToNodeSpace(world));
        anchor->setScale(formerScaleX_ * unit.x, formerScaleY_ * unit.y);
        // The middle of the box is used because the node's position depends on its anchor point
        // and need not be its centre.
        const eng::Rect box = anchor->getBoundingBox();
        centre = convertToWorldSpace(eng::Vec2(box.midX(), box.midY()));
        height = box.size.height;
    }

    eng::Label* label = eng::Label::createWithTTF(L_STR(texts_[size_t(index_)]), defaultBoldFontName(), 36.f);
    label->setTextColor(eng::Color4B::fromArgb(kTextColor));
    label->setAlignment(eng::TextHAlignment::kCenter);
    // Only text wider than the limit is wrapped, so a short text keeps a narrow bubble. The size
    // is read afterwards, since wrapping changes it.
    if (label->getContentSize().width > kWrapWidth)
        label->setWidth(kWrapWidth);
    const eng::Size text = label->getContentSize();
    const eng::Size size(text.width + 80.f, text.height + 72.f);
    eng::Node* bubble =
        eng::Scale9Sprite::createWithSpriteFrameName("e/tips_bg.png", eng::Rect(20, 20, 5, 5));
    if (!bubble)
        bubble = eng::Node::create();
    bubble->setAnchorPoint({0.5f, 0.5f});
    bubble->setContentSize(size);
    label->setPosition(size.width / 2, size.height / 2);
    bubble->addChild(label, 2);
    // An anchor in the upper half gets its bubble beneath it. With the centre at 900, a height of
    // 100 and a bubble 120 high, y is 900 - 50 - 32 - 60 = 758, which leaves 32 points between
    // them.
    const bool below = centre.y > screen.height / 2;
    const float y = below ? centre.y - height / 2 - kGap - size.height / 2
                          : centre.y + height / 2 + kGap + size.height / 2;
    // Keeps 12 points free at the screen's sides. The inner max keeps the upper bound from falling
    // below the lower one, which std::clamp requires: a bubble 640 wide on a 640 screen gives 332
    // and 308, so both become 332.
    const float x = std::clamp(centre.x, size.width / 2 + 12.f,
                               std::max(size.width / 2 + 12.f, screen.width - size.width / 2 - 12.f));
    bubble->setPosition(x, y);
    if (eng::Sprite* arrow = eng::Sprite::createWithSpriteFrameName("e/tips_arrow.png")) {
        const float half = arrow->getContentSize().height / 2;
        // The anchor's x measured from the bubble's left edge, so the arrow still points at the
        // anchor when the bubble was pushed sideways, but stays 56 points from either end.
        const float ax = std::clamp(centre.x - (x - size.width / 2), 56.f, std::max(56.f, size.width - 56.f));
        arrow->setFlippedY(below);
        // The arrow sinks 2 points into the bubble's edge.
        arrow->setPosition(ax, below ? size.height + half - 2.f : -half + 2.f);
        bubble->addChild(arrow, 1);
        arrow_ = arrow;
    }
    addChild(bubble, 2);
    bubble_ = bubble;
}

void FirstUseTips::endStep() {
    if (bubble_) {
        bubble_->removeFromParent();
        bubble_ = nullptr;
        arrow_ = nullptr;
    }
    if (index_ < 0 || index_ >= int(anchors_.size()))
        return;
    eng::Node* anchor = anchors_[size_t(index_)].get();
    // formerParent_ also tells whether the anchor was lifted at all; if it is null there is
    // nothing to put back.
    if (anchor && formerParent_) {
        eng::RefPtr<eng::Node> keep(anchor);
        anchor->removeFromParentAndCleanup(false);
        anchor->setPosition(formerPosition_);
        anchor->setScale(formerScaleX_, formerScaleY_);
        formerParent_->addChild(anchor, formerZ_);
        formerParent_ = nullptr;
    }
}

void FirstUseTips::next() {
    if (finished_)
        return;
    // Must come first: showStep advances index_ and overwrites the former* fields that endStep
    // reads.
    endStep();
    showStep();
}

} // namespace game
