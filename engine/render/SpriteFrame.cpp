#include "engine/render/SpriteFrame.h"

namespace eng {

SpriteFrame* SpriteFrame::create(Texture* texture, const Rect& rect, bool rotated, Vec2 offset,
                                 Size originalSize) {
    if (!texture)
        return nullptr;
    auto* frame = new SpriteFrame();
    frame->texture_ = texture;
    frame->rect_ = rect;
    frame->rotated_ = rotated;
    frame->offset_ = offset;
    frame->originalSize_ = originalSize.isEmpty() ? rect.size : originalSize;
    frame->cacheCoordinates();
    frame->autorelease();
    return frame;
}

SpriteFrame* SpriteFrame::create(Texture* texture) {
    if (!texture)
        return nullptr;
    SpriteFrame* frame = create(texture, Rect({0.f, 0.f}, texture->contentSize()));
    // The whole picture: as opaque as the texture's own pixels.
    if (frame)
        frame->setOpaque(texture->isOpaque());
    return frame;
}

Rect SpriteFrame::storedRect() const {
    return rotated_ ? Rect(rect_.origin, Size(rect_.size.height, rect_.size.width)) : rect_;
}

void SpriteFrame::setOpaque(bool opaque) {
    opaque_ = opaque;
    opaqueRegion_ = opaque ? storedRect() : Rect();
}

void SpriteFrame::setOpaqueRect(const Rect& inPicture) {
    if (rotated_ || inPicture.size.width <= 0.f || inPicture.size.height <= 0.f)
        return;
    const Rect r(rect_.minX() + inPicture.minX(), rect_.minY() + inPicture.minY(), inPicture.size.width,
                 inPicture.size.height);
    const float x0 = r.minX() <= rect_.minX() ? rect_.minX() : r.minX() + 1.f;
    const float y0 = r.minY() <= rect_.minY() ? rect_.minY() : r.minY() + 1.f;
    const float x1 = r.maxX() >= rect_.maxX() ? rect_.maxX() : r.maxX() - 1.f;
    const float y1 = r.maxY() >= rect_.maxY() ? rect_.maxY() : r.maxY() - 1.f;
    setOpaqueRegion(x1 > x0 && y1 > y0 ? Rect(x0, y0, x1 - x0, y1 - y0) : Rect());
}

void SpriteFrame::setOpaqueRegion(const Rect& inTexture) {
    opaqueRegion_ = inTexture.size.width > 0.f && inTexture.size.height > 0.f ? inTexture : Rect();
    opaque_ = isOpaqueIn(storedRect());
}

bool SpriteFrame::isOpaqueIn(const Rect& inTexture) const {
    return opaqueRegion_.size.width > 0.f && inTexture.minX() >= opaqueRegion_.minX() &&
           inTexture.maxX() <= opaqueRegion_.maxX() && inTexture.minY() >= opaqueRegion_.minY() &&
           inTexture.maxY() <= opaqueRegion_.maxY();
}


void SpriteFrame::textureCoordinateAt(float px, float py, float& u, float& v) const {
    float tw = float(texture_->pixelsWide()), th = float(texture_->pixelsHigh());
    float sx = px, sy = py;
    if (rotated_) {
        // Stored turned clockwise: the picture's top row is the stored region's right column.
        sx = rect_.size.height - py;
        sy = px;
    }
    u = (rect_.minX() + sx) / tw;
    v = (rect_.minY() + sy) / th;
    if (texture_->isFlippedY())
        v = 1.f - v; // render targets keep their rows bottom-up
}

void SpriteFrame::cacheCoordinates() {
    const float x = (originalSize_.width - rect_.size.width) * 0.5f + offset_.x;
    const float y = (originalSize_.height - rect_.size.height) * 0.5f + offset_.y;
    trimmedInBox_ = {x, y, rect_.size.width, rect_.size.height};
    float w = rect_.size.width, h = rect_.size.height;
    textureCoordinateAt(0.f, h, u_[0], v_[0]);
    textureCoordinateAt(w, h, u_[1], v_[1]);
    textureCoordinateAt(0.f, 0.f, u_[2], v_[2]);
    textureCoordinateAt(w, 0.f, u_[3], v_[3]);
}


} // namespace eng
