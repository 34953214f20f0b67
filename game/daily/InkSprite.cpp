/*
 * Draws a sprite's frame as separate textured quads, one per listed piece, and falls back to the
 * base Sprite drawing when the pieces cannot be mapped directly. create stores the pieces before
 * the frame is set; draw then works out the tint once, turns each piece into four world-space
 * vertices, drops those out of view and submits the rest in one call. The vertex buffer is a
 * member, refilled on each piecewise draw.
 */
#include "game/daily/InkSprite.h"

#include "engine/render/Renderer.h"
#include "engine/render/ShaderProgram.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/Texture.h"
#include "game/ui/UncoveredArea.h"

#include <algorithm>

namespace game {

InkSprite* InkSprite::create(const std::string& frameName, std::vector<eng::Rect> pieces) {
    eng::SpriteFrame* frame = eng::SpriteFrameCache::getInstance().getSpriteFrameByName(frameName);
    if (!frame)
        return nullptr;
    auto* sprite = new InkSprite();
    sprite->pieces_ = std::move(pieces);
    return eng::autoreleasedIf(sprite, sprite->initWithFrame(frame));
}

void InkSprite::draw(eng::Renderer& renderer, const eng::AffineTransform& nodeToWorld, uint32_t flags) {
    const eng::SpriteFrame* frame = getSpriteFrame();
    // A piece's coordinates serve as both frame pixels and node points, so trimming, rotation,
    // flipping or a different content size would put it in the wrong place.
    if (!drawsPieces_ || pieces_.empty() || !frame || frame->isRotated() || isFlippedX() || isFlippedY() ||
        !(frame->originalSize() == frame->rect().size) || !(getContentSize() == frame->rect().size) ||
        !getProgram()->hasDefaultVertexShader()) {
        Sprite::draw(renderer, nodeToWorld, flags);
        return;
    }
    if (getDisplayedOpacity() == 0)
        return;
    const eng::Color3B displayed = getDisplayedColor();
    const uint8_t opacity = getDisplayedOpacity();
    const eng::Color4B color = opacity == 255 && displayed == eng::Color3B(255, 255, 255)
                                   ? eng::Color4B(255, 255, 255, 255)
                                   : eng::premultiplied(eng::Color4F(displayed, opacity / 255.f));
    const float height = frame->rect().size.height;
    const eng::AffineTransform& t = nodeToWorld;
    const eng::Rect* visible = renderer.visibleWorld();
    quads_.clear();
    // Pieces measure y down from the frame's top, the node up from its bottom: at height 100, a
    // piece from 10 to 30 spans y0 = 70 to y1 = 90, and v0 is taken at 30.
    for (const eng::Rect& piece : pieces_) {
        // Lower left, lower right, upper left, upper right, as the whole quad's corners.
        const float x0 = piece.minX(), x1 = piece.maxX(), y0 = height - piece.maxY(), y1 = height - piece.minY();
        float u0, v0, u1, v1;
        frame->textureCoordinateAt(x0, piece.maxY(), u0, v0);
        frame->textureCoordinateAt(x1, piece.minY(), u1, v1);
        const eng::Vertex quad[4] = {{t.a * x0 + t.c * y0 + t.tx, t.b * x0 + t.d * y0 + t.ty, color, u0, v0},
                                     {t.a * x1 + t.c * y0 + t.tx, t.b * x1 + t.d * y0 + t.ty, color, u1, v0},
                                     {t.a * x0 + t.c * y1 + t.tx, t.b * x0 + t.d * y1 + t.ty, color, u0, v1},
                                     {t.a * x1 + t.c * y1 + t.tx, t.b * x1 + t.d * y1 + t.ty, color, u1, v1}};
        if (visible && quadOutside(quad, *visible))
            continue;
        quads_.insert(quads_.end(), quad, quad + 4);
    }
    // With every piece out of view there is nothing to submit.
    if (!quads_.empty())
        renderer.addQuads({getTexture()->backendHandle(), getProgram(), getProgramParam(), getBlendFunc(), false},
                          quads_.data(), int(quads_.size() / 4));
}

} // namespace game
