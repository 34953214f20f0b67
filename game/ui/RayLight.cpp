#include "game/ui/RayLight.h"

#include "engine/render/Renderer.h"
#include "engine/render/ShaderProgram.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/Texture.h"
#include "game/ui/UncoveredArea.h"

#include <algorithm>
#include <cmath>

namespace game {

namespace {

// How far the star stays outside the art, in the frame's points (texels): a texel with ink lies within
// half a texel's diagonal of the outline, and a linearly filtered sample reads texels whose centres lie
// within a texel of it along each axis; a sample two texels out reaches such a texel only at a corner of
// its 2 x 2 block, with a weight and an ink far below one step.
constexpr float kMargin = 2.f;

using Polygon = std::vector<eng::Vertex>;

// The part of convex `polygon` on one side of the line where coordinate `axis` (0: x, 1: y) is `value`
// (`below`: at most `value`). A point where an edge crosses the line is found from the edge's endpoints in
// one order, whichever polygon the edge belongs to, so that neighbours cut along it share the point.
void clipHalf(const Polygon& polygon, int axis, float value, bool below, Polygon& out) {
    out.clear();
    auto coord = [axis](const eng::Vertex& v) { return axis == 0 ? v.x : v.y; };
    auto inside = [&](const eng::Vertex& v) { return below ? coord(v) <= value : coord(v) >= value; };
    for (size_t i = 0; i < polygon.size(); ++i) {
        const eng::Vertex& a = polygon[i];
        const eng::Vertex& b = polygon[(i + 1) % polygon.size()];
        if (inside(a))
            out.push_back(a);
        if ((coord(a) < value && coord(b) > value) || (coord(a) > value && coord(b) < value)) {
            const bool ordered = a.x < b.x || (a.x == b.x && a.y < b.y);
            const eng::Vertex& p = ordered ? a : b;
            const eng::Vertex& q = ordered ? b : a;
            const float t = (value - coord(p)) / (coord(q) - coord(p));
            eng::Vertex cut = p;
            cut.x = p.x + t * (q.x - p.x);
            cut.y = p.y + t * (q.y - p.y);
            cut.u = p.u + t * (q.u - p.u);
            cut.v = p.v + t * (q.v - p.v);
            (axis == 0 ? cut.x : cut.y) = value;
            out.push_back(cut);
        }
    }
    if (out.size() < 3)
        out.clear();
}

// `pieces` less `cover`, each cut into convex parts: left and right of the cover's columns (every piece
// crossing their lines is cut, so no edge is cut on one side only), then below and above it between them.
void subtractCover(std::vector<Polygon>& pieces, const eng::Rect& cover) {
    std::vector<Polygon> out;
    Polygon part, rest, middle;
    const float x0 = cover.minX(), x1 = cover.maxX(), y0 = cover.minY(), y1 = cover.maxY();
    for (const Polygon& piece : pieces) {
        clipHalf(piece, 0, x0, true, part);
        if (!part.empty())
            out.push_back(part);
        clipHalf(piece, 0, x0, false, rest);
        clipHalf(rest, 0, x1, false, part);
        if (!part.empty())
            out.push_back(part);
        clipHalf(rest, 0, x1, true, middle);
        clipHalf(middle, 1, y0, true, part);
        if (!part.empty())
            out.push_back(part);
        clipHalf(middle, 1, y1, false, part);
        if (!part.empty())
            out.push_back(part);
    }
    pieces.swap(out);
}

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
    if (const eng::Rect* visible = renderer.visibleWorld();
        visible && getProgram()->hasDefaultVertexShader() && quadOutside(quad, *visible))
        return;
    const eng::Vertex& o = quad[0];
    const eng::Vertex& across = quad[1];
    const eng::Vertex& up = quad[2];
    auto corner = [&](const eng::Vec2& p) {
        return eng::Vertex{o.x + p.x * (across.x - o.x) + p.y * (up.x - o.x),
                           o.y + p.x * (across.y - o.y) + p.y * (up.y - o.y), o.color,
                           o.u + p.x * (across.u - o.u) + p.y * (up.u - o.u),
                           o.v + p.x * (across.v - o.v) + p.y * (up.v - o.v)};
    };
    const eng::DrawState state{getTexture()->backendHandle(), getProgram(), getProgramParam(), getBlendFunc(), false};
    covers_.clear();
    if (coverFinder_) {
        coverFinder_(covers_);
        // The finder speaks of the scene's world; a visit may draw the scene elsewhere (tiles, a target),
        // moved or scaled, never turned.
        const eng::AffineTransform toVisit = nodeToWorld * getNodeToWorldTransform().inverted();
        if (std::abs(toVisit.b) > 1e-4f || std::abs(toVisit.c) > 1e-4f || !(toVisit.a > 0.f) || !(toVisit.d > 0.f))
            covers_.clear();
        for (eng::Rect& cover : covers_) {
            const eng::Vec2 low = toVisit.apply({cover.minX(), cover.minY()});
            const eng::Vec2 high = toVisit.apply({cover.maxX(), cover.maxY()});
            cover = {low.x, low.y, high.x - low.x, high.y - low.y};
        }
    }
    // Only covers over the star's box cut it.
    const float minX = std::min({quad[0].x, quad[1].x, quad[2].x, quad[3].x});
    const float maxX = std::max({quad[0].x, quad[1].x, quad[2].x, quad[3].x});
    const float minY = std::min({quad[0].y, quad[1].y, quad[2].y, quad[3].y});
    const float maxY = std::max({quad[0].y, quad[1].y, quad[2].y, quad[3].y});
    covers_.erase(std::remove_if(covers_.begin(), covers_.end(),
                                 [&](const eng::Rect& r) {
                                     return r.size.width <= 0.f || r.size.height <= 0.f || r.maxX() <= minX ||
                                            r.minX() >= maxX || r.maxY() <= minY || r.minY() >= maxY;
                                 }),
                  covers_.end());
    if (covers_.empty()) {
        eng::Vertex* out = renderer.addTriangles(state, int(star_.size()), indices_.data(), int(indices_.size()));
        for (const eng::Vec2& p : star_)
            *out++ = corner(p);
        return;
    }
    std::vector<Polygon> pieces;
    for (size_t i = 0; i + 2 < indices_.size(); i += 3)
        pieces.push_back({corner(star_[indices_[i]]), corner(star_[indices_[i + 1]]), corner(star_[indices_[i + 2]])});
    for (const eng::Rect& cover : covers_)
        subtractCover(pieces, cover);
    vertices_.clear();
    cutIndices_.clear();
    for (const Polygon& piece : pieces) {
        if (vertices_.size() + piece.size() > 65535)
            break;
        const auto first = uint16_t(vertices_.size());
        vertices_.insert(vertices_.end(), piece.begin(), piece.end());
        for (size_t k = 1; k + 1 < piece.size(); ++k) {
            cutIndices_.push_back(first);
            cutIndices_.push_back(uint16_t(first + k));
            cutIndices_.push_back(uint16_t(first + k + 1));
        }
    }
    if (!cutIndices_.empty())
        renderer.addTriangles(state, vertices_.data(), int(vertices_.size()), cutIndices_.data(),
                              int(cutIndices_.size()));
}

} // namespace game
