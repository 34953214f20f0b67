/*
 * Draws a stretchable panel as nine slices, with the centre sent apart from the eight around it so
 * that it can be marked opaque. slices works out where the art is cut and where those cuts land in
 * the node; centreBox and draw both use it, so the box reported for the middle follows the same
 * cuts as the drawing. Art and target rows are counted from the top, and each caller turns them
 * into the node's upward y.
 */
#include "game/ui/PanelSprite.h"

#include "engine/render/Renderer.h"
#include "engine/render/ShaderProgram.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/Texture.h"

namespace game {

PanelSprite* PanelSprite::createWithSpriteFrameName(const std::string& name, const eng::Rect& capInsets) {
    eng::SpriteFrame* frame = eng::SpriteFrameCache::getInstance().getSpriteFrameByName(name);
    if (!frame)
        return nullptr;
    auto* panel = new PanelSprite();
    if (!panel->initWithFrame(frame, capInsets)) {
        // Not yet autoreleased and held by nobody else, so it can be deleted directly.
        delete panel;
        return nullptr;
    }
    panel->autorelease();
    return panel;
}

bool PanelSprite::slices(float sx[4], float sy[4], float dx[4], float dyFromTop[4]) const {
    const eng::SpriteFrame* frame = getSpriteFrame();
    if (!frame)
        return false;
    const eng::Size source = frame->rect().size;
    const eng::Size size = getContentSize();
    if (size.isEmpty() || source.isEmpty())
        return false;
    eng::Rect centre = getCapInsets();
    // Without insets the art is cut into thirds: a 30 by 30 frame is cut at 10 and 20 both ways.
    if (centre.size.isEmpty() && centre.origin == eng::Vec2())
        centre = eng::Rect(source.width / 3.f, source.height / 3.f, source.width / 3.f, source.height / 3.f);
    // The same cuts as the plain nine-slice's.
    sx[0] = 0.f, sx[1] = centre.minX(), sx[2] = centre.maxX(), sx[3] = source.width;
    sy[0] = 0.f, sy[1] = centre.minY(), sy[2] = centre.maxY(), sy[3] = source.height;
    const float left = sx[1], right = source.width - sx[2], top = sy[1], bottom = source.height - sy[2];
    // Borders that do not fit are shrunk in proportion. Left 20 and right 30 in a width of 40 give
    // 0.8, so they become 16 and 24, both middle cuts land on 16 and the middle column vanishes.
    const float kx = left + right > size.width ? size.width / (left + right) : 1.f;
    const float ky = top + bottom > size.height ? size.height / (top + bottom) : 1.f;
    dx[0] = 0.f, dx[1] = left * kx, dx[2] = size.width - right * kx, dx[3] = size.width;
    dyFromTop[0] = 0.f, dyFromTop[1] = top * ky, dyFromTop[2] = size.height - bottom * ky,
    dyFromTop[3] = size.height;
    return true;
}

eng::Rect PanelSprite::centreBox() const {
    float sx[4], sy[4], dx[4], dy[4];
    if (!slices(sx, sy, dx, dy) || dx[2] <= dx[1] || dy[2] <= dy[1])
        return {};
    const float height = getContentSize().height;
    // The lower cut from the top becomes the box's bottom: at height 100 with cuts at 20 and 80, y
    // is 20 and the height 60.
    return {dx[1], height - dy[2], dx[2] - dx[1], dy[2] - dy[1]};
}

void PanelSprite::draw(eng::Renderer& renderer, const eng::AffineTransform& nodeToWorld, uint32_t flags) {
    eng::SpriteFrame* frame = getSpriteFrame();
    float sx[4], sy[4], dx[4], dyFromTop[4];
    if (!frame || getDisplayedOpacity() == 0 || !slices(sx, sy, dx, dyFromTop))
        return;
    const eng::Size size = getContentSize();
    const eng::Color4B color =
        eng::premultiplied(eng::Color4F(getDisplayedColor(), float(getDisplayedOpacity()) / 255.f));
    auto slice = [&](int row, int col, eng::Vertex* quad) {
        // A slice with no area in the art or on the panel writes nothing and returns false, so the
        // caller does not count it.
        if (sx[col + 1] <= sx[col] || sy[row + 1] <= sy[row] || dx[col + 1] <= dx[col] ||
            dyFromTop[row + 1] <= dyFromTop[row])
            return false;
        float x0 = dx[col], x1 = dx[col + 1];
        float yTop = size.height - dyFromTop[row], yBottom = size.height - dyFromTop[row + 1];
        // Only the positions are mirrored and the art coordinates stay, which turns the picture
        // over: at width 100, a slice from 0 to 20 goes to 100 to 80.
        if (isFlippedX())
            x0 = size.width - x0, x1 = size.width - x1;
        if (isFlippedY())
            yTop = size.height - yTop, yBottom = size.height - yBottom;
        const eng::Vec2 corners[4] = {{x0, yBottom}, {x1, yBottom}, {x0, yTop}, {x1, yTop}};
        const float px[4] = {sx[col], sx[col + 1], sx[col], sx[col + 1]};
        // Same corner order as above, lower pair first; sy grows downwards, so the lower corners
        // take the later cut.
        const float py[4] = {sy[row + 1], sy[row + 1], sy[row], sy[row]};
        for (int k = 0; k < 4; ++k) {
            const eng::Vec2 p = nodeToWorld.apply(corners[k]);
            eng::Vertex& v = quad[k];
            v.x = p.x, v.y = p.y, v.color = color;
            frame->textureCoordinateAt(px[k], py[k], v.u, v.v);
        }
        return true;
    };
    const unsigned texture = frame->texture()->backendHandle();
    eng::ShaderProgram* program = eng::ShaderProgram::builtin(eng::ShaderProgram::kTextured);
    const eng::BlendFunc blend = eng::BlendFunc::alphaPremultiplied();
    // Used twice: first for the centre alone, then overwritten from the start by the other slices.
    eng::Vertex quads[9 * 4];
    // The centre on its own: opaque while the panel is.
    if (slice(1, 1, quads))
        renderer.addQuads({texture, program, {}, blend, getDisplayedOpacity() == 255}, quads, 1);
    // Counts only the slices written, so a skipped one leaves no gap and the next takes its place.
    int count = 0;
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            if (!(row == 1 && col == 1) && slice(row, col, quads + count * 4))
                ++count;
    renderer.addQuads({texture, program, {}, blend}, quads, count);
}

} // namespace game
