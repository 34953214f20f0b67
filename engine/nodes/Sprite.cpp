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
    Vertex* out = renderer.addQuad({getTexture()->backendHandle(), program_.get(), programParam_, blend_, opaque});
    std::copy(quad, quad + 4, out);
    // Opposite corners: the area exactly when the quad is axis-aligned, the only kind the pass takes.
    if (std::abs((quad[3].x - quad[0].x) * (quad[3].y - quad[0].y)) >= kOcclusionMinArea)
        renderer.markLastQuadLarge();
}

} // namespace eng
