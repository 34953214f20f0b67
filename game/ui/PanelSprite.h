#pragma once

#include "engine/nodes/Scale9Sprite.h"

namespace game {

// A nine-slice panel whose centre slice the art makes wholly opaque (a white card with rounded, shadowed
// edges): it draws the centre first, as an opaque draw (without blending), then the eight edge slices,
// blended. The slices meet edge to edge and do not overlap, so the pixels are those of the plain nine-slice.
// centreBox() is the rectangle the centre fills, for a backdrop to leave out.
class PanelSprite : public eng::Scale9Sprite {
public:
    // Null (with one warning) when the frame is missing.
    static PanelSprite* createWithSpriteFrameName(const std::string& name, const eng::Rect& capInsets);

    void draw(eng::Renderer& renderer, const eng::AffineTransform& nodeToWorld, uint32_t flags) override;

    // The centre slice's rectangle in this node's space (empty when the size leaves it none).
    eng::Rect centreBox() const;

protected:
    PanelSprite() = default;

private:
    // Columns (from the left) and rows (from the top) of the slices: in frame pixels and in points.
    bool slices(float sx[4], float sy[4], float dx[4], float dyFromTop[4]) const;
};

} // namespace game
