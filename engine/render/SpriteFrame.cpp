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
    frame->autorelease();
    return frame;
}

SpriteFrame* SpriteFrame::create(Texture* texture) {
    if (!texture)
        return nullptr;
    return create(texture, Rect({0.f, 0.f}, texture->contentSize()));
}

Rect SpriteFrame::trimmedRectInBox() const {
    float x = (originalSize_.width - rect_.size.width) * 0.5f + offset_.x;
    float y = (originalSize_.height - rect_.size.height) * 0.5f + offset_.y;
    return {x, y, rect_.size.width, rect_.size.height};
}

void SpriteFrame::textureCoordinates(float u[4], float v[4]) const {
    float tw = float(texture_->pixelsWide()), th = float(texture_->pixelsHigh());
    float left = rect_.minX() / tw, top = rect_.minY() / th;
    float w = rotated_ ? rect_.size.height : rect_.size.width;
    float h = rotated_ ? rect_.size.width : rect_.size.height;
    float right = (rect_.minX() + w) / tw, bottom = (rect_.minY() + h) / th;
    if (texture_->isFlippedY()) {
        // Render targets keep their rows bottom-up.
        top = 1.f - top;
        bottom = 1.f - bottom;
    }
    if (!rotated_) {
        u[0] = left, v[0] = bottom;  // lower left
        u[1] = right, v[1] = bottom; // lower right
        u[2] = left, v[2] = top;     // upper left
        u[3] = right, v[3] = top;    // upper right
    } else {
        // Stored turned clockwise: the picture's top row is the region's right column.
        u[0] = left, v[0] = top;     // lower left
        u[1] = left, v[1] = bottom;  // lower right
        u[2] = right, v[2] = top;    // upper left
        u[3] = right, v[3] = bottom; // upper right
    }
}

} // namespace eng
