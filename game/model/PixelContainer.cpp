/*
 * Turns a set of cells into drawable geometry through the visit and contains calls that subclasses
 * supply. getBorder collects the open cell edges and mergeLines joins them into runs;
 * computeOutlineRects widens the runs into bars and shadows, and makeDisjoint cuts the shadows
 * apart. drawOutline paints the result in layers. Nothing is cached, so drawing an outline works
 * out its border afresh.
 */
#include "game/model/PixelContainer.h"

#include "engine/nodes/DrawNode.h"

#include <algorithm>

namespace game {

IRect PixelContainer::computeBounds() const {
    int minX = 255, minY = 255, maxX = 0, maxY = 0;
    visit([&](IVec2 p) {
        minX = std::min(minX, int(p.x));
        minY = std::min(minY, int(p.y));
        maxX = std::max(maxX, int(p.x));
        maxY = std::max(maxY, int(p.y));
    });
    // Both ends are inclusive, hence the + 1: cells from x = 3 to x = 5 give a width of 3.
    return {minX, minY, maxX - minX + 1, maxY - minY + 1};
}

std::vector<ILine> PixelContainer::getBorder() const {
    // Indexed by direction, and the loop below counts from kDirLeft to kDirDown, so those four
    // values must stay 0 to 3.
    std::vector<IVec2> sides[4];
    visit([&](IVec2 c) {
        if (!contains({c.x - 1, c.y}))
            sides[kDirLeft].push_back(c);
        if (!contains({c.x, c.y + 1}))
            sides[kDirUp].push_back(c);
        if (!contains({c.x + 1, c.y}))
            sides[kDirRight].push_back(c);
        if (!contains({c.x, c.y - 1}))
            sides[kDirDown].push_back(c);
    });
    std::vector<ILine> out;
    for (int dir = kDirLeft; dir <= kDirDown; ++dir)
        mergeLines(sides[dir], kDirection(dir), out);
    return out;
}

void mergeLines(std::vector<IVec2>& points, kDirection dir, std::vector<ILine>& out) {
    std::sort(points.begin(), points.end());
    // Vertical edges (left, right) run along y, horizontal ones (up, down) along x.
    const IVec2 step = (dir == kDirLeft || dir == kDirRight) ? IVec2(0, 1) : IVec2(1, 0);
    while (!points.empty()) {
        // Runs are taken from the back of the sorted list, so `to` is the far end and `current`
        // walks to the near one: up edges of (2, 0), (3, 0) and (4, 0) give one line from (2, 0)
        // to (4, 0). The list is empty on return.
        IVec2 to = points.back();
        points.pop_back();
        IVec2 current = to;
        while (!points.empty() && points.back() == current - step) {
            current = points.back();
            points.pop_back();
        }
        out.emplace_back(current, to, dir);
    }
}

namespace {

// Overlap of positive height: rectangles that only touch along an edge do not cross.
bool overlapsVertically(const eng::Rect& c, const eng::Rect& a) {
    return c.minY() < a.maxY() && c.maxY() > a.minY();
}

} // namespace

// Accepted rectangles stay whole; a candidate crossing one is replaced by its parts outside it,
// which return to `work` and are tested again. With x 0..10, y 0..10 accepted, a candidate x
// 5..15, y -5..5 leaves x 10..15, y -5..5 and x 5..10, y -5..0. A candidate wholly inside leaves
// nothing.
std::vector<eng::Rect> makeDisjoint(std::vector<eng::Rect> work) {
    std::vector<eng::Rect> accepted;
    while (!work.empty()) {
        // A copy, because the pushes below can move the storage of `work`.
        eng::Rect c = work.back();
        work.pop_back();
        if (c.size.width <= 0.f || c.size.height <= 0.f)
            continue;
        bool split = false;
        for (const eng::Rect& a : accepted) {
            if (!overlapsVertically(c, a))
                continue;
            // The parts of the candidate's [x0, x1] column below and above the accepted rectangle.
            auto pushOutside = [&](float x0, float x1) {
                if (c.minY() < a.minY())
                    work.emplace_back(x0, c.minY(), x1 - x0, a.minY() - c.minY());
                if (c.maxY() > a.maxY())
                    work.emplace_back(x0, a.maxY(), x1 - x0, c.maxY() - a.maxY());
            };
            if (c.minX() >= a.maxX() || c.maxX() <= a.minX())
                continue;
            // Keep what lies left and right of the accepted rectangle, and in its columns what lies below
            // and above it.
            if (c.minX() < a.minX())
                work.emplace_back(c.minX(), c.minY(), a.minX() - c.minX(), c.size.height);
            if (c.maxX() > a.maxX())
                work.emplace_back(a.maxX(), c.minY(), c.maxX() - a.maxX(), c.size.height);
            pushOutside(std::max(c.minX(), a.minX()), std::min(c.maxX(), a.maxX()));
            split = true;
            if (split)
                break;
        }
        if (!split)
            accepted.push_back(c);
    }
    return accepted;
}

OutlineRects PixelContainer::computeOutlineRects(eng::Vec2 o, float scale, float w, float outer) const {
    const float e = kGridWidth * scale;
    OutlineRects rects;
    std::vector<eng::Rect> shadows;
    for (const ILine& line : getBorder()) {
        const IVec2 f = line.from, t = line.to;
        switch (line.dir) {
        case kDirLeft:
        case kDirRight: {
            // Only vertical bars are lengthened to fill corner squares; horizontal ones stop at
            // the cell edges. A lone cell (0, 0) with o = (0, 0), e = 42 and w = 2 gets a left bar
            // x -23..-21, y -23..23 and an upper bar x -21..21, y 21..23.
            const int side = line.dir == kDirLeft ? -1 : 1;
            const float edge = o.x + (f.x + 0.5f * side) * e;
            const float x0 = line.dir == kDirLeft ? edge - w : edge;
            // Convex corners are closed by extending the bar; concave ones are not overdrawn.
            float y0 = o.y + (f.y - 0.5f) * e;
            float y1 = o.y + (t.y + 0.5f) * e;
            if (!contains({f.x + side, f.y - 1}))
                y0 -= w;
            if (!contains({t.x + side, t.y + 1}))
                y1 += w;
            rects.lines.emplace_back(x0, y0, w, y1 - y0);
            break;
        }
        case kDirUp:
        case kDirDown: {
            const float x0 = o.x + (f.x - 0.5f) * e;
            const float x1 = o.x + (t.x + 0.5f) * e;
            if (line.dir == kDirUp) {
                rects.lines.emplace_back(x0, o.y + (f.y + 0.5f) * e, x1 - x0, w);
            } else {
                const float bottom = o.y + (f.y - 0.5f) * e;
                rects.lines.emplace_back(x0, bottom - w, x1 - x0, w);
                // The shadow starts at the cell edge and so runs beneath the bar too; the bar is
                // painted later, over that strip.
                if (outer > 0.f)
                    shadows.emplace_back(x0, bottom - outer, x1 - x0, outer);
            }
            break;
        }
        }
    }
    // The work list is taken from its end; reverse so shadows are considered in border order.
    std::reverse(shadows.begin(), shadows.end());
    rects.shadows = makeDisjoint(std::move(shadows));
    return rects;
}

namespace {

void fillRect(eng::DrawNode* node, const eng::Rect& r, eng::Color4F color) {
    node->drawSolidRect(r.origin, {r.maxX(), r.maxY()}, color);
}

} // namespace

void PixelContainer::drawColor(eng::DrawNode* node, eng::Vec2 origin, float scale, eng::Color4F color) const {
    visit([&](IVec2 cell) { fillRect(node, cellSquare(cell, origin, scale), color); });
}

void PixelContainer::drawOutline(eng::DrawNode* node, eng::Vec2 origin, float scale, float lineWidth,
                                 float outerWidth, eng::Color4F lineColor, eng::Color4F shadowColor,
                                 eng::Color4F fill, eng::Color4F fillBorder) const {
    const OutlineRects rects = computeOutlineRects(origin, scale, lineWidth, outerWidth);
    // Shadows go first, so that an opaque fill covers the part of a shadow that reaches into a
    // cell further down.
    for (const eng::Rect& shadow : rects.shadows)
        fillRect(node, shadow, shadowColor);
    if (fill.a > 0.f) {
        const bool border = fillBorder.a > 0.f;
        visit([&](IVec2 cell) {
            const eng::Rect r = cellSquare(cell, origin, scale);
            const eng::Vec2 corners[4] = {
                r.origin, {r.maxX(), r.minY()}, {r.maxX(), r.maxY()}, {r.minX(), r.maxY()}};
            node->drawPolygon(corners, 4, fill, border ? 1.f : 0.f, fillBorder);
        });
    }
    for (const eng::Rect& line : rects.lines)
        fillRect(node, line, lineColor);
}

eng::Rect PixelContainer::cellSquare(IVec2 cell, eng::Vec2 o, float scale) {
    const float e = kGridWidth * scale;
    // Positions name cell centres, hence the half: at e = 42 and o = (0, 0), cell (1, 0) spans x
    // 21..63.
    return {o.x + (cell.x - 0.5f) * e, o.y + (cell.y - 0.5f) * e, e, e};
}

} // namespace game
