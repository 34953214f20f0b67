#pragma once

#include "engine/nodes/Sprite.h"

#include <functional>
#include <string>
#include <vector>

namespace game {

// A sprite of a picture of rays around its centre, see-through between them: it draws only a star of
// triangles around the rays and the round glow at the centre, not its whole quad. Outside the star every
// texel is clear (and a linearly filtered sample there reaches none with ink), so the pixels are those of
// the whole quad, but far fewer are covered. The star's texture coordinates are interpolated from the quad's
// corners, so a pixel may round one step differently from the quad's own interpolation.
class RayLight : public eng::Sprite {
public:
    // The picture's shape, in fractions of half its size: `rays` wedges, the first pointing up, reaching
    // its edge, each `halfWidth` wide either side of its middle there, and a glow of radius `glowRadius`.
    struct Shape {
        int rays = 12;
        float halfWidth = 0.13f;
        float glowRadius = 0.46f;
    };
    static RayLight* create(const std::string& frameName, const Shape& shape);

    // Names, each frame, world rectangles that opaque draws after the light fill wholly (a cup standing in
    // it): the star leaves them out, cut along their edges.
    using CoverFinder = std::function<void(std::vector<eng::Rect>& worldRects)>;
    void setCoverFinder(CoverFinder finder) { coverFinder_ = std::move(finder); }

    void draw(eng::Renderer& renderer, const eng::AffineTransform& nodeToWorld, uint32_t flags) override;

    // The star's corners, in fractions of the frame's box (0 to 1 across, from its lower left), its centre
    // first; triangles fan from it.
    const std::vector<eng::Vec2>& starPoints() const { return star_; }

private:
    void buildStar(const Shape& shape);

    std::vector<eng::Vec2> star_;
    std::vector<uint16_t> indices_;
    CoverFinder coverFinder_;
    std::vector<eng::Rect> covers_;      // the finder's, reused
    std::vector<eng::Vertex> vertices_;  // the star cut around them, reused
    std::vector<uint16_t> cutIndices_;
};

} // namespace game
