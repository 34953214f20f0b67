#pragma once

#include "game/model/IVec2.h"

#include "engine/nodes/DrawNode.h"

#include <cstddef>
#include <unordered_map>

namespace game {

// Cells drawn as coloured squares that are recoloured in place: drawing a cell again rewrites the
// colour of its six vertices instead of adding geometry, so an animated picture costs one vertex update
// per cell and frame.
class PixelDraw : public eng::DrawNode {
public:
    // `origin` is the centre of cell (0, 0) in the node, `cellSize` the side of a cell.
    static PixelDraw* create(eng::Vec2 origin, float cellSize);

    // Room for n cells (six vertices each), reserved once.
    void setPixelCount(size_t n);
    // Forgets every cell and its drawing.
    void reset();
    void drawPixel(IVec2 cell, eng::Color4F color);

    size_t getPixelCount() const { return firstVertex_.size(); }
    eng::Vec2 getOrigin() const { return origin_; }
    float getCellSize() const { return cellSize_; }

protected:
    PixelDraw() = default;

private:
    static constexpr size_t kVerticesPerCell = 6;

    eng::Vec2 origin_;
    float cellSize_ = kGridWidth;
    std::unordered_map<IVec2, size_t> firstVertex_;
};

} // namespace game
