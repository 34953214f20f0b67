#include "game/ui/TipsArrow.h"

#include "engine/render/SpriteFrameCache.h"
#include "engine/scene/CompositeActions.h"
#include "engine/scene/InstantActions.h"
#include "engine/scene/IntervalActions.h"

namespace game {

TipsArrow* TipsArrow::create() {
    auto* arrow = new TipsArrow();
    eng::SpriteFrame* frame = eng::SpriteFrameCache::getInstance().getSpriteFrameByName("feed/arrow.png");
    if (!frame || !arrow->initWithFrame(frame)) {
        arrow->release();
        return nullptr;
    }
    arrow->autorelease();
    return arrow;
}

void TipsArrow::showAt(eng::Node* node, kDir dir) {
    stopAllActions();
    setVisible(true);
    eng::Node* nodeParent = node->getParent();
    eng::Vec2 world = nodeParent ? nodeParent->convertToWorldSpace(node->getPosition()) : node->getPosition();
    eng::Vec2 target = getParent() ? getParent()->convertToNodeSpace(world) : world;

    float distance = node->getBoundingBox().size.height * 0.5f + kGap;
    // The tab bar's items sit low in the bar; the arrow keeps clear of the bar's top edge.
    if (nodeParent && nodeParent->getName() == kTabBarName)
        distance += kTabBarExtraGap;

    struct Placement {
        eng::Vec2 offset;
        float rotation;
    };
    // The arrow's art points down; each side turns it towards the node.
    const Placement placements[] = {
        {{-distance, 0.f}, -90.f}, // left of the node, pointing right
        {{distance, 0.f}, 90.f},   // right of it, pointing left
        {{0.f, distance}, 0.f},    // above it, pointing down
        {{0.f, -distance}, 180.f}, // below it, pointing up
    };
    const Placement& place = placements[dir];
    eng::Vec2 start = target + place.offset;
    // Towards the node: the opposite of the offset's direction.
    eng::Vec2 move = place.offset * (-kBounceDistance / distance);
    setPosition(start);
    setRotation(place.rotation);
    runAction(eng::RepeatForever::create(
        eng::Sequence::create(eng::MoveBy::create(kBounceSeconds, move), eng::Place::create(start))));
}

} // namespace game
