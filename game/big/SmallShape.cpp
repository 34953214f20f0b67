/*
 * Turns a small slice into a piece that can be moved, recoloured frame by frame and tested against
 * its place on the board. init stores each cell as an offset from the corner of the slice's
 * bounds. Adding the origin to an offset gives the cell's home in the big picture, used for
 * colours; adding the current location gives the cell it covers now, used for placement.
 */
#include "game/big/SmallShape.h"

#include "game/big/BigCells.h"
#include "game/big/BigGameScene.h"
#include "game/library/BigLevel.h"
#include "game/library/SmallSlice.h"

#include "engine/nodes/ParticleSystem.h"

#include <algorithm>

namespace game {
namespace {

constexpr int kPinZOrder = 100;

} // namespace

SmallShape* SmallShape::create(const SmallSlice* slice) {
    auto* shape = new SmallShape();
    if (!shape->init(slice)) {
        shape->release();
        return nullptr;
    }
    shape->autorelease();
    return shape;
}

bool SmallShape::init(const SmallSlice* slice) {
    if (!slice || slice->getPixelCount() == 0)
        return false;
    const IRect bounds = slice->getBounds();
    const IVec2 origin(bounds.x, bounds.y);
    if (!initShape(bounds.w, bounds.h, origin))
        return false;
    slice_ = slice;
    // Row by row, so the pieces look the same on every run.
    std::vector<IVec2> cells(slice->getCells().begin(), slice->getCells().end());
    std::sort(cells.begin(), cells.end());
    // With bounds starting at (5, 8), cell (6, 8) is added at offset (1, 0), while its colour is
    // still looked up at (6, 8).
    for (IVec2 cell : cells)
        addCell(cell - origin, createBigCell(slice->getColor(cell.x, cell.y, 0)));
    return true;
}

// Undoes the subtraction made in init: origin (5, 8) plus offset (1, 0) is cell (6, 8). It uses
// the origin and not the location, so a piece keeps its own colours wherever it is dragged.
IVec2 SmallShape::cellAt(size_t index) const {
    return getOrigin() + getOffsets()[index];
}

uint32_t SmallShape::colorAt(size_t index, int frame) const {
    const IVec2 cell = cellAt(index);
    return slice_->getColor(cell.x, cell.y, frame);
}

eng::Sprite* SmallShape::createCellSprite(size_t index) const {
    return createBigCell(colorAt(index, 0));
}

// Sprite i has to belong to offset i, since the colour is found by the sprite's index.
void SmallShape::showFrame(int frame) {
    const std::vector<eng::Sprite*>& sprites = getCellSprites();
    for (size_t i = 0; i < sprites.size(); ++i)
        setBigCellColor(sprites[i], colorAt(i, frame));
}

void SmallShape::addLandingBurst(eng::Vec2) {
    if (auto* pin = eng::ParticleSystem::create("res/pin.plist")) {
        // Nothing here keeps a pointer to the burst, so it has to remove itself when it ends.
        pin->setAutoRemoveOnFinish(true);
        pin->setPosition(getContentSize().width / 2, getContentSize().height / 2);
        addChild(pin, kPinZOrder);
    }
}

// --- Geometry ----------------------------------------------------------------------------------------------

bool SmallShape::containsPoint(eng::Vec2 worldPoint) const {
    const eng::Vec2 local = convertToNodeSpace(worldPoint);
    const eng::Size size = getContentSize();
    // The left and bottom edges count as inside, the right and top edges do not: at a width of 84,
    // x = 83.9 hits and x = 84 misses.
    return local.x >= 0.f && local.y >= 0.f && local.x < size.width && local.y < size.height;
}

// One cell outside the slice is enough to fail. A piece at (10, 4) with an offset of (2, 1) needs
// cell (12, 5).
bool SmallShape::isInContainer(const BigSlice* slice) const {
    for (IVec2 offset : getOffsets())
        if (!slice->contains(getLocation() + offset))
            return false;
    return true;
}

bool SmallShape::isInPlace() const {
    // The drawer is ruled out first, so a piece in the tray does not count as placed whatever its
    // location holds.
    return !isInDrawer() && getLocation() == getOrigin();
}

BigGameScene* SmallShape::getGame() const {
    // Null when there is no puzzle or when it is another kind of scene, so callers have to check.
    return dynamic_cast<BigGameScene*>(getPuzzle());
}

} // namespace game
