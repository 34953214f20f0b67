#pragma once

#include "game/model/IVec2.h"

#include "engine/base/Color.h"
#include "engine/base/Geometry.h"

#include <functional>
#include <vector>

namespace eng {
class DrawNode;
}

namespace game {

// The rectangles an outline is drawn from, in screen points: the line bars of constant width outside
// the cells and the drop shadows under bottom edges, made disjoint so that overlapping translucent
// shadows do not darken.
struct OutlineRects {
    std::vector<eng::Rect> lines;
    std::vector<eng::Rect> shadows;
};

// A picture: a set of cells, each with one colour per animation frame. Implemented by the level
// record, the picture record and the big-puzzle slices.
class PixelContainer {
public:
    using CellVisitor = std::function<void(IVec2)>;
    using ColorVisitor = std::function<void(IVec2, int)>;

    virtual bool contains(IVec2 p) const = 0;
    // Every cell's absolute position, piece by piece in piece order, cell by cell in stored order.
    virtual void visit(const CellVisitor& fn) const = 0;
    // The same walk with each cell's colour in `frame`; cells whose colour there is invalid are skipped.
    virtual void visit(int frame, const ColorVisitor& fn) const = 0;
    virtual int getFrameCount() const = 0;
    // Seconds per animation frame.
    virtual float getSpeed() const = 0;
    virtual ~PixelContainer() = default;

    // Bounding rectangle of all cells in absolute coordinates (meaningless for an empty picture).
    IRect computeBounds() const;
    // The border of the cell set as straight runs of cell edges: left, then up, right and down runs.
    std::vector<ILine> getBorder() const;
    // The outline's rectangles with `origin` the screen centre of cell (0, 0) and cells of 42 x scale
    // points: bars `lineWidth` thick outside the cells, and shadows `outerWidth` deep under bottom edges
    // (none when outerWidth is 0).
    OutlineRects computeOutlineRects(eng::Vec2 origin, float scale, float lineWidth, float outerWidth) const;
    // Fills every cell's square with one colour.
    void drawColor(eng::DrawNode* node, eng::Vec2 origin, float scale, eng::Color4F color) const;
    // The silhouette: shadows, then (when `fill` is not transparent) every cell's square with a 1-point
    // border of `fillBorder` (when that is not transparent), then the line bars.
    void drawOutline(eng::DrawNode* node, eng::Vec2 origin, float scale, float lineWidth, float outerWidth,
                     eng::Color4F lineColor, eng::Color4F shadowColor, eng::Color4F fill,
                     eng::Color4F fillBorder) const;
    // The square of a cell, side 42 x scale, around its centre.
    static eng::Rect cellSquare(IVec2 cell, eng::Vec2 origin, float scale);
};

// Appends the runs of `points` (cells with an open edge on side `dir`) to `out`. Sorts `points`.
void mergeLines(std::vector<IVec2>& points, kDirection dir, std::vector<ILine>& out);

// Cuts the shadow rectangles where they cross so that no two overlap.
std::vector<eng::Rect> makeDisjoint(std::vector<eng::Rect> rects);

} // namespace game
