/*
 * Draws a level's shape as solid rectangles, from back to front: shadows, cells, the board's grid
 * lines and the outline. init, the backdrop and covered-cell setters and draw all go through
 * drawLevel, which clears the node and fills it again. The outline rectangles and grid lines are
 * cached there, so a change of cell colour or covered cells does not work them out again.
 */
#include "game/ui/LevelOutline.h"

#include "game/model/Palette.h"

#include "engine/render/Renderer.h"

#include <algorithm>
#include <cmath>

namespace game {
namespace {

// These colours are written alpha first: 0x23 is an alpha of 35 out of 255, over black.
constexpr uint32_t kShadowColor = 0x23000000;
constexpr uint32_t kBoardCellFill = 0x80DCE2EB;
constexpr uint32_t kBoardCellBorder = 0xFFAFBCD1;
constexpr uint32_t kFittedCellFill = 0x80E6EBFF;

} // namespace

LevelOutline* LevelOutline::create(LevelData* level, kStyle style, eng::Size size) {
    auto* outline = new LevelOutline();
    if (!outline->init(level, style, size)) {
        outline->release();
        return nullptr;
    }
    outline->autorelease();
    return outline;
}

bool LevelOutline::init(LevelData* level, kStyle style, eng::Size size) {
    if (!level || !DrawNode::init())
        return false;
    level_ = level;
    style_ = style;
    if (size.width > 0.f)
        setContentSize(size);
    // Drawn with the starting width of one point, as the screen's scale is not known yet; draw
    // corrects it on the board.
    drawLevel(gridWidth_);
    return true;
}

float LevelOutline::gridLineWidth(float pixelsPerPoint) {
    // Written as a negated test so that NaN is caught along with zero and negative values.
    if (!(pixelsPerPoint > 0.f))
        return 1.f;
    // One point, rounded to whole pixels and never less than one: a line of a fractional pixel width
    // covers one pixel here and none or two there.
    const float pixels = std::max(1.f, std::round(pixelsPerPoint));
    // At 1.5 pixels per point the line is 2 pixels, or 1.33 points; at 0.4 it is held at 1 pixel,
    // or 2.5 points.
    return pixels / pixelsPerPoint;
}

eng::Color4B LevelOutline::composeOver(eng::Color4F color, eng::Color4B backdrop) {
    // As the blending stage computes it: the premultiplied source bytes plus the backdrop's bytes times
    // (255 - source alpha) / 255, rounded.
    const eng::Color4B source = eng::premultiplied(color);
    auto over = [&](uint8_t s, uint8_t d) {
        // Adding 127 makes the integer division round to nearest. A source byte of 110 with alpha
        // 128 over 255 gives 110 + (255 * 127 + 127) / 255 = 110 + 127 = 237.
        const int value = int(s) + (int(d) * (255 - int(source.a)) + 127) / 255;
        return uint8_t(std::min(255, value));
    };
    return {over(source.r, backdrop.r), over(source.g, backdrop.g), over(source.b, backdrop.b), 255};
}

void LevelOutline::setBackdropColor(eng::Color4B color) {
    if (hasBackdrop_ && backdrop_ == color)
        return;
    hasBackdrop_ = true;
    backdrop_ = color;
    drawLevel(gridWidth_);
}

void LevelOutline::clearBackdropColor() {
    if (!hasBackdrop_)
        return;
    hasBackdrop_ = false;
    drawLevel(gridWidth_);
}

void LevelOutline::setCoveredCells(const std::vector<IVec2>& cells) {
    // The fitted style ignores covered cells. The list must be sorted, because drawLevel looks
    // cells up by binary search.
    if (style_ != kStyleBoard || cells == covered_)
        return;
    covered_ = cells;
    drawLevel(gridWidth_);
}

void LevelOutline::draw(eng::Renderer& renderer, const eng::AffineTransform& nodeToWorld, uint32_t flags) {
    if (style_ == kStyleBoard) {
        const eng::RenderTargetInfo& screen = renderer.screenTarget();
        const float screenScale =
            screen.world.size.width > 0.f ? float(screen.viewportWidth) / screen.world.size.width : 1.f;
        // The length of the node's transformed x axis, so turning the node does not change the
        // width: a = 0 and b = 2 still give a scale of 2.
        const float nodeScale = std::sqrt(nodeToWorld.a * nodeToWorld.a + nodeToWorld.b * nodeToWorld.b);
        const float width = gridLineWidth(screenScale * nodeScale);
        // The tolerance keeps tiny float differences from rebuilding the drawing frame after
        // frame. The rebuild comes before DrawNode::draw, so this frame already shows the new
        // width.
        if (std::fabs(width - gridWidth_) > 1e-4f) {
            gridWidth_ = width;
            drawLevel(gridWidth_);
        }
    }
    DrawNode::draw(renderer, nodeToWorld, flags);
}

float LevelOutline::computeScale() const {
    if (style_ == kStyleBoard)
        return 1.f;
    const IRect bounds = level_->getBounds();
    const eng::Size size = getContentSize();
    if (bounds.w <= 0 || bounds.h <= 0 || size.isEmpty())
        return 1.f;
    // The smaller ratio lets the shape fit both ways. For 4 by 2 cells in 200 by 200, the width
    // decides and a cell comes out 50 wide.
    return std::min(size.width / (kGridWidth * bounds.w), size.height / (kGridWidth * bounds.h));
}

eng::Vec2 LevelOutline::computeOrigin() const {
    if (style_ == kStyleBoard)
        return IVec2(0, 0).toGL();
    // The bounds' centre goes to the centre of the content.
    const IRect bounds = level_->getBounds();
    const float e = kGridWidth * computeScale();
    const eng::Size size = getContentSize();
    // The 0.5 is there because a cell's position is that of its centre. With 4 by 2 cells from (0,
    // 0), 50 wide, in 200 by 200, x is 100 - 1.5 * 50 = 25 and y is 100 - 0.5 * 50 = 75.
    return {size.width / 2 - (bounds.x + bounds.w / 2.f - 0.5f) * e,
            size.height / 2 - (bounds.y + bounds.h / 2.f - 0.5f) * e};
}

void LevelOutline::drawLevel(float gridWidth) {
    clear();
    const float scale = computeScale();
    const eng::Vec2 origin = computeOrigin();
    const float shadowDepth = style_ == kStyleBoard ? 20.f : 12.f;
    if (!rectsKnown_ || !(origin == rectsOrigin_) || scale != rectsScale_) {
        // Worked out again only when the origin or scale differs from the cached one. The level's
        // cells are not part of that test, so the cache relies on them staying the same.
        rects_ = level_->computeOutlineRects(origin, scale, getLineWidth(), shadowDepth);
        rectsKnown_ = true;
        rectsOrigin_ = origin;
        rectsScale_ = scale;
    }
    const OutlineRects& rects = rects_;
    for (const eng::Rect& shadow : rects.shadows)
        drawSolidRect(shadow.origin, {shadow.maxX(), shadow.maxY()}, argbf(kShadowColor));

    // The empty picture: a grid of pale cells.
    const float e = kGridWidth * scale;
    const float h = e / 2;
    auto centre = [&](IVec2 cell) {
        return style_ == kStyleBoard ? cell.toGL() : origin + eng::Vec2(cell.x * e, cell.y * e);
    };
    const eng::Color4F cellFill = argbf(style_ == kStyleBoard ? kBoardCellFill : kFittedCellFill);
    // With a backdrop the colour is blended here once and comes out opaque.
    const eng::Color4F cellColor = hasBackdrop_ ? eng::Color4F(composeOver(cellFill, backdrop_)) : cellFill;
    level_->visit([&](IVec2 cell) {
        if (std::binary_search(covered_.begin(), covered_.end(), cell))
            return;
        const eng::Vec2 c = centre(cell);
        drawSolidRect({c.x - h, c.y - h}, {c.x + h, c.y + h}, cellColor);
    });
    if (style_ == kStyleBoard) {
        // Each cell edge once: every cell's left and bottom edges, and its right and top edges where the
        // picture ends. The outline covers the picture's own edges.
        if (gridLinesWidth_ != gridWidth || gridLines_.empty()) {
            gridLines_.clear();
            gridLinesWidth_ = gridWidth;
            // Half the line width: each bar straddles its cell edge and runs on by w at both ends,
            // which fills the corners where bars meet. With h = 20 and a width of 1, a cell
            // centred at x = 100 has its left bar from 79.5 to 80.5.
            const float w = gridWidth / 2;
            auto add = [&](float x0, float y0, float x1, float y1) {
                gridLines_.push_back({{x0, y0}, {x1, y1}});
            };
            level_->visit([&](IVec2 cell) {
                const eng::Vec2 c = centre(cell);
                add(c.x - h - w, c.y - h - w, c.x - h + w, c.y + h + w);
                add(c.x - h - w, c.y - h - w, c.x + h + w, c.y - h + w);
                if (level_->isEmptyAt({cell.x + 1, cell.y}))
                    add(c.x + h - w, c.y - h - w, c.x + h + w, c.y + h + w);
                if (level_->isEmptyAt({cell.x, cell.y + 1}))
                    add(c.x - h - w, c.y + h - w, c.x + h + w, c.y + h + w);
            });
        }
        // The border colour is opaque, so places where bars overlap look no darker.
        const eng::Color4F line = argbf(kBoardCellBorder);
        for (const auto& [lowerLeft, upperRight] : gridLines_)
            drawSolidRect(lowerLeft, upperRight, line);
    }

    for (const eng::Rect& line : rects.lines)
        drawSolidRect(line.origin, {line.maxX(), line.maxY()}, getOutterColor());
}

} // namespace game
