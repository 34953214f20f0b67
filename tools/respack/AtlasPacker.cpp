/*
 * Packs the rectangles at each power-of-two width from 64 up to the limit and keeps the layout
 * with the smallest texture. For each width the free rectangles are packed along a skyline, then
 * the fixed ones are put in and tested against them. Each attempt works on local data, and the
 * members change only when an attempt beats the best so far, so a call that returns false leaves
 * the previous result in place.
 */
#include "tools/respack/AtlasPacker.h"

#include <algorithm>
#include <array>
#include <climits>

namespace respack {

namespace {

// 64 stays 64 and 65 becomes 128; anything below 1 gives 1.
int nextPowerOfTwo(int v) {
    int p = 1;
    while (p < v)
        p <<= 1;
    return p;
}

// One level stretch of the skyline. The stretches are ordered by x, touch each other and together
// cover the whole width.
struct Segment {
    int x, y, w; // y: the top of the free space above this stretch (image rows grow downwards)
};

} // namespace

// Takes the rectangles in the given order and puts each where its bottom edge ends highest up in
// the image. It fails only on width; the height is left for pack to judge. Entries of `out` not
// named in `order` stay at (0, 0) until placeFixed sets them.
bool AtlasPacker::packInto(const std::vector<std::pair<int, int>>& sizes, const std::vector<int>& order,
                           int padding, int width, std::vector<Placement>& out, int& usedHeight) const {
    std::vector<Segment> skyline{{0, 0, width}};
    out.assign(sizes.size(), {});
    usedHeight = 0;
    for (int index : order) {
        int w = sizes[index].first + 2 * padding;
        int h = sizes[index].second + 2 * padding;
        if (w > width)
            return false;
        int bestBottom = INT_MAX, bestX = 0, bestSegment = -1, bestY = 0;
        // Only the left ends of stretches are tried. At width 64, a 40 × 30 box leaves stretches
        // at x = 0 (y = 30) and x = 40 (y = 0); a 24 × 20 box would then end at 50 or at 20, so it
        // goes to x = 40.
        for (size_t i = 0; i < skyline.size(); ++i) {
            int x = skyline[i].x;
            if (x + w > width)
                break;
            // The rectangle rests on the highest segment it spans.
            int y = 0, spanned = 0;
            for (size_t j = i; j < skyline.size() && spanned < w; ++j) {
                y = std::max(y, skyline[j].y);
                spanned += skyline[j].w;
            }
            if (y + h < bestBottom || (y + h == bestBottom && x < bestX)) {
                bestBottom = y + h;
                bestX = x;
                bestY = y;
                bestSegment = static_cast<int>(i);
            }
        }
        if (bestSegment < 0)
            return false;
        // The search used the padded size, while the stored place is the frame's own corner.
        out[index] = {bestX + padding, bestY + padding};
        usedHeight = std::max(usedHeight, bestBottom);
        // Replace the covered stretch of the skyline by the new top.
        std::vector<Segment> next;
        // Stretches partly under the new rectangle keep the parts that stick out on either side.
        // Free space enclosed below it is given up.
        for (const auto& s : skyline) {
            int end = s.x + s.w;
            if (end <= bestX || s.x >= bestX + w) {
                next.push_back(s);
                continue;
            }
            if (s.x < bestX)
                next.push_back({s.x, s.y, bestX - s.x});
            if (end > bestX + w)
                next.push_back({bestX + w, s.y, end - (bestX + w)});
        }
        next.push_back({bestX, bestBottom, w});
        // The new stretch was appended last, and both the search and the merging below rely on
        // order by x.
        std::sort(next.begin(), next.end(), [](const Segment& a, const Segment& b) { return a.x < b.x; });
        skyline.clear();
        for (const auto& s : next) {
            // Joining neighbours of equal height keeps the list short and saves trying starts in
            // the middle of a level stretch.
            if (!skyline.empty() && skyline.back().y == s.y)
                skyline.back().w += s.w;
            else
                skyline.push_back(s);
        }
    }
    return true;
}

bool AtlasPacker::placeFixed(const std::vector<std::pair<int, int>>& sizes,
                             const std::vector<std::optional<Placement>>& fixed, int padding, int width,
                             std::vector<Placement>& out, int& usedHeight) {
    // Each rectangle with its padding: x0, y0, x1, y1 (exclusive).
    auto box = [&](size_t i) {
        return std::array<int, 4>{out[i].x - padding, out[i].y - padding, out[i].x + sizes[i].first + padding,
                                  out[i].y + sizes[i].second + padding};
    };
    // All fixed places must be in `out` before the overlap test below, because box() reads them
    // from there. The bottom edge only raises usedHeight, and pack then refuses a height that is
    // too large.
    for (size_t i = 0; i < fixed.size(); ++i) {
        if (!fixed[i])
            continue;
        out[i] = *fixed[i];
        const auto b = box(i);
        if (b[0] < 0 || b[1] < 0 || b[2] > width)
            return false;
        usedHeight = std::max(usedHeight, b[3]);
    }
    for (size_t i = 0; i < fixed.size(); ++i) {
        if (!fixed[i])
            continue;
        const auto a = box(i);
        // Runs over all rectangles, but pairs of packed ones are never compared, since the skyline
        // already keeps them apart.
        for (size_t j = 0; j < sizes.size(); ++j) {
            if (j == i || (j < i && fixed[j]))
                continue; // itself, or a pair already checked
            const auto b = box(j);
            // The far edges are exclusive, so boxes spanning 0 to 10 and 10 to 20 touch without
            // meeting.
            if (a[0] < b[2] && b[0] < a[2] && a[1] < b[3] && b[1] < a[3])
                return false;
        }
    }
    return true;
}

bool AtlasPacker::pack(const std::vector<std::pair<int, int>>& sizes, int padding, int maxWidth,
                       const std::vector<std::optional<Placement>>& fixed, bool exactHeight) {
    std::vector<int> order;
    for (int i = 0; i < int(sizes.size()); ++i)
        if (fixed.empty() || !fixed[size_t(i)])
            order.push_back(i);
    // Tallest first, then widest. The stable sort keeps equal sizes in input order, so the same
    // input always gives the same layout.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        if (sizes[a].second != sizes[b].second)
            return sizes[a].second > sizes[b].second;
        return sizes[a].first > sizes[b].first;
    });
    long long bestArea = LLONG_MAX;
    bool found = false;
    for (int width = 64; width <= maxWidth; width <<= 1) {
        std::vector<Placement> placements;
        int used = 0;
        if (!packInto(sizes, order, padding, width, placements, used))
            continue;
        if (!fixed.empty() && !placeFixed(sizes, fixed, padding, width, placements, used))
            continue;
        // With nothing to place, `used` is 0 and the height becomes 1 instead of 0.
        int height = nextPowerOfTwo(std::max(used, 1));
        if (height > maxWidth)
            continue;
        // Between equal areas the shorter longest side wins: 128 × 128 replaces 64 × 256, both
        // 16384 pixels.
        long long area = static_cast<long long>(width) * height;
        // Prefer the smaller area, then the squarer texture.
        if (area < bestArea || (area == bestArea && std::max(width, height) < std::max(width_, height_))) {
            bestArea = area;
            placements_ = std::move(placements);
            width_ = width;
            // The cut comes after the choice by area: with 130 rows used, the area counted 256
            // rows, but the stored height is 130.
            height_ = exactHeight ? std::max(used, 1) : height;
            found = true;
        }
    }
    return found;
}

} // namespace respack
