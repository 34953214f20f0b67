#include "game/play/BasicShapeDrawer.h"

#include "engine/nodes/LayerColor.h"
#include "engine/scene/Director.h"

#include <algorithm>

namespace game {
namespace {

constexpr uint32_t kBackgroundColor = 0xFFE9EDF2;
constexpr uint32_t kTrackColor = 0xFFA8C1E1;

} // namespace

float BasicShapeDrawer::getTrayHeight() {
    float screenHeight = eng::Director::getInstance()->getVisibleSize().height;
    return kBaseHeight + (screenHeight - eng::Director::kDefaultDesignHeight) / 2;
}

bool BasicShapeDrawer::init() {
    if (!ScrollView::init())
        return false;
    const float width = eng::Director::getInstance()->getVisibleSize().width;
    const float height = getTrayHeight();
    setDirection(Direction::kHorizontal);
    setBounceEnabled(true);
    setScrollBarEnabled(false);
    // Pieces lifted or dragged out of the strip stay children of it until they are let go, so the strip
    // must not clip them; it spans the screen's width, so nothing shows beyond its ends anyway.
    setClippingEnabled(false);
    setAnchorPoint({0.f, 0.f});
    setPosition(0.f, 0.f);
    setContentSize({width, height});
    setInnerContainerSize({width, height});

    background_ = eng::LayerColor::create(eng::Color4B::fromArgb(kBackgroundColor), width, height);
    track_ = eng::LayerColor::create(eng::Color4B::fromArgb(kTrackColor), width, kTrackHeight);
    track_->setPosition(0.f, height - kTrackHeight);
    thumb_ = eng::LayerColor::create(eng::Color4B(255, 255, 255, 255), kThumbWidth, kTrackHeight);
    thumb_->setPosition(0.f, height - kTrackHeight);
    updateScrollBar(getInnerContainerPosition().x);
    // Jumps and size changes move the container without moveInnerContainer.
    addEventListener([](ScrollView* view, EventType type) {
        if (type == EventType::kContainerMoved)
            static_cast<BasicShapeDrawer*>(view)->updateScrollBar(view->getInnerContainerPosition().x);
    });
    return true;
}

void BasicShapeDrawer::onEnter() {
    ScrollView::onEnter();
    eng::Node* parent = getParent();
    if (!parent || background_->getParent())
        return;
    parent->addChild(background_.get(), kZBackground);
    parent->addChild(track_.get(), kZTrack);
    parent->addChild(thumb_.get(), kZTrack);
}

void BasicShapeDrawer::moveInnerContainer(eng::Vec2 delta, bool reachedBoundary) {
    ScrollView::moveInnerContainer(delta, reachedBoundary);
    updateScrollBar(getInnerContainerPosition().x);
}

void BasicShapeDrawer::updateScrollBar(float offset) {
    const float viewWidth = getContentSize().width;
    const float containerWidth = getInnerContainerSize().width;
    if (containerWidth <= viewWidth) {
        thumb_->setVisible(false);
        return;
    }
    thumb_->setVisible(true);
    // Pulled past an end, the thumb waits at that end of the track.
    float x = (viewWidth - kThumbWidth) * -offset / (containerWidth - viewWidth);
    thumb_->setPositionX(std::clamp(x, 0.f, viewWidth - kThumbWidth));
}

} // namespace game
