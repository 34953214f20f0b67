/*
 * Maps each drawn cell to the index of its first vertex, so that drawPixel() can find and recolour
 * a square it has already added. The indices are only right for the current vertex buffer, which
 * is why reset() empties buffer and map together.
 */
#include "game/ui/PixelDraw.h"

#include <cassert>

namespace game {

PixelDraw* PixelDraw::create(eng::Vec2 origin, float cellSize) {
    auto* draw = new PixelDraw();
    if (!draw->init()) {
        draw->release();
        return nullptr;
    }
    draw->origin_ = origin;
    draw->cellSize_ = cellSize;
    draw->setLineWidth(2.f);
    draw->autorelease();
    return draw;
}

void PixelDraw::setPixelCount(size_t n) {
    reserveVertices(n * kVerticesPerCell);
    firstVertex_.reserve(n);
}

void PixelDraw::reset() {
    clear();
    firstVertex_.clear();
}

void PixelDraw::drawPixel(IVec2 cell, eng::Color4F color) {
    auto it = firstVertex_.find(cell);
    if (it != firstVertex_.end()) {
        setVertexColor(it->second, kVerticesPerCell, color);
        return;
    }
    const size_t first = getVertexCount();
    // With origin (100, 100) and cell size 20, cell (2, 1) has its centre at (140, 120) and fills
    // (130, 110) to (150, 130).
    const eng::Vec2 centre = origin_ + eng::Vec2(cell.x * cellSize_, cell.y * cellSize_);
    const float h = cellSize_ / 2;
    drawSolidRect({centre.x - h, centre.y - h}, {centre.x + h, centre.y + h}, color);
    assert(getVertexCount() == first + kVerticesPerCell && "a filled square is six vertices");
    firstVertex_.emplace(cell, first);
}

} // namespace game
