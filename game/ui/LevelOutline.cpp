#include "game/ui/LevelOutline.h"

#include "game/model/Palette.h"

#include <algorithm>

namespace game {
namespace {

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
    drawLevel();
    return true;
}

float LevelOutline::computeScale() const {
    if (style_ == kStyleBoard)
        return 1.f;
    const IRect bounds = level_->getBounds();
    const eng::Size size = getContentSize();
    if (bounds.w <= 0 || bounds.h <= 0 || size.isEmpty())
        return 1.f;
    return std::min(size.width / (kGridWidth * bounds.w), size.height / (kGridWidth * bounds.h));
}

eng::Vec2 LevelOutline::computeOrigin() const {
    if (style_ == kStyleBoard)
        return IVec2(0, 0).toGL();
    // The bounds' centre goes to the centre of the content.
    const IRect bounds = level_->getBounds();
    const float e = kGridWidth * computeScale();
    const eng::Size size = getContentSize();
    return {size.width / 2 - (bounds.x + bounds.w / 2.f - 0.5f) * e,
            size.height / 2 - (bounds.y + bounds.h / 2.f - 0.5f) * e};
}

void LevelOutline::drawLevel() {
    clear();
    const float scale = computeScale();
    const eng::Vec2 origin = computeOrigin();
    const float shadowDepth = style_ == kStyleBoard ? 20.f : 12.f;
    const OutlineRects rects = level_->computeOutlineRects(origin, scale, getLineWidth(), shadowDepth);
    for (const eng::Rect& shadow : rects.shadows)
        drawSolidRect(shadow.origin, {shadow.maxX(), shadow.maxY()}, argbf(kShadowColor));

    // The empty picture: a grid of pale cells.
    const float e = kGridWidth * scale;
    level_->visit([&](IVec2 cell) {
        const eng::Vec2 c = style_ == kStyleBoard ? cell.toGL() : origin + eng::Vec2(cell.x * e, cell.y * e);
        const float h = e / 2;
        const eng::Vec2 corners[4] = {
            {c.x - h, c.y - h}, {c.x + h, c.y - h}, {c.x + h, c.y + h}, {c.x - h, c.y + h}};
        if (style_ == kStyleBoard)
            drawPolygon(corners, 4, argbf(kBoardCellFill), 1.f, argbf(kBoardCellBorder));
        else
            drawPolygon(corners, 4, argbf(kFittedCellFill), 0.f, {});
    });

    for (const eng::Rect& line : rects.lines)
        drawSolidRect(line.origin, {line.maxX(), line.maxY()}, getOutterColor());
}

} // namespace game
