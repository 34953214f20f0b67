#pragma once

#include "engine/scene/Node.h"

#include <vector>

namespace game {

// A node whose children are drawn everywhere but inside a few rectangles of the screen ("holes") that
// something drawn later in the frame covers with opaque pixels: the children are drawn once per band of
// what is left, each under a scissor. Every pixel outside the holes is drawn with the same vertices as
// before, so it comes out the same; the pixels inside are left for what covers them. A hole keeps only
// the whole pixels it holds. Inside a render target, or without holes, the children are drawn as usual.
class CutOutNode : public eng::Node {
public:
    static CutOutNode* create();

    // World rectangles left out of the drawing until changed; the owner sets them each frame from what
    // covers them then.
    void setHoles(std::vector<eng::Rect> holes) { holes_ = std::move(holes); }
    const std::vector<eng::Rect>& getHoles() const { return holes_; }

    // A rectangle of whole pixels: [x0, x1) × [y0, y1).
    struct PixelRect {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        bool operator==(const PixelRect&) const = default;
    };
    // `area` less `holes`, as disjoint rectangles in rows from the bottom, each row's from the left (rows of
    // the same runs merged).
    static std::vector<PixelRect> bands(const PixelRect& area, const std::vector<PixelRect>& holes);

    void visit(eng::Renderer& renderer, const eng::AffineTransform& parentToWorld,
               uint32_t parentFlags) override;

protected:
    CutOutNode() = default;

private:
    std::vector<eng::Rect> holes_;
    std::vector<PixelRect> pixelHoles_; // during a visit, kept to reuse the storage
};

} // namespace game
