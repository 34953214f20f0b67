#include "engine/nodes/Scale9Sprite.h"

#include "engine/render/Renderer.h"
#include "engine/render/ShaderProgram.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"

#include <algorithm>
#include <cmath>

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

bool Scale9Sprite::layOut(Size source, const Rect& capInsets, Size size, Grid& g) {
    if (size.isEmpty() || source.isEmpty())
        return false;
    Rect centre = capInsets;
    if (centre.size.isEmpty() && centre.origin == Vec2())
        centre = Rect(source.width / 3.f, source.height / 3.f, source.width / 3.f, source.height / 3.f);
    g.sx[0] = 0.f, g.sx[1] = centre.minX(), g.sx[2] = centre.maxX(), g.sx[3] = source.width;
    g.sy[0] = 0.f, g.sy[1] = centre.minY(), g.sy[2] = centre.maxY(), g.sy[3] = source.height;
    // The corners keep their size unless the node is smaller than two of them, which shrinks them alike.
    const float left = g.sx[1], right = source.width - g.sx[2], top = g.sy[1], bottom = source.height - g.sy[2];
    const float kx = left + right > size.width ? size.width / (left + right) : 1.f;
    const float ky = top + bottom > size.height ? size.height / (top + bottom) : 1.f;
    g.dx[0] = 0.f, g.dx[1] = left * kx, g.dx[2] = size.width - right * kx, g.dx[3] = size.width;
    g.dyFromTop[0] = 0.f, g.dyFromTop[1] = top * ky, g.dyFromTop[2] = size.height - bottom * ky;
    g.dyFromTop[3] = size.height;
    return true;
}

float Scale9Sprite::place(float p, const float from[4], const float to[4]) {
    int i = 0;
    while (i < 2 && p > from[i + 1])
        ++i;
    if (from[i + 1] <= from[i])
        return to[i];
    return to[i] + (to[i + 1] - to[i]) * (p - from[i]) / (from[i + 1] - from[i]);
}

