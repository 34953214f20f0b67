#include "game/ui/HoledBackdrop.h"

#include "game/ui/UncoveredArea.h"

#include "engine/nodes/Scale9Sprite.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/Renderer.h"
#include "engine/render/ShaderProgram.h"
#include "engine/render/SpriteFrame.h"

#include <algorithm>

namespace game {

namespace {

// What every hole gives up on each side: a pixel on its edge, and one whose texture lookup reaches a texel
// beside the rectangle named (a sprite off the pixel grid), stays the backdrop's too.
constexpr float kEdgeMargin = 2.f;

} // namespace

HoledBackdrop* HoledBackdrop::create(eng::Color4B color, eng::Size size) {
    auto* backdrop = new HoledBackdrop();
    if (!backdrop->init()) {
        backdrop->release();
        return nullptr;
    }
    backdrop->color_ = color;
    backdrop->size_ = size;
    backdrop->setContentSize(size);
    backdrop->autorelease();
    return backdrop;
}

std::vector<eng::Rect> HoledBackdrop::subtract(const eng::Rect& area, const std::vector<eng::Rect>& holes) {
    std::vector<Box> boxes;
    boxes.reserve(holes.size());
    for (const eng::Rect& hole : holes)
        boxes.push_back({hole.minX(), hole.minY(), hole.maxX(), hole.maxY()});
    std::vector<eng::Rect> out;
    for (const Box& b : uncoveredArea({area.minX(), area.minY(), area.maxX(), area.maxY()}, boxes))
        out.push_back({b.x0, b.y0, b.x1 - b.x0, b.y1 - b.y0});
    return out;
}

void HoledBackdrop::addShowingRect(const eng::Node* node, const eng::Rect& local, std::vector<eng::Rect>& holes) {
    if (!node)
        return;
    for (const eng::Node* n = node; n; n = n->getParent())
        if (!n->isVisible())
            return;
    if (node->getDisplayedOpacity() != 255)
        return;
    const eng::AffineTransform t = node->getNodeToWorldTransform();
    if (t.b != 0.f || t.c != 0.f || !(t.a > 0.f) || !(t.d > 0.f))
        return;
    eng::Rect world = t.applyToRect(local);
    world = {world.minX() + kEdgeMargin, world.minY() + kEdgeMargin, world.size.width - 2 * kEdgeMargin,
             world.size.height - 2 * kEdgeMargin};
    if (!world.size.isEmpty())
        holes.push_back(world);
}

void HoledBackdrop::addOpaqueSprite(const eng::Sprite* sprite, std::vector<eng::Rect>& holes) {
    const eng::SpriteFrame* frame = sprite ? sprite->getSpriteFrame() : nullptr;
    if (!frame || !frame->isOpaque() || frame->isRotated() || !(frame->originalSize() == frame->rect().size) ||
        !(sprite->getContentSize() == frame->rect().size))
        return;
    const eng::Size size = sprite->getContentSize();
    addShowingRect(sprite, {0.f, 0.f, size.width, size.height}, holes);
}

void HoledBackdrop::addOpaqueRegion(const eng::Sprite* sprite, std::vector<eng::Rect>& holes) {
    const eng::SpriteFrame* frame = sprite ? sprite->getSpriteFrame() : nullptr;
    if (!frame || frame->isRotated() || !(frame->originalSize() == frame->rect().size) ||
        !(sprite->getContentSize() == frame->rect().size) || sprite->isFlippedX() || sprite->isFlippedY() ||
        sprite->getProgram() != eng::ShaderProgram::builtin(eng::ShaderProgram::kTextured))
        return;
    const eng::Rect& region = frame->opaqueRegion();
    const eng::Rect& stored = frame->rect();
    if (region.size.isEmpty())
        return;
    // The region is in the texture, from the top; the sprite's space runs up.
    addShowingRect(sprite,
                   {region.minX() - stored.minX(), stored.maxY() - region.maxY(), region.size.width,
                    region.size.height},
                   holes);
}

void HoledBackdrop::addOpaqueSlices(const eng::Scale9Sprite* panel, std::vector<eng::Rect>& holes) {
    const eng::SpriteFrame* frame = panel ? panel->getSpriteFrame() : nullptr;
    if (!frame || frame->isRotated() || frame->opaqueRegion().size.width <= 0.f || panel->isFlippedX() ||
        panel->isFlippedY())
        return;
    // The nine-slice's own cuts: columns and rows in frame pixels, then in points.
    const eng::Size source = frame->rect().size, size = panel->getContentSize();
    if (size.isEmpty() || source.isEmpty())
        return;
    eng::Rect centre = panel->getCapInsets();
    if (centre.size.isEmpty() && centre.origin == eng::Vec2())
        centre = eng::Rect(source.width / 3.f, source.height / 3.f, source.width / 3.f, source.height / 3.f);
    const float sx[4] = {0.f, centre.minX(), centre.maxX(), source.width};
    const float sy[4] = {0.f, centre.minY(), centre.maxY(), source.height};
    const float left = sx[1], right = source.width - sx[2], top = sy[1], bottom = source.height - sy[2];
    const float kx = left + right > size.width ? size.width / (left + right) : 1.f;
    const float ky = top + bottom > size.height ? size.height / (top + bottom) : 1.f;
    const float dx[4] = {0.f, left * kx, size.width - right * kx, size.width};
    const float dy[4] = {0.f, top * ky, size.height - bottom * ky, size.height}; // from the top
    const eng::Rect& stored = frame->rect();
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            if (sx[col + 1] > sx[col] && sy[row + 1] > sy[row] && dx[col + 1] > dx[col] && dy[row + 1] > dy[row] &&
                frame->isOpaqueIn({stored.minX() + sx[col], stored.minY() + sy[row], sx[col + 1] - sx[col],
                                   sy[row + 1] - sy[row]}))
                addShowingRect(panel, {dx[col], size.height - dy[row + 1], dx[col + 1] - dx[col], dy[row + 1] - dy[row]},
                               holes);
}

void HoledBackdrop::draw(eng::Renderer& renderer, const eng::AffineTransform& nodeToWorld, uint32_t flags) {
    scratch_.clear();
    const bool upright = nodeToWorld.b == 0.f && nodeToWorld.c == 0.f && nodeToWorld.a > 0.f && nodeToWorld.d > 0.f;
    if (finder_ && upright && getDisplayedOpacity() == 255) {
        finder_(scratch_);
        // The finder speaks of the scene's world; a visit may draw the scene elsewhere (tiles, a target).
        const eng::AffineTransform toNode = getNodeToWorldTransform().inverted();
        for (eng::Rect& hole : scratch_)
            hole = toNode.applyToRect(hole);
    }
    if (!built_ || scratch_ != holes_) {
        holes_.swap(scratch_);
        clear();
        const eng::Color4F color(color_);
        for (const eng::Rect& r : subtract({0.f, 0.f, size_.width, size_.height}, holes_))
            drawSolidRect(r.origin, {r.maxX(), r.maxY()}, color);
        built_ = true;
    }
    DrawNode::draw(renderer, nodeToWorld, flags);
    if (coversScreen_ && getDisplayedOpacity() == 255 && nodeToWorld == eng::AffineTransform::identity() &&
        renderer.designSize().width <= size_.width && renderer.designSize().height <= size_.height)
        renderer.declareSurfaceCovered();
}

} // namespace game
