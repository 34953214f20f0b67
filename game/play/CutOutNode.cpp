/*
 * Turns world-space holes into whole pixels, splits the rest of the viewport into disjoint bands
 * and visits the children once for each band under a scissor. The holes are rounded inwards, so a
 * pixel on a hole's edge is still drawn here. When no usable hole remains, or the drawing does not
 * go straight to the screen, a single ordinary visit takes the place of the bands.
 */
#include "game/play/CutOutNode.h"

#include "engine/render/Renderer.h"

#include <algorithm>
#include <cmath>

namespace game {

CutOutNode* CutOutNode::create() {
    auto* node = new CutOutNode();
    if (!node->init()) {
        node->release();
        return nullptr;
    }
    node->autorelease();
    return node;
}

// For an area of 10 by 10 with one hole from (3, 3) to (6, 7), the rows are 0, 3, 7 and 10. The
// result is the full-width strip below, the pieces 0 to 3 and 6 to 10 beside the hole, and the
// full-width strip above. Without holes the area comes back as one rectangle, and when the holes
// cover it the result is empty.
std::vector<CutOutNode::PixelRect> CutOutNode::bands(const PixelRect& area,
                                                     const std::vector<PixelRect>& holes) {
    std::vector<PixelRect> result;
    if (area.x1 <= area.x0 || area.y1 <= area.y0)
        return result;
    // The rows where some hole starts or ends cut the area into slabs; each slab keeps the runs between
    // the holes crossing it.
    std::vector<int> rows{area.y0, area.y1};
    std::vector<PixelRect> inside;
    for (const PixelRect& h : holes) {
        // Holes are clipped to the area first, so the row edges stay within it and a hole lying
        // outside adds none.
        const PixelRect c{std::max(h.x0, area.x0), std::max(h.y0, area.y0), std::min(h.x1, area.x1),
                          std::min(h.y1, area.y1)};
        if (c.x1 <= c.x0 || c.y1 <= c.y0)
            continue;
        inside.push_back(c);
        rows.push_back(c.y0);
        rows.push_back(c.y1);
    }
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    std::vector<std::pair<int, int>> cuts, runs, lastRuns;
    size_t lastStart = 0; // the first rectangle of the slab before
    for (size_t r = 0; r + 1 < rows.size(); ++r) {
        const int y0 = rows[r], y1 = rows[r + 1];
        cuts.clear();
        // The edges of each kept hole are among the rows, so a hole either spans a slab completely
        // or misses it, and this test leaves out no partial overlap.
        for (const PixelRect& h : inside)
            if (h.y0 <= y0 && h.y1 >= y1)
                cuts.emplace_back(h.x0, h.x1);
        std::sort(cuts.begin(), cuts.end());
        runs.clear();
        int x = area.x0;
        for (const auto& [c0, c1] : cuts) {
            if (c0 > x)
                runs.emplace_back(x, c0);
            // The maximum handles overlapping holes: after a cut from 2 to 6, one from 3 to 4
            // leaves x at 6 instead of pulling it back.
            x = std::max(x, c1);
        }
        if (x < area.x1)
            runs.emplace_back(x, area.x1);
        // A slab with the runs of the one below grows those rectangles instead of adding its own.
        if (runs == lastRuns && !runs.empty() && result.size() - lastStart == runs.size()) {
            for (size_t i = lastStart; i < result.size(); ++i)
                result[i].y1 = y1;
            continue;
        }
        lastStart = result.size();
        for (const auto& [x0, x1] : runs)
            result.push_back({x0, y0, x1, y1});
        // A fully covered slab stores empty runs here, so the rectangles below it are not
        // stretched across the gap.
        lastRuns = runs;
    }
    return result;
}

void CutOutNode::visit(eng::Renderer& renderer, const eng::AffineTransform& parentToWorld,
                       uint32_t parentFlags) {
    const eng::RenderTargetInfo& screen = renderer.screenTarget();
    const eng::Rect& world = screen.world;
    if (holes_.empty() || !isVisible() || renderer.inRenderTarget() || !renderer.visibleWorld() ||
        world.size.width <= 0.f || world.size.height <= 0.f || screen.viewportWidth <= 0 ||
        screen.viewportHeight <= 0) {
        Node::visit(renderer, parentToWorld, parentFlags);
        return;
    }
    const float sx = float(screen.viewportWidth) / world.size.width;
    const float sy = float(screen.viewportHeight) / world.size.height;
    // Each hole keeps the pixels whose centres lie inside it by half a pixel or more.
    pixelHoles_.clear();
    for (const eng::Rect& hole : holes_) {
        // Lower edges round up and upper edges round down. At 2 pixels per point, a hole from 10.3
        // to 20.4 becomes pixels 21 up to 40, while one from 10.1 to 10.4 gives 21 and 20 and is
        // dropped as empty.
        const PixelRect p{int(std::ceil(screen.viewportX + (hole.minX() - world.minX()) * sx)),
                          int(std::ceil(screen.viewportY + (hole.minY() - world.minY()) * sy)),
                          int(std::floor(screen.viewportX + (hole.maxX() - world.minX()) * sx)),
                          int(std::floor(screen.viewportY + (hole.maxY() - world.minY()) * sy))};
        if (p.x1 > p.x0 && p.y1 > p.y0)
            pixelHoles_.push_back(p);
    }
    if (pixelHoles_.empty()) {
        Node::visit(renderer, parentToWorld, parentFlags);
        return;
    }
    const PixelRect area{screen.viewportX, screen.viewportY, screen.viewportX + screen.viewportWidth,
                         screen.viewportY + screen.viewportHeight};
    // The whole subtree is visited again for each band, so whatever a child does while being
    // visited happens that many times in a frame, and not at all when the holes cover the
    // viewport.
    for (const PixelRect& band : bands(area, pixelHoles_)) {
        // Back to world points, so that the backend's rounding gives these pixels again.
        const float x0 = world.minX() + float(band.x0 - screen.viewportX) / sx;
        const float y0 = world.minY() + float(band.y0 - screen.viewportY) / sy;
        const float x1 = world.minX() + float(band.x1 - screen.viewportX) / sx;
        const float y1 = world.minY() + float(band.y1 - screen.viewportY) / sy;
        renderer.pushScissor({x0, y0, x1 - x0, y1 - y0});
        Node::visit(renderer, parentToWorld, parentFlags);
        renderer.popScissor();
    }
}

} // namespace game