void Scale9Sprite::draw(Renderer& renderer, const AffineTransform& nodeToWorld, uint32_t flags) {
    if (!frame_ || getDisplayedOpacity() == 0)
        return;
    Grid grid;
    if (!layOut(frame_->rect().size, capInsets_, getContentSize(), grid))
        return;
    const float* sx = grid.sx;
    const float* sy = grid.sy;
    const float* dx = grid.dx;
    const float* dyFromTop = grid.dyFromTop;
    const Size size = getContentSize();

    Color4B color = premultiplied(Color4F(getDisplayedColor(), getDisplayedOpacity() / 255.f));
    // Slices inside the frame's opaque region draw without blending at full opacity. Slices never overlap,
    // so the opaque ones go first, in a run of their own, and the see-through ones after them. The slices
    // are a grid: a slice is inside when its column and its row are.
    bool colInside[3] = {}, rowInside[3] = {};
    if (getDisplayedOpacity() == 255 && !frame_->isRotated()) {
        const Rect& region = frame_->opaqueRegion();
        const Rect& stored = frame_->rect();
        if (region.size.width > 0.f)
            for (int i = 0; i < 3; ++i) {
                colInside[i] = stored.minX() + sx[i] >= region.minX() && stored.minX() + sx[i + 1] <= region.maxX();
                rowInside[i] = stored.minY() + sy[i] >= region.minY() && stored.minY() + sy[i + 1] <= region.maxY();
            }
    }
    // The grid's lines: columns from the left, rows from the bottom (a flip mirrors the geometry and keeps
    // the texture coordinates, so each slice shows mirrored); their points in the world, and the texture
    // coordinates along them (an unrotated frame's u follows the column alone, its v the row alone).
    float colX[4], rowY[4];
    for (int i = 0; i < 4; ++i) {
        colX[i] = flippedX_ ? size.width - dx[i] : dx[i];
        const float y = size.height - dyFromTop[i];
        rowY[i] = flippedY_ ? size.height - y : y;
    }
    Vec2 world[4][4]; // [row line][column line]
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            world[r][c] = nodeToWorld.apply(Vec2{colX[c], rowY[r]});
    const bool rotated = frame_->isRotated();
    float gridU[4] = {}, gridV[4] = {};
    if (!rotated)
        for (int i = 0; i < 4; ++i) {
            float unused;
            frame_->textureCoordinateAt(sx[i], 0.f, gridU[i], unused);
            frame_->textureCoordinateAt(0.f, sy[i], unused, gridV[i]);
        }
    // A slice partly inside the region, where that part is large enough for the renderer's occlusion pass
    // to leave out what it hides, is cut into that part (drawn without blending) and up to four pieces of
    // rim around it: only axis-aligned, where a cut line keeps its place in the world from piece to piece.
    const Rect& region = frame_->opaqueRegion();
    const bool cutSlices = getDisplayedOpacity() == 255 && !rotated && region.size.width > 0.f &&
                           nodeToWorld.b == 0.f && nodeToWorld.c == 0.f &&
                           std::abs(size.width * size.height * nodeToWorld.a * nodeToWorld.d) >= kOcclusionMinArea;
    const float regionX0 = region.minX() - frame_->rect().minX(), regionX1 = region.maxX() - frame_->rect().minX();
    const float regionY0 = region.minY() - frame_->rect().minY(), regionY1 = region.maxY() - frame_->rect().minY();
    Vertex opaqueQuads[9 * 4], blendedQuads[9 * 4 * 4];
    int opaqueCount = 0, blendedCount = 0;
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            if (sx[col + 1] <= sx[col] || sy[row + 1] <= sy[row] || dx[col + 1] <= dx[col] ||
                dyFromTop[row + 1] <= dyFromTop[row])
                continue;
            // Corner order: lower left, lower right, upper left, upper right; the slice's top is row line
            // `row`, its bottom `row + 1` (rows counted from the top).
            const int lineRow[4] = {row + 1, row + 1, row, row};
            const int lineCol[4] = {col, col + 1, col, col + 1};
            const bool opaque = colInside[col] && rowInside[row];
            if (!opaque && cutSlices) {
                const float x0 = std::max(sx[col], regionX0), x1 = std::min(sx[col + 1], regionX1);
                const float y0 = std::max(sy[row], regionY0), y1 = std::min(sy[row + 1], regionY1);
                const float kx = (dx[col + 1] - dx[col]) / (sx[col + 1] - sx[col]);
                const float ky = (dyFromTop[row + 1] - dyFromTop[row]) / (sy[row + 1] - sy[row]);
                if (x1 > x0 && y1 > y0 &&
                    std::abs((x1 - x0) * kx * (y1 - y0) * ky * nodeToWorld.a * nodeToWorld.d) >= kOcclusionMinArea) {
                    // The slice's lines and the cut's, in frame pixels, and where they are in the world: the
                    // slice's own edges as the grid has them.
                    const float px[4] = {sx[col], x0, x1, sx[col + 1]};
                    const float py[4] = {sy[row], y0, y1, sy[row + 1]};
                    float wx[4], wy[4], u[4], v[4];
                    wx[0] = world[row][col].x, wx[3] = world[row][col + 1].x;
                    wy[0] = world[row][col].y, wy[3] = world[row + 1][col].y;
                    for (int i = 1; i < 3; ++i) {
                        const float x = dx[col] + (px[i] - sx[col]) * kx;
                        const float y = size.height - (dyFromTop[row] + (py[i] - sy[row]) * ky);
                        wx[i] = nodeToWorld.apply(Vec2{flippedX_ ? size.width - x : x, rowY[row]}).x;
                        wy[i] = nodeToWorld.apply(Vec2{colX[col], flippedY_ ? size.height - y : y}).y;
                    }
                    for (int i = 0; i < 4; ++i) {
                        float unused;
                        frame_->textureCoordinateAt(px[i], 0.f, u[i], unused);
                        frame_->textureCoordinateAt(0.f, py[i], unused, v[i]);
                    }
                    auto piece = [&](int c0, int c1, int r0, int r1, Vertex* out) {
                        const int lc[4] = {c0, c1, c0, c1}, lr[4] = {r1, r1, r0, r0};
                        for (int k = 0; k < 4; ++k)
                            out[k] = {wx[lc[k]], wy[lr[k]], color, u[lc[k]], v[lr[k]]};
                    };
                    piece(1, 2, 1, 2, opaqueQuads + 4 * opaqueCount++);
                    if (y0 > sy[row])
                        piece(0, 3, 0, 1, blendedQuads + 4 * blendedCount++);
                    if (y1 < sy[row + 1])
                        piece(0, 3, 2, 3, blendedQuads + 4 * blendedCount++);
                    if (x0 > sx[col])
                        piece(0, 1, 1, 2, blendedQuads + 4 * blendedCount++);
                    if (x1 < sx[col + 1])
                        piece(2, 3, 1, 2, blendedQuads + 4 * blendedCount++);
                    continue;
                }
            }
            Vertex* out = opaque ? opaqueQuads + 4 * opaqueCount++ : blendedQuads + 4 * blendedCount++;
            for (int k = 0; k < 4; ++k) {
                const Vec2 p = world[lineRow[k]][lineCol[k]];
                Vertex& v = out[k];
                v.x = p.x, v.y = p.y, v.color = color;
                if (rotated) {
                    frame_->textureCoordinateAt(sx[lineCol[k]], sy[lineRow[k]], v.u, v.v);
                } else {
                    v.u = gridU[lineCol[k]];
                    v.v = gridV[lineRow[k]];
                }
            }
        }
    }
    DrawState state{frame_->texture()->backendHandle(), ShaderProgram::builtin(ShaderProgram::kTextured), {},
                    blend_, true};
    if (opaqueCount > 0)
        renderer.addQuads(state, opaqueQuads, opaqueCount);
    state.opaque = false;
    if (blendedCount > 0)
        renderer.addQuads(state, blendedQuads, blendedCount);
}

} // namespace eng
