#include "engine/nodes/Scale9Sprite.h"

#include "engine/render/Renderer.h"
#include "engine/render/ShaderProgram.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"

#include <algorithm>

namespace eng {

Scale9Sprite* Scale9Sprite::create(const std::string& filename, const Rect& capInsets) {
    return createWithSpriteFrame(SpriteFrame::create(TextureCache::getInstance().addImage(filename)),
                                 capInsets);
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrameName(const std::string& name, const Rect& capInsets) {
    return createWithSpriteFrame(SpriteFrameCache::getInstance().getSpriteFrameByName(name), capInsets);
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets) {
    if (!frame)
        return nullptr;
    auto* sprite = new Scale9Sprite();
    if (!sprite->initWithFrame(frame, capInsets)) {
        delete sprite;
        return nullptr;
    }
    sprite->autorelease();
    return sprite;
}

bool Scale9Sprite::initWithFrame(SpriteFrame* frame, const Rect& capInsets) {
    if (!Node::init())
        return false;
    setAnchorPoint({0.5f, 0.5f});
    capInsets_ = capInsets;
    setSpriteFrame(frame);
    return true;
}

void Scale9Sprite::setSpriteFrame(SpriteFrame* frame) {
    if (!frame)
        return;
    bool first = !frame_;
    frame_ = frame;
    if (first)
        setContentSize(frame->rect().size);
}

void Scale9Sprite::draw(Renderer& renderer, const AffineTransform& nodeToWorld, uint32_t flags) {
    if (!frame_ || getDisplayedOpacity() == 0)
        return;
    Size source = frame_->rect().size;
    Size size = getContentSize();
    if (size.isEmpty() || source.isEmpty())
        return;
    Rect centre = capInsets_;
    if (centre.size.isEmpty() && centre.origin == Vec2())
        centre = Rect(source.width / 3.f, source.height / 3.f, source.width / 3.f, source.height / 3.f);
    // Source columns and rows in frame pixels (x from the left, y from the top).
    float sx[4] = {0.f, centre.minX(), centre.maxX(), source.width};
    float sy[4] = {0.f, centre.minY(), centre.maxY(), source.height};
    // Destination columns (from the left) and rows (from the top) in points.
    float left = sx[1], right = source.width - sx[2], top = sy[1], bottom = source.height - sy[2];
    float kx = left + right > size.width ? size.width / (left + right) : 1.f;
    float ky = top + bottom > size.height ? size.height / (top + bottom) : 1.f;
    float dx[4] = {0.f, left * kx, size.width - right * kx, size.width};
    float dyFromTop[4] = {0.f, top * ky, size.height - bottom * ky, size.height};

    Color4B color = premultiplied(Color4F(getDisplayedColor(), getDisplayedOpacity() / 255.f));
    // Slices inside the frame's opaque region draw without blending at full opacity. Slices never overlap,
    // so the opaque ones go first, in a run of their own, and the see-through ones after them.
    const bool mayBeOpaque = getDisplayedOpacity() == 255 && frame_->opaqueRegion().size.width > 0.f &&
                             !frame_->isRotated();
    const Rect& stored = frame_->rect();
    Vertex quads[9 * 4];
    bool opaque[9] = {};
    int count = 0, opaqueCount = 0;
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            if (sx[col + 1] <= sx[col] || sy[row + 1] <= sy[row] || dx[col + 1] <= dx[col] ||
                dyFromTop[row + 1] <= dyFromTop[row])
                continue;
            float x0 = dx[col], x1 = dx[col + 1];
            float yTop = size.height - dyFromTop[row], yBottom = size.height - dyFromTop[row + 1];
            // A flip mirrors the geometry and keeps the texture coordinates, so each slice shows mirrored.
            if (flippedX_)
                x0 = size.width - x0, x1 = size.width - x1;
            if (flippedY_)
                yTop = size.height - yTop, yBottom = size.height - yBottom;
            // Corner order: lower left, lower right, upper left, upper right.
            const Vec2 corners[4] = {{x0, yBottom}, {x1, yBottom}, {x0, yTop}, {x1, yTop}};
            const float px[4] = {sx[col], sx[col + 1], sx[col], sx[col + 1]};
            const float py[4] = {sy[row + 1], sy[row + 1], sy[row], sy[row]};
            for (int k = 0; k < 4; ++k) {
                Vec2 p = nodeToWorld.apply(corners[k]);
                Vertex& v = quads[count * 4 + k];
                v.x = p.x, v.y = p.y, v.color = color;
                frame_->textureCoordinateAt(px[k], py[k], v.u, v.v);
            }
            opaque[count] = mayBeOpaque &&
                            frame_->isOpaqueIn(Rect(stored.minX() + sx[col], stored.minY() + sy[row],
                                                    sx[col + 1] - sx[col], sy[row + 1] - sy[row]));
            opaqueCount += opaque[count] ? 1 : 0;
            ++count;
        }
    }
    DrawState state{frame_->texture()->backendHandle(), ShaderProgram::builtin(ShaderProgram::kTextured), {},
                    blend_};
    if (opaqueCount == 0 || opaqueCount == count) {
        state.opaque = opaqueCount > 0;
        renderer.addQuads(state, quads, count);
        return;
    }
    Vertex ordered[9 * 4];
    int at = 0;
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 0; i < count; ++i)
            if (opaque[i] == (pass == 0))
                std::copy(quads + i * 4, quads + i * 4 + 4, ordered + 4 * at++);
    state.opaque = true;
    renderer.addQuads(state, ordered, opaqueCount);
    state.opaque = false;
    renderer.addQuads(state, ordered + 4 * opaqueCount, count - opaqueCount);
}

} // namespace eng
