/*
 * Draws a node's box as one untextured quad whose four corner colours come from a virtual hook.
 * draw() asks cornerColors() for premultiplied colours, carries the corners into world space and
 * queues the quad; the gradient overrides only the hook, so both layers share geometry and
 * submission. Node colour and opacity are read at each draw, so changing them needs no rebuild.
 */
#include "engine/nodes/LayerColor.h"

#include "engine/render/Renderer.h"
#include "engine/render/ShaderProgram.h"

#include <cmath>

namespace eng {
namespace {

Size designSize() {
    Renderer* renderer = Renderer::current();
    // A layer made while no renderer is current takes this fixed size.
    return renderer ? renderer->designSize() : Size(750.f, 1334.f);
}

} // namespace

LayerColor* LayerColor::create(Color4B color) {
    return create(color, designSize().width, designSize().height);
}

LayerColor* LayerColor::create(Color4B color, float width, float height) {
    auto* layer = new LayerColor();
    if (!layer->initWithColor(color, Size(width, height))) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool LayerColor::initWithColor(Color4B color, Size size) {
    if (!Node::init())
        return false;
    setIgnoreAnchorPointForPosition(true);
    setContentSize(size);
    setColor(color.rgb());
    setOpacity(color.a);
    return true;
}

void LayerColor::cornerColors(Color4B out[4]) const {
    Color4B c = premultiplied(Color4F(getDisplayedColor(), getDisplayedOpacity() / 255.f));
    for (int i = 0; i < 4; ++i)
        out[i] = c;
}

void LayerColor::draw(Renderer& renderer, const AffineTransform& nodeToWorld, uint32_t flags) {
    Size size = getContentSize();
    if (size.isEmpty())
        return;
    Color4B colors[4];
    cornerColors(colors);
    const Vec2 corners[4] = {{0.f, 0.f}, {size.width, 0.f}, {0.f, size.height}, {size.width, size.height}};
    Vertex quad[4];
    for (int i = 0; i < 4; ++i) {
        Vec2 p = nodeToWorld.apply(corners[i]);
        quad[i] = {p.x, p.y, colors[i], 0.f, 0.f};
    }
    // Blending is dropped only if all four corners have full alpha, as the shading between them
    // then has it too; one corner at 254 keeps the quad blended.
    const bool opaque = colors[0].a == 255 && colors[1].a == 255 && colors[2].a == 255 && colors[3].a == 255;
    renderer.addQuads({0, ShaderProgram::builtin(ShaderProgram::kColor), {}, blend_, opaque}, quad, 1);
}

LayerGradient* LayerGradient::create(Color4B start, Color4B end, Vec2 direction) {
    return create(start, end, direction, designSize());
}

LayerGradient* LayerGradient::create(Color4B start, Color4B end, Vec2 direction, Size size) {
    auto* layer = new LayerGradient();
    // White at full opacity is a neutral tint, so the two end colours show unchanged until the
    // node's own colour or opacity is set.
    if (!layer->initWithColor(Color4B(255, 255, 255, 255), size)) {
        delete layer;
        return nullptr;
    }
    layer->start_ = start;
    layer->end_ = end;
    layer->direction_ = direction;
    layer->autorelease();
    return layer;
}

void LayerGradient::cornerColors(Color4B out[4]) const {
    // Each corner of the box, in the box's centred unit square, projected on the direction: the corner
    // farthest against the direction gets the start colour, the one farthest along it the end colour.
    Vec2 u = direction_.length() > 0.f ? direction_.normalized() : Vec2(0.f, -1.f);
    float reach = std::fabs(u.x) + std::fabs(u.y);
    const Vec2 corners[4] = {{-1.f, -1.f}, {1.f, -1.f}, {-1.f, 1.f}, {1.f, 1.f}};
    Color4F tint(getDisplayedColor(), getDisplayedOpacity() / 255.f);
    Color4F s(start_), e(end_);
    for (int i = 0; i < 4; ++i) {
        // The dot product runs from -reach to reach, so t runs from 0 to 1. For (0, -1) reach is
        // 1: the top corners give (-1 + 1) / 2 = 0, the bottom ones 1. For (1, 1) the lower left
        // gives 0, the upper right 1, the other two 0.5.
        float t = (corners[i].dot(u) + reach) / (2.f * reach);
        Color4F c{(s.r + (e.r - s.r) * t) * tint.r, (s.g + (e.g - s.g) * t) * tint.g,
                  (s.b + (e.b - s.b) * t) * tint.b, (s.a + (e.a - s.a) * t) * tint.a};
        out[i] = premultiplied(c);
    }
}

} // namespace eng
