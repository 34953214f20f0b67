#include "game/daily/RayLight.h"

#include "engine/render/Renderer.h"
#include "engine/render/ShaderProgram.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/Texture.h"

#include <algorithm>
#include <cmath>

namespace game {

namespace {

// How far the star stays outside the art, in the frame's points (texels): the art's antialiased edge
// reaches a texel's half diagonal past its outline, and a linearly filtered sample reaches a texel further;
// the rest is room for rounding.
constexpr float kMargin = 3.f;

} // namespace

RayLight* RayLight::create(const std::string& frameName, const Shape& shape) {
    eng::SpriteFrame* frame = eng::SpriteFrameCache::getInstance().getSpriteFrameByName(frameName);
    if (!frame)
        return nullptr;
    auto* light = new RayLight();
    if (!light->initWithFrame(frame)) {
        delete light;
        return nullptr;
    }
    light->buildStar(shape);
    light->autorelease();
    return light;
}

void RayLight::buildStar(const Shape& shape) {
    star_.clear();
    indices_.clear();
    const eng::Size content = getContentSize();
    const eng::Rect box = getSpriteFrame()->trimmedRectInBox();
    if (shape.rays < 1 || box.size.width <= 0.f || box.size.height <= 0.f)
        return;
    const float radius = std::min(content.width, content.height) / 2;
    const eng::Vec2 centre{content.width / 2, content.height / 2};
    const float h = shape.halfWidth;
    // A wedge's side moved out by the margin: x = h * y + c in the wedge's own axes (y along its middle).
    const float c = kMargin * std::sqrt(1.f + h * h);
    const float glow = shape.glowRadius * radius + kMargin + 0.5f;
    const float disc = h * h * c * c - (1.f + h * h) * (c * c - glow * glow);
    const float yA = disc > 0.f ? (-h * c + std::sqrt(disc)) / (1.f + h * h) : 0.f;
    const float xA = h * yA + c;
    const float yB = radius + kMargin;
    const float xB = h * yB + c;
    const float pi = 3.14159265358979f;
    const float step = 2.f * pi / float(shape.rays);

    auto add = [&](float angle, float x, float y) {
        // The wedge's axes turned clockwise from up by `angle`: d its middle, n to its right.
        const eng::Vec2 d{std::sin(angle), std::cos(angle)};
        const eng::Vec2 n{std::cos(angle), -std::sin(angle)};
        const float px = std::clamp(centre.x + x * n.x + y * d.x, 0.f, content.width);
        const float py = std::clamp(centre.y + x * n.y + y * d.y, 0.f, content.height);
        star_.push_back({std::clamp((px - box.minX()) / box.size.width, 0.f, 1.f),
                         std::clamp((py - box.minY()) / box.size.height, 0.f, 1.f)});
    };
    add(0.f, 0.f, 0.f);
    for (int k = 0; k < shape.rays; ++k) {
        const float angle = step * float(k);
        add(angle, -xA, yA);
        add(angle, -xB, yB);
        add(angle, xB, yB);
        add(angle, xA, yA);
        add(angle + step / 2, 0.f, glow); // the glow's edge halfway to the next ray
    }
    const auto corners = uint16_t(star_.size() - 1);
    for (uint16_t i = 0; i < corners; ++i) {
        indices_.push_back(0);
        indices_.push_back(uint16_t(1 + i));
        indices_.push_back(uint16_t(1 + (i + 1) % corners));
    }
}

void RayLight::draw(eng::Renderer& renderer, const eng::AffineTransform& nodeToWorld, uint32_t flags) {
    if (star_.empty()) {
        Sprite::draw(renderer, nodeToWorld, flags);
        return;
    }
    if (!getSpriteFrame() || getDisplayedOpacity() == 0)
        return;
    eng::Vertex quad[4];
    quadVertices(nodeToWorld, quad);
    if (const eng::Rect* visible = renderer.visibleWorld(); visible && getProgram()->hasDefaultVertexShader()) {
        const float minX = std::min({quad[0].x, quad[1].x, quad[2].x, quad[3].x});
        const float maxX = std::max({quad[0].x, quad[1].x, quad[2].x, quad[3].x});
        const float minY = std::min({quad[0].y, quad[1].y, quad[2].y, quad[3].y});
        const float maxY = std::max({quad[0].y, quad[1].y, quad[2].y, quad[3].y});
        if (maxX <= visible->minX() || minX >= visible->maxX() || maxY <= visible->minY() ||
            minY >= visible->maxY())
            return;
    }
    const eng::Vertex& o = quad[0];
    const eng::Vertex& across = quad[1];
    const eng::Vertex& up = quad[2];
    eng::Vertex* out = renderer.addTriangles(
        {getTexture()->backendHandle(), getProgram(), getProgramParam(), getBlendFunc(), false}, int(star_.size()),
        indices_.data(), int(indices_.size()));
    for (const eng::Vec2& p : star_) {
        *out++ = {o.x + p.x * (across.x - o.x) + p.y * (up.x - o.x), o.y + p.x * (across.y - o.y) + p.y * (up.y - o.y),
                  o.color, o.u + p.x * (across.u - o.u) + p.y * (up.u - o.u),
                  o.v + p.x * (across.v - o.v) + p.y * (up.v - o.v)};
    }
}

} // namespace game
