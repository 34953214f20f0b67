/*
 * Draws a stretched frame as up to nine textured quads, in one pass or in two. For two passes a
 * backdrop calls restingBody(), which fills a Body if the face qualifies, then drawBody(), which
 * submits the middle and sets bodyDrawn_; draw() later adds the other slices and clears the mark.
 * Both passes get their geometry from slices() and sliceQuad(), so with the same transform the
 * middle and the rim meet exactly.
 */
#include "game/ui/CardFace.h"

#include "engine/nodes/Scale9Sprite.h"
#include "engine/render/Renderer.h"
#include "engine/render/ShaderProgram.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/Texture.h"

#include <algorithm>

namespace game {

CardFace* CardFace::create(const std::string& frameName, const eng::Rect& capInsets, const eng::Rect& opaqueArea) {
    eng::SpriteFrame* frame = eng::SpriteFrameCache::getInstance().getSpriteFrameByName(frameName);
    if (!frame)
        return nullptr;
    auto* face = new CardFace();
    if (!face->init()) {
        delete face;
        return nullptr;
    }
    face->frame_ = frame;
    face->capInsets_ = capInsets;
    face->opaqueArea_ = opaqueArea;
    face->setAnchorPoint({0.5f, 0.5f});
    // The face starts at the frame's own size; a later setContentSize() takes effect at the next
    // draw, because the slices are laid out anew each time.
    face->setContentSize(frame->rect().size);
    face->autorelease();
    return face;
}

bool CardFace::slices(Slices& s) const {
    // As eng::Scale9Sprite cuts and places its slices, so that both draw the same pixels.
    return eng::Scale9Sprite::layOut(frame_->rect().size, capInsets_, getContentSize(), s);
}

bool CardFace::sliceQuad(const Slices& s, int col, int row, const eng::AffineTransform& nodeToWorld,
                         eng::Color4B color, eng::Vertex* quad) const {
    // Equal neighbouring cuts mean a slice without width or height, in the art or on the face. It
    // is refused before anything is written to `quad`.
    if (s.sx[col + 1] <= s.sx[col] || s.sy[row + 1] <= s.sy[row] || s.dx[col + 1] <= s.dx[col] ||
        s.dyFromTop[row + 1] <= s.dyFromTop[row])
        return false;
    const float height = getContentSize().height;
    const float x0 = s.dx[col], x1 = s.dx[col + 1];
    // Rows count down from the top while node space grows upwards. With a height of 200, a row
    // from 30 to 150 runs from yTop = 170 down to yBottom = 50.
    const float yTop = height - s.dyFromTop[row], yBottom = height - s.dyFromTop[row + 1];
    // Lower left, lower right, upper left, upper right.
    const eng::Vec2 corners[4] = {{x0, yBottom}, {x1, yBottom}, {x0, yTop}, {x1, yTop}};
    const float px[4] = {s.sx[col], s.sx[col + 1], s.sx[col], s.sx[col + 1]};
    const float py[4] = {s.sy[row + 1], s.sy[row + 1], s.sy[row], s.sy[row]};
    for (int k = 0; k < 4; ++k) {
        const eng::Vec2 p = nodeToWorld.apply(corners[k]);
        eng::Vertex& v = quad[k];
        v.x = p.x, v.y = p.y, v.color = color;
        frame_->textureCoordinateAt(px[k], py[k], v.u, v.v);
    }
    return true;
}

eng::Color4B CardFace::vertexColor() const {
    // The colour is multiplied by its alpha to match the premultiplied blend function used for
    // drawing.
    return eng::premultiplied(eng::Color4F(getDisplayedColor(), getDisplayedOpacity() / 255.f));
}

bool CardFace::restingBody(const eng::AffineTransform& toWorld, Body& body) const {
    // The body is drawn unblended, so anything below full opacity would come out wrong.
    if (!frame_ || !isRunning() || getDisplayedOpacity() != 255)
        return false;
    for (const eng::Node* node = this; node; node = node->getParent())
        if (!node->isVisible())
            return false;
    // Boxes are mapped below by two opposite corners alone, which needs a transform without turn
    // or skew and with positive scales, so that low stays below high.
    if (toWorld.b != 0.f || toWorld.c != 0.f || !(toWorld.a > 0.f) || !(toWorld.d > 0.f))
        return false;
    Slices s;
    if (!slices(s) || !sliceQuad(s, 1, 1, toWorld, vertexColor(), body.quad))
        return false;
    body.texture = frame_->texture()->backendHandle();
    body.middle = {body.quad[0].x, body.quad[0].y, body.quad[1].x, body.quad[2].y};
    // Both boxes start as the middle. `across` then grows only sideways and `along` only up and
    // down, so together they form a cross that leaves out the rounded corners.
    body.across = body.along = body.middle;
    // The caller may reuse one Body for several faces, so old boxes are dropped first.
    body.covered.clear();
    for (const Box& box : coveredBoxes_) {
        const eng::Vec2 low = toWorld.apply({box.x0, box.y0}), high = toWorld.apply({box.x1, box.y1});
        body.covered.push_back({low.x, low.y, high.x, high.y});
    }
    if (opaqueArea_.size.isEmpty())
        return true;
    // The rim's straight bands beside the middle slice, from the frame's pixels to world points.
    const eng::Size size = getContentSize();
    const auto place = eng::Scale9Sprite::place;
    // The margin is added before the transform and so scales with the face. If the opaque area's
    // left edge is placed at 6, the band starts at 8.
    const float left = place(opaqueArea_.minX(), s.sx, s.dx) + kRimMargin;
    const float right = place(opaqueArea_.maxX(), s.sx, s.dx) - kRimMargin;
    const float top = size.height - place(opaqueArea_.minY(), s.sy, s.dyFromTop) - kRimMargin;
    const float bottom = size.height - place(opaqueArea_.maxY(), s.sy, s.dyFromTop) + kRimMargin;
    const eng::Vec2 lowLeft = toWorld.apply({left, bottom}), upRight = toWorld.apply({right, top});
    // The boxes only ever grow: an opaque edge that falls inside the middle leaves that side where
    // it was.
    if (lowLeft.x < body.middle.x0)
        body.across.x0 = lowLeft.x;
    if (upRight.x > body.middle.x1)
        body.across.x1 = upRight.x;
    if (lowLeft.y < body.middle.y0)
        body.along.y0 = lowLeft.y;
    if (upRight.y > body.middle.y1)
        body.along.y1 = upRight.y;
    return true;
}

void CardFace::drawBody(eng::Renderer& renderer, const Body& body) {
    eng::DrawState state{body.texture, eng::ShaderProgram::builtin(eng::ShaderProgram::kTextured), {},
                         eng::BlendFunc::alphaPremultiplied()};
    state.opaque = true;
    // Set even if the covered boxes leave nothing to draw, since draw() must skip the middle then
    // too.
    bodyDrawn_ = true;
    if (body.covered.empty()) {
        renderer.addQuads(state, body.quad, 1);
        return;
    }
    // The middle around what covers it: its colour is one, so coordinates interpolated across the
    // slice sample the same pixels.
    const Box& m = body.middle;
    // Opposite corners, lower left and upper right, hold both ends of each texture coordinate.
    const eng::Vertex& low = body.quad[0];
    const eng::Vertex& high = body.quad[3];
    std::vector<eng::Vertex> quads;
    for (const Box& box : uncoveredArea(m, body.covered)) {
        // For a middle from x = 100 to 300, a box edge at 150 lies a quarter of the way from low.u
        // to high.u. The divisors are above zero because restingBody() refuses an empty slice and
        // a scale of zero.
        const float u0 = low.u + (high.u - low.u) * (box.x0 - m.x0) / (m.x1 - m.x0);
        const float u1 = low.u + (high.u - low.u) * (box.x1 - m.x0) / (m.x1 - m.x0);
        const float v0 = low.v + (high.v - low.v) * (box.y0 - m.y0) / (m.y1 - m.y0);
        const float v1 = low.v + (high.v - low.v) * (box.y1 - m.y0) / (m.y1 - m.y0);
        quads.push_back({box.x0, box.y0, low.color, u0, v0});
        quads.push_back({box.x1, box.y0, low.color, u1, v0});
        quads.push_back({box.x0, box.y1, low.color, u0, v1});
        quads.push_back({box.x1, box.y1, low.color, u1, v1});
    }
    if (!quads.empty())
        renderer.addQuads(state, quads.data(), int(quads.size() / 4));
}

void CardFace::draw(eng::Renderer& renderer, const eng::AffineTransform& nodeToWorld, uint32_t) {
    // The mark is read and cleared before the early return, so that it never carries over to a
    // later draw.
    const bool bodyDrawn = bodyDrawn_;
    bodyDrawn_ = false;
    Slices s;
    if (!frame_ || getDisplayedOpacity() == 0 || !slices(s))
        return;
    const eng::Color4B color = vertexColor();
    eng::Vertex quads[9 * 4];
    int count = 0;
    // `count` advances only for a slice that gave a quad, so the quads stay packed without gaps.
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            if (!(bodyDrawn && row == 1 && col == 1) && sliceQuad(s, col, row, nodeToWorld, color, quads + count * 4))
                ++count;
    if (count > 0)
        renderer.addQuads({frame_->texture()->backendHandle(), eng::ShaderProgram::builtin(eng::ShaderProgram::kTextured),
                           {}, eng::BlendFunc::alphaPremultiplied()},
                          quads, count);
}

} // namespace game
