#pragma once

#include "engine/nodes/Sprite.h"

#include <string>
#include <vector>

namespace game {

// A sprite drawn as a few rectangles of its frame, those that hold its ink, instead of its whole quad: each
// piece is the quad's own part (the same corners' texture coordinates, cut at whole frame pixels), and
// outside them every texel is clear, as is every texel a filtered sample there reaches, so the pixels are
// those of the whole quad while fewer are covered. Pieces must not overlap. An upright, untrimmed frame is
// needed; any other draws whole.
class InkSprite : public eng::Sprite {
public:
    // `pieces` in the frame's pixels from its top left; they stay when the frame changes (frames of one
    // drawing in other colours).
    static InkSprite* create(const std::string& frameName, std::vector<eng::Rect> pieces);

    const std::vector<eng::Rect>& pieces() const { return pieces_; }
    // Off, it draws its whole quad (the drawing as it was, for comparison).
    void setDrawsPieces(bool pieces) { drawsPieces_ = pieces; }

    void draw(eng::Renderer& renderer, const eng::AffineTransform& nodeToWorld, uint32_t flags) override;

private:
    std::vector<eng::Rect> pieces_;
    bool drawsPieces_ = true;
    std::vector<eng::Vertex> quads_; // reused
};

} // namespace game
