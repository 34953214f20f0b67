/*
 * Paints the screen above the tray in one colour, leaving out the level's cells when the outline
 * can draw them opaque with that colour already under them. On each draw syncOutline decides
 * whether this hole is possible and tells the outline, so both agree within the frame. It leaves
 * the outline's transform in `outlineToParent_`, from which draw rebuilds the rectangles only when
 * the hole or its place has changed. Without a hole, one rectangle fills the whole area.
 */
#include "game/play/BoardBackdrop.h"

#include "game/model/IVec2.h"

#include "engine/render/Renderer.h"

#include <algorithm>
#include <map>

namespace game {
namespace {

// Row bands closer than this (points) share their edge, so that no sliver is left between them.
constexpr float kSnap = 1e-3f;

} // namespace

// `outline` may be null, which means there is never a hole. The result is autoreleased, so the
// caller must add or retain it to keep it.
BoardBackdrop* BoardBackdrop::create(eng::Color4B color, eng::Size screen, float trayHeight,
                                     LevelOutline* outline) {
    auto* backdrop = new BoardBackdrop();
    if (!backdrop->init()) {
        backdrop->release();
        return nullptr;
    }
    backdrop->color_ = color;
    backdrop->screen_ = screen;
    backdrop->trayHeight_ = std::clamp(trayHeight, 0.f, screen.height);
    backdrop->outline_ = outline;
    if (outline)
        outline->setBackdropColor(color);
    backdrop->autorelease();
    return backdrop;
}

// Walks up from the outline to the backdrop's own parent, and fails if a node on the way is hidden
// or the parent is not reached. The outline must also be untinted and fully opaque, or its cells
// could not stand in for the backdrop. Use `toParent` only after true; otherwise it may hold part
// of the product.
bool BoardBackdrop::outlineShowing(eng::AffineTransform& toParent) const {
    if (!outline_ || !getParent())
        return false;
    toParent = eng::AffineTransform::identity();
    const eng::Node* node = outline_.get();
    for (; node && node != getParent(); node = node->getParent()) {
        if (!node->isVisible())
            return false;
        toParent = node->getNodeToParentTransform() * toParent;
    }
    return node == getParent() && outline_->getDisplayedOpacity() == 255 &&
           outline_->getDisplayedColor() == eng::Color3B(255, 255, 255);
}

// Sweeps upward from the tray: full-width strips fill the space between rows of cells, and within
// a row only the gaps beside its cells are filled.
std::vector<eng::Rect> BoardBackdrop::computeRects(const eng::AffineTransform& t) const {
    const float top = screen_.height, width = screen_.width;
    std::vector<eng::Rect> rects;
    auto add = [&](float x0, float y0, float x1, float y1) {
        // Drops empty and reversed spans, so the callers below need not check for them.
        if (x1 > x0 && y1 > y0)
            rects.push_back({x0, y0, x1 - x0, y1 - y0});
    };
    // Only scaled and moved (not turned, not mirrored): the cells stay upright squares.
    if (!outline_ || t.b != 0.f || t.c != 0.f || !(t.a > 0.f) || !(t.d > 0.f)) {
        add(0.f, trayHeight_, width, top);
        return rects;
    }
    // The cells' spans, row by row, in the parent's space.
    const float h = kGridWidth / 2;
    std::map<int, std::vector<IVec2>> rows;
    outline_->getLevel()->visit([&](IVec2 cell) { rows[cell.y].push_back(cell); });
    struct Row {
        float lo, hi;
        std::vector<std::pair<float, float>> spans;
    };
    std::vector<Row> bands;
    for (auto& [y, cells] : rows) {
        // The search for runs below needs neighbours side by side: cells at x 2, 3, 4 and 7 give
        // two spans, 2 to 4 and 7 alone.
        std::sort(cells.begin(), cells.end(), [](IVec2 a, IVec2 b) { return a.x < b.x; });
        const eng::Vec2 c = cells.front().toGL();
        Row row{t.apply({c.x, c.y - h}).y, t.apply({c.x, c.y + h}).y, {}};
        for (size_t i = 0; i < cells.size();) {
            size_t j = i;
            while (j + 1 < cells.size() && cells[j + 1].x == cells[j].x + 1)
                ++j;
            const float x0 = t.apply({cells[i].toGL().x - h, c.y}).x;
            const float x1 = t.apply({cells[j].toGL().x + h, c.y}).x;
            row.spans.emplace_back(x0, x1);
            i = j + 1;
        }
        bands.push_back(std::move(row));
    }
    // The sweep needs the rows from bottom to top in the parent's space.
    std::sort(bands.begin(), bands.end(), [](const Row& a, const Row& b) { return a.lo < b.lo; });

    // Everything from the tray up to `cursor` is dealt with. With the tray at 434 and a first row
    // from 500 to 542, a strip fills 434 to 500 and the cursor moves to 542.
    float cursor = trayHeight_;
    for (const Row& row : bands) {
        float lo = std::max(row.lo, cursor);
        const float hi = std::min(row.hi, top);
        if (lo - cursor <= kSnap)
            lo = cursor;
        else
            add(0.f, cursor, width, lo);
        // The row lies wholly under the tray or above the screen.
        if (hi <= lo)
            continue;
        float x = 0.f;
        for (const auto& [x0, x1] : row.spans) {
            // In a width of 750, spans 100 to 226 and 310 to 352 leave 0 to 100, 226 to 310 and,
            // after the loop, 352 to 750.
            add(x, lo, std::min(x0, width), hi);
            x = std::max(x, x1);
        }
        add(x, lo, width, hi);
        cursor = hi;
    }
    add(0.f, cursor, width, top);
    return rects;
}

float BoardBackdrop::cellsBottom(const eng::AffineTransform& t) const {
    const eng::Rect bounds = outline_->getLevel()->getBounds().toGL();
    const float y0 = t.apply({bounds.minX(), bounds.minY()}).y,
                y1 = t.apply({bounds.minX(), bounds.maxY()}).y;
    // Takes the lower of the two edges, as a mirrored transform swaps them.
    return std::min(y0, y1);
}

bool BoardBackdrop::syncOutline() {
    eng::AffineTransform& toParent = outlineToParent_;
    // cellsBottom uses the outline unchecked and relies on outlineShowing having succeeded first.
    // Cells reaching below the tray's top would not have the backdrop under them, so they rule out
    // the hole.
    const bool hole = outlineShowing(toParent) && cellsBottom(toParent) >= trayHeight_;
    // The cells are opaque only where the backdrop is what lies under them.
    if (outline_) {
        if (hole)
            outline_->setBackdropColor(color_);
        else
            outline_->clearBackdropColor();
    }
    return hole;
}

void BoardBackdrop::draw(eng::Renderer& renderer, const eng::AffineTransform& nodeToWorld, uint32_t flags) {
    const bool hole = syncOutline();
    const eng::AffineTransform& toParent = outlineToParent_;
    // The transform counts only while there is a hole; the single rectangle does not depend on
    // where the outline is.
    if (!built_ || hole != builtWithHole_ || (hole && !(toParent == builtFor_))) {
        clear();
        const eng::Color4F color(color_);
        // The all-zero transform fails the scale test in computeRects, which then returns the
        // single rectangle.
        for (const eng::Rect& r :
             computeRects(hole ? toParent : eng::AffineTransform{0.f, 0.f, 0.f, 0.f, 0.f, 0.f}))
            drawSolidRect(r.origin, {r.maxX(), r.maxY()}, color);
        built_ = true;
        builtWithHole_ = hole;
        builtFor_ = toParent;
    }
    DrawNode::draw(renderer, nodeToWorld, flags);
    // With the hole filled by the outline's opaque cells and the tray below, this scene covers the screen
    // wherever it is drawn unmoved.
    if (hole && getDisplayedOpacity() == 255 && nodeToWorld == eng::AffineTransform::identity() &&
        renderer.designSize().width <= screen_.width && renderer.designSize().height <= screen_.height)
        renderer.declareSurfaceCovered();
}

} // namespace game
