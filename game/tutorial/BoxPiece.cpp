/*
 * Implements a draggable puzzle picture that knows its own start and target. Both are fixed
 * offsets by index, added to the screen centre, so the parent node has to rest at the screen's
 * origin for them to match the screen. The piece handles no touches: its owner selects it, moves
 * it, asks isInPlace() on release and then calls moveToDest().
 */
#include "game/tutorial/BoxPiece.h"

#include "engine/render/SpriteFrameCache.h"
#include "engine/scene/IntervalActions.h"
#include "game/base/Sounds.h"
#include "game/ui/Screen.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace game {

namespace {

const eng::Vec2 kStarts[BoxPiece::kCount] = {{-150.f, -225.f}, {-180.f, -445.f}, {220.f, -347.f}};
const eng::Vec2 kDests[BoxPiece::kCount] = {{106.f, 302.f}, {60.f, 142.f}, {-81.f, 216.f}};

std::string nameOf(int index, bool selected) {
    char name[40];
    std::snprintf(name, sizeof name, selected ? "wizard/box%d_click.png" : "wizard/box%d_nor.png", index + 1);
    return name;
}

} // namespace

BoxPiece* BoxPiece::create(int index) {
    auto* piece = new BoxPiece();
    if (!piece->init(index)) {
        piece->release();
        return nullptr;
    }
    piece->autorelease();
    return piece;
}

std::string BoxPiece::getFrameName(int index, bool selected) {
    return nameOf(index, selected);
}

eng::Vec2 BoxPiece::getStartOffset(int index) {
    return index >= 0 && index < kCount ? kStarts[index] : eng::Vec2();
}

eng::Vec2 BoxPiece::getDestOffset(int index) {
    return index >= 0 && index < kCount ? kDests[index] : eng::Vec2();
}

bool BoxPiece::init(int index) {
    if (index < 0 || index >= kCount)
        return false;
    eng::SpriteFrame* frame = eng::SpriteFrameCache::getInstance().getSpriteFrameByName(nameOf(index, false));
    if (!frame || !initWithFrame(frame))
        return false;
    // The index has to be set before getStart() is called, which uses it to pick the offset.
    index_ = index;
    setTag(index);
    setScale(kScale);
    setPosition(getStart());
    return true;
}

eng::Vec2 BoxPiece::getStart() const {
    return getCenter() + kStarts[index_];
}

eng::Vec2 BoxPiece::getDest() const {
    return getCenter() + kDests[index_];
}

void BoxPiece::setSelected(bool selected) {
    if (selected == selected_)
        return;
    selected_ = selected;
    // If the picture is not found the old one stays, but the selected state has changed all the
    // same.
    if (eng::SpriteFrame* frame =
            eng::SpriteFrameCache::getInstance().getSpriteFrameByName(nameOf(index_, selected)))
        setSpriteFrame(frame);
}

bool BoxPiece::isInPlace() const {
    const eng::Vec2 dest = getDest();
    const eng::Vec2 at = getPosition();
    // The axes are tested separately, so the zone is a square: 39 off on both still snaps, 40 off
    // on one does not.
    return std::fabs(at.x - dest.x) < kSnapDistance && std::fabs(at.y - dest.y) < kSnapDistance;
}

void BoxPiece::moveToDest() {
    // An action still running could pull the piece elsewhere during the snap.
    stopAllActions();
    runAction(eng::MoveTo::create(kSnapSeconds, getDest()));
    Sounds::playEffect(Sounds::kClick);
}

} // namespace game
