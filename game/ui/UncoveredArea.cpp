/*
 * Splits the part of an area that no hole covers into rectangles, and tests whether a quad misses
 * a visible rectangle. The split sweeps upwards through horizontal bands and, within each, from
 * left to right.
 */
#include "game/ui/UncoveredArea.h"

#include "engine/base/Geometry.h"
#include "engine/render/RenderTypes.h"

#include <algorithm>
#include <utility>

namespace game {

std::vector<Box> uncoveredArea(const Box& area, const std::vector<Box>& holes) {
    std::vector<float> ys{area.y0, area.y1};
    // Only hole edges strictly inside the area become cuts, so no band leaves it. Removing
    // duplicates below prevents bands of zero height.
    for (const Box& hole : holes)
        for (float y : {hole.y0, hole.y1})
            if (y > area.y0 && y < area.y1)
                ys.push_back(y);
    std::sort(ys.begin(), ys.end());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
    std::vector<Box> out;
    std::vector<std::pair<float, float>> spans, runs, previous;
    size_t previousStart = 0;
    for (size_t i = 0; i + 1 < ys.size(); ++i) {
        const float y0 = ys[i], y1 = ys[i + 1];
        spans.clear();
        // With a cut at each such edge, a hole either spans a whole band or misses it. The edges
        // are copied unchanged, so these exact float comparisons hold.
        for (const Box& hole : holes)
            if (hole.y0 <= y0 && hole.y1 >= y1 && hole.x1 > area.x0 && hole.x0 < area.x1)
                spans.emplace_back(std::max(hole.x0, area.x0), std::min(hole.x1, area.x1));
        std::sort(spans.begin(), spans.end());
        runs.clear();
        // x is how far the band is dealt with. For an area from 0 to 10 and spans 2-5 and 4-7, the
        // runs are 0-2 and 7-10; the max below stops a span nested in an earlier one from pulling
        // x back.
        float x = area.x0;
        for (const auto& [from, to] : spans) {
            if (from > x)
                runs.emplace_back(x, from);
            x = std::max(x, to);
        }
        if (x < area.x1)
            runs.emplace_back(x, area.x1);
        if (runs == previous && !runs.empty()) { // the band below had the same runs: it grows
            for (size_t k = previousStart; k < out.size(); ++k)
                out[k].y1 = y1;
            continue;
        }
        // A fully covered band also gets here and empties previous, so equal runs above and below
        // it are not joined across the gap.
        previousStart = out.size();
        for (const auto& [from, to] : runs)
            out.push_back({from, y0, to, y1});
        previous = runs;
    }
    return out;
}

bool quadOutside(const eng::Vertex* quad, const eng::Rect& visible) {
    const float minX = std::min({quad[0].x, quad[1].x, quad[2].x, quad[3].x});
    const float maxX = std::max({quad[0].x, quad[1].x, quad[2].x, quad[3].x});
    const float minY = std::min({quad[0].y, quad[1].y, quad[2].y, quad[3].y});
    const float maxY = std::max({quad[0].y, quad[1].y, quad[2].y, quad[3].y});
    // Compares bounding boxes, and touching an edge counts as outside. A slanted quad just off a
    // corner may still give false, which only means it is not left out.
    return maxX <= visible.minX() || minX >= visible.maxX() || maxY <= visible.minY() || minY >= visible.maxY();
}

} // namespace game
