#include "engine/nodes/Sprite.h"

#include "engine/render/Renderer.h"
#include "engine/render/ShaderProgram.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"

#include <algorithm>
#include <cmath>

namespace eng {

Sprite::Sprite() = default;
Sprite::~Sprite() = default;

bool Sprite::init() {
    if (!Node::init())
        return false;
    setAnchorPoint({0.5f, 0.5f});
    program_ = ShaderProgram::builtin(ShaderProgram::kTextured);
    return true;
}

bool Sprite::initWithFrame(SpriteFrame* frame) {
    if (!init() || !frame)
        return false;
    setSpriteFrame(frame);
    return true;
}

Sprite* Sprite::create() {
    auto* sprite = new Sprite();
    if (!sprite->init()) {
        delete sprite;
        return nullptr;
    }
    sprite->autorelease();
    return sprite;
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    if (!frame)
        return nullptr;
    auto* sprite = new Sprite();
    if (!sprite->initWithFrame(frame)) {
        delete sprite;
        return nullptr;
    }
    sprite->autorelease();
    return sprite;
}

Sprite* Sprite::create(const std::string& filename) {
    return createWithTexture(TextureCache::getInstance().addImage(filename));
}

Sprite* Sprite::createWithTexture(Texture* texture) {
    return createWithSpriteFrame(SpriteFrame::create(texture));
}

Sprite* Sprite::createWithTexture(Texture* texture, const Rect& rect, bool rotated) {
    return createWithSpriteFrame(SpriteFrame::create(texture, rect, rotated));
}

Sprite* Sprite::createWithSpriteFrameName(const std::string& name) {
    return createWithSpriteFrame(SpriteFrameCache::getInstance().getSpriteFrameByName(name));
}

void Sprite::setTexture(Texture* texture) {
    if (!texture) {
        frame_ = nullptr;
        return;
    }
    if (getTexture() == texture)
        return;
    setSpriteFrame(SpriteFrame::create(texture));
}

void Sprite::setTexture(const std::string& filename) {
    setTexture(TextureCache::getInstance().addImage(filename));
}

void Sprite::setTextureRect(const Rect& rect, bool rotated) {
    if (!getTexture())
        return;
    RefPtr<SpriteFrame> previous = frame_;
    SpriteFrame* frame = SpriteFrame::create(getTexture(), rect, rotated);
    // A crop keeps what it holds of the picture's opaque region: inside it, it stays opaque.
    if (frame && !rotated && previous && previous->opaqueRegion().size.width > 0.f)
        frame->setOpaqueRegion(previous->opaqueRegion().intersection(rect));
    setSpriteFrame(frame);
}

const Rect& Sprite::getTextureRect() const {
    static const Rect none;
    return frame_ ? frame_->rect() : none;
}

void Sprite::setSpriteFrame(SpriteFrame* frame) {
    if (!frame || frame_.get() == frame)
        return;
    frame_ = frame;
    setContentSize(frame->originalSize());
}

void Sprite::setSpriteFrame(const std::string& name) {
    setSpriteFrame(SpriteFrameCache::getInstance().getSpriteFrameByName(name));
}

void Sprite::setProgram(ShaderProgram* program) {
    program_ = program ? program : ShaderProgram::builtin(ShaderProgram::kTextured);
}

void Sprite::setGrey(bool grey) {
    setProgram(grey ? ShaderProgram::builtin(ShaderProgram::kGrey) : nullptr);
}

void Sprite::setTint(Color3B color, float strength) {
    setProgram(ShaderProgram::builtin(ShaderProgram::kTint));
    programParam_ = Color4F(color, strength);
}

void Sprite::quadVertices(const AffineTransform& nodeToWorld, Vertex out[4]) const {
    Rect box = frame_->trimmedRectInBox();
    Size content = getContentSize();
    if (flippedX_)
        box.origin.x = content.width - box.maxX();
    if (flippedY_)
        box.origin.y = content.height - box.maxY();
    float u[4], v[4];
    frame_->textureCoordinates(u, v);
    if (!flippedX_ && !flippedY_) {
        // The usual case, without the flips' reordering.
        const Color3B displayed = getDisplayedColor();
        const uint8_t opacity = getDisplayedOpacity();
        const Color4B color = opacity == 255 && displayed == Color3B(255, 255, 255)
                                  ? Color4B(255, 255, 255, 255)
                                  : premultiplied(Color4F(displayed, opacity / 255.f));
        const float x0 = box.minX(), x1 = box.maxX(), y0 = box.minY(), y1 = box.maxY();
        const AffineTransform& t = nodeToWorld;
        out[0] = {t.a * x0 + t.c * y0 + t.tx, t.b * x0 + t.d * y0 + t.ty, color, u[0], v[0]};
        out[1] = {t.a * x1 + t.c * y0 + t.tx, t.b * x1 + t.d * y0 + t.ty, color, u[1], v[1]};
        out[2] = {t.a * x0 + t.c * y1 + t.tx, t.b * x0 + t.d * y1 + t.ty, color, u[2], v[2]};
        out[3] = {t.a * x1 + t.c * y1 + t.tx, t.b * x1 + t.d * y1 + t.ty, color, u[3], v[3]};
        return;
    }
    if (flippedX_) {
        std::swap(u[0], u[1]), std::swap(v[0], v[1]);
        std::swap(u[2], u[3]), std::swap(v[2], v[3]);
    }
    if (flippedY_) {
        std::swap(u[0], u[2]), std::swap(v[0], v[2]);
        std::swap(u[1], u[3]), std::swap(v[1], v[3]);
    }
    Color4B color = premultiplied(Color4F(getDisplayedColor(), getDisplayedOpacity() / 255.f));
    const Vec2 corners[4] = {{box.minX(), box.minY()},
                             {box.maxX(), box.minY()},
                             {box.minX(), box.maxY()},
                             {box.maxX(), box.maxY()}};
    for (int i = 0; i < 4; ++i) {
        Vec2 p = nodeToWorld.apply(corners[i]);
        out[i] = {p.x, p.y, color, u[i], v[i]};
    }
}

void Sprite::draw(Renderer& renderer, const AffineTransform& nodeToWorld, uint32_t flags) {
    if (!frame_ || getDisplayedOpacity() == 0)
        return;
    // An opaque frame at full opacity through the plain textured program draws only opaque pixels.
    const bool opaque = frame_->isOpaque() && getDisplayedOpacity() == 255 &&
                        program_.get() == ShaderProgram::builtin(ShaderProgram::kTextured);
    Vertex quad[4];
    quadVertices(nodeToWorld, quad);
    // Wholly outside the target (a piece scrolled out of its strip): nothing to draw. The default program
    // draw where the vertices are; a custom vertex shader might move them.
    if (const Rect* visible = renderer.visibleWorld(); visible && program_->hasDefaultVertexShader()) {
        const float minX = std::min({quad[0].x, quad[1].x, quad[2].x, quad[3].x});
        const float maxX = std::max({quad[0].x, quad[1].x, quad[2].x, quad[3].x});
        const float minY = std::min({quad[0].y, quad[1].y, quad[2].y, quad[3].y});
        const float maxY = std::max({quad[0].y, quad[1].y, quad[2].y, quad[3].y});
        if (maxX <= visible->minX() || minX >= visible->maxX() || maxY <= visible->minY() || minY >= visible->maxY())
            return;
    }
    if (!opaque && frame_->opaqueRegion().size.width > 0.f && drawAroundOpaqueRegion(renderer, nodeToWorld, quad))
        return;
    Vertex* out = renderer.addQuad({getTexture()->backendHandle(), program_.get(), programParam_, blend_, opaque});
    std::copy(quad, quad + 4, out);
    // Opposite corners: the area exactly when the quad is axis-aligned, the only kind the pass takes.
    if (std::abs((quad[3].x - quad[0].x) * (quad[3].y - quad[0].y)) >= kOcclusionMinArea)
        renderer.markLastQuadLarge();
}

namespace {

// Whether no pixel centre of the screen lies on an edge between texels along one axis: texel edge k of
// `count` at world coordinate w0 + k * step, mapped to pixels by `scale` and `offset`. A nearest sample
// on an edge takes either texel, as a rounding of the texture coordinate falls, and the pieces of a cut
// quad round their coordinates differently from the whole quad.
bool edgesMissPixelCentres(float w0, float step, int count, float scale, float offset) {
    for (int k = 0; k <= count; ++k) {
        const double p = (double(w0) + double(step) * k) * scale + offset;
        if (std::abs(p - std::floor(p) - 0.5) < 1e-3)
            return false;
    }
    return true;
}

} // namespace

bool Sprite::nearestSamplesStay(const Renderer& renderer, const float wx[4], const float wy[4], const float px[4],
                                const float py[4]) const {
    // Only on the screen, whose pixels the renderer knows.
    const Rect* visible = renderer.visibleWorld();
    const RenderTargetInfo& screen = renderer.screenTarget();
    if (!visible || !(*visible == screen.world) || screen.world.size.width <= 0.f || screen.world.size.height <= 0.f)
        return false;
    const float sx = float(screen.viewportWidth) / screen.world.size.width;
    const float sy = float(screen.viewportHeight) / screen.world.size.height;
    const int w = int(px[3]), h = int(py[3]);
    if (float(w) != px[3] || float(h) != py[3])
        return false;
    return edgesMissPixelCentres(wx[0], (wx[3] - wx[0]) / float(w), w, sx, float(screen.viewportX) - screen.world.minX() * sx) &&
           edgesMissPixelCentres(wy[0], (wy[3] - wy[0]) / float(h), h, sy, float(screen.viewportY) - screen.world.minY() * sy);
}

bool Sprite::drawAroundOpaqueRegion(Renderer& renderer, const AffineTransform& t, const Vertex quad[4]) {
    const SpriteFrame& frame = *frame_;
    const Rect& region = frame.opaqueRegion();
    // Cheapest tests first: most sprites have no region, or one too small on the screen to hide anything.
    if (region.size.width <= 0.f || t.b != 0.f || t.c != 0.f ||
        std::abs(region.size.width * region.size.height * t.a * t.d) < kOcclusionMinArea)
        return false;
    if (getDisplayedOpacity() != 255 || frame.isRotated() || !(blend_ == BlendFunc::alphaPremultiplied()) ||
        program_.get() != ShaderProgram::builtin(ShaderProgram::kTextured))
        return false;
    // The grid's lines through the picture, in picture pixels from its top left: its edges and the region's.
    const Rect& rect = frame.rect();
    const float px[4] = {0.f, region.minX() - rect.minX(), region.maxX() - rect.minX(), rect.size.width};
    const float py[4] = {0.f, region.minY() - rect.minY(), region.maxY() - rect.minY(), rect.size.height};
    if (px[1] < 0.f || px[2] > px[3] || py[1] < 0.f || py[2] > py[3])
        return false;
    // Their world positions. The quad's corners are the outer lines (lower left, lower right, upper left,
    // upper right; a flip mirrors the picture in its box), so the outer edges stay exactly where the whole
    // quad's are; an axis-aligned transform moves x with x alone and y with y alone.
    const Rect box = frame.trimmedRectInBox();
    const Size content = getContentSize();
    const float left = flippedX_ ? content.width - box.maxX() : box.minX();
    const float bottom = flippedY_ ? content.height - box.maxY() : box.minY();
    float wx[4], wy[4], u[4], v[4];
    for (int i = 0; i < 4; ++i) {
        const float x = flippedX_ ? left + (px[3] - px[i]) : left + px[i];
        const float y = flippedY_ ? bottom + py[i] : bottom + (py[3] - py[i]);
        wx[i] = t.a * x + t.tx;
        wy[i] = t.d * y + t.ty;
    }
    frame.textureCoordinateAt(px[1], py[1], u[1], v[1]);
    frame.textureCoordinateAt(px[2], py[2], u[2], v[2]);
    // The outer lines as the whole quad has them: picture column 0 is the quad's left corner unless flipped,
    // picture row 0 its top.
    const int left0 = flippedX_ ? 1 : 0, right0 = flippedX_ ? 0 : 1, top0 = flippedY_ ? 0 : 2, bottom0 = flippedY_ ? 2 : 0;
    wx[0] = quad[left0].x, wx[3] = quad[right0].x, u[0] = quad[left0].u, u[3] = quad[right0].u;
    wy[0] = quad[top0].y, wy[3] = quad[bottom0].y, v[0] = quad[top0].v, v[3] = quad[bottom0].v;
    if (frame.texture()->filter() == TextureFilter::kNearest && !nearestSamplesStay(renderer, wx, wy, px, py))
        return false;
    const Color4B color = quad[0].color;
    // The piece between picture columns c0..c1 and rows r0..r1 (rows from the top), corners in the quad's
    // order: lower left, lower right, upper left, upper right of the screen.
    auto piece = [&](int c0, int c1, int r0, int r1, Vertex* out) {
        const int cl = flippedX_ ? c1 : c0, cr = flippedX_ ? c0 : c1; // the columns at the left and right
        const int rb = flippedY_ ? r0 : r1, rt = flippedY_ ? r1 : r0; // the rows at the bottom and top
        out[0] = {wx[cl], wy[rb], color, u[cl], v[rb]};
        out[1] = {wx[cr], wy[rb], color, u[cr], v[rb]};
        out[2] = {wx[cl], wy[rt], color, u[cl], v[rt]};
        out[3] = {wx[cr], wy[rt], color, u[cr], v[rt]};
    };
    DrawState state{frame.texture()->backendHandle(), program_.get(), programParam_, blend_, true};
    Vertex middle[4];
    piece(1, 2, 1, 2, middle);
    renderer.addQuads(state, middle, 1);
    // The rim: the bands above and below across the whole width, the sides between them; empty ones left out.
    Vertex rim[4 * 4];
    int count = 0;
    if (py[1] > py[0])
        piece(0, 3, 0, 1, rim + 4 * count++);
    if (py[3] > py[2])
        piece(0, 3, 2, 3, rim + 4 * count++);
    if (px[1] > px[0])
        piece(0, 1, 1, 2, rim + 4 * count++);
    if (px[3] > px[2])
        piece(2, 3, 1, 2, rim + 4 * count++);
    state.opaque = false;
    if (count > 0)
        renderer.addQuads(state, rim, count);
    return true;
}

} // namespace eng
