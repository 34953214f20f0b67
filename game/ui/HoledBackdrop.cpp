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

void HoledBackdrop::addOpaqueRegion(const eng::Sprite* sprite, std::vector<eng::Rect>& holes,
                                   const std::vector<eng::Rect>& opaqueBands) {
    const eng::SpriteFrame* frame = sprite ? sprite->getSpriteFrame() : nullptr;
    if (!frame || frame->isRotated() || !(frame->originalSize() == frame->rect().size) ||
        !(sprite->getContentSize() == frame->rect().size) || sprite->isFlippedX() || sprite->isFlippedY() ||
        sprite->getProgram() != eng::ShaderProgram::builtin(eng::ShaderProgram::kTextured))
        return;
    // Frame pixels from the top; the sprite's space runs up.
    const float height = frame->rect().size.height;
    auto add = [&](const eng::Rect& pixels) {
        addShowingRect(sprite, {pixels.minX(), height - pixels.maxY(), pixels.size.width, pixels.size.height}, holes);
    };
    const eng::Rect& region = frame->opaqueRegion();
    const eng::Rect& stored = frame->rect();
    if (!region.size.isEmpty())
        add({region.minX() - stored.minX(), region.minY() - stored.minY(), region.size.width, region.size.height});
    for (const eng::Rect& band : opaqueBands)
        add(band);
}

void HoledBackdrop::addOpaqueSlices(const eng::Scale9Sprite* panel, std::vector<eng::Rect>& holes,
                                   const std::vector<eng::Rect>& opaqueBands) {
    const eng::SpriteFrame* frame = panel ? panel->getSpriteFrame() : nullptr;
    if (!frame || frame->isRotated() || panel->isFlippedX() || panel->isFlippedY())
        return;
    eng::Scale9Sprite::Grid grid;
    if (!eng::Scale9Sprite::layOut(frame->rect().size, panel->getCapInsets(), panel->getContentSize(), grid))
        return;
    // A rectangle of the frame's pixels through the slices into the node's points: each slice maps its
    // pixels linearly, so it lands on one rectangle, and every pixel inside it samples only its texels,
    // whichever slices draw it.
    const float height = panel->getContentSize().height;
    auto add = [&](const eng::Rect& pixels) {
        const auto place = eng::Scale9Sprite::place;
        const float x0 = place(pixels.minX(), grid.sx, grid.dx), x1 = place(pixels.maxX(), grid.sx, grid.dx);
        const float top = place(pixels.minY(), grid.sy, grid.dyFromTop);
        const float bottom = place(pixels.maxY(), grid.sy, grid.dyFromTop);
        addShowingRect(panel, {x0, height - bottom, x1 - x0, bottom - top}, holes);
    };
    const eng::Rect& region = frame->opaqueRegion();
    const eng::Rect& stored = frame->rect();
    if (region.size.width > 0.f)
        add({region.minX() - stored.minX(), region.minY() - stored.minY(), region.size.width, region.size.height});
    for (const eng::Rect& band : opaqueBands)
        add(band);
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
