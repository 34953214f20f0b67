#pragma once

#include "engine/base/RefPtr.h"
#include "engine/nodes/Scale9Sprite.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/SpriteFrame.h"
#include "engine/scene/Node.h"
#include "game/ui/UncoveredArea.h"

#include <string>
#include <vector>

namespace eng {
class Renderer;
}

namespace game {

// A card's face: a nine-slice frame (corners unscaled, edges and middle stretched) whose middle slice
// and the straight parts of whose rim are wholly opaque in the art. A `HoledBackdrop` behind it may draw
// the middle slice in its own unblended run and leave out of itself everything the face covers
// opaquely; the face then draws only its rim in that frame. Drawn on its own, it draws all nine slices.
class CardFace : public eng::Node {
public:
    using Box = game::Box;
    // What a backdrop needs of a face at rest: the middle slice's quad as the face draws it and the
    // boxes the face covers opaquely (the middle, and the rim's straight bands, `kRimMargin` inside
    // their see-through edge).
    struct Body {
        eng::Vertex quad[4];
        unsigned texture = 0;
        Box middle, across, along;
        // Parts of the middle that opaque content drawn later covers (see setCoveredBoxes).
        std::vector<Box> covered;
    };
    // Points kept between a hole's edge and the rim's first see-through pixel, so that no filtered edge
    // pixel of a face at a fractional position shows what lies under it.
    static constexpr float kRimMargin = 2.f;

    // `opaqueArea` is the rectangle of the frame's pixels (origin top left) whose straight edge bands
    // are wholly opaque (the rounded corners may not be); an empty one leaves only the middle slice.
    static CardFace* create(const std::string& frameName, const eng::Rect& capInsets,
                            const eng::Rect& opaqueArea = {});

    // Rectangles of the face's own space that something drawn after the face, at the face's transform
    // and opacity, covers with wholly opaque pixels whenever the face shows (a picture on a card): the
    // middle slice, which must be of one colour, is then drawn around them. Boxes are kept by their
    // edges as given, so that shared edges meet exactly.
    void setCoveredBoxes(std::vector<Box> boxes) { coveredBoxes_ = std::move(boxes); }

    // False unless the face is drawn this frame at full opacity, without a turn, every ancestor shown.
    // `nodeToWorld` is the face's transform as the frame's visit gives it.
    bool restingBody(const eng::AffineTransform& nodeToWorld, Body& body) const;
    // Draws the middle slice now, unblended; the face's own drawing in this frame leaves it out.
    void drawBody(eng::Renderer& renderer, const Body& body);
    // A backdrop that marked the face and did not see it drawn takes the mark back.
    void forgetBody() { bodyDrawn_ = false; }

    eng::SpriteFrame* getSpriteFrame() const { return frame_.get(); }
    void draw(eng::Renderer& renderer, const eng::AffineTransform& nodeToWorld, uint32_t flags) override;

protected:
    CardFace() = default;

private:
    using Slices = eng::Scale9Sprite::Grid;
    bool slices(Slices& out) const;
    // Slice (col, row)'s quad at `nodeToWorld`; false for an empty slice.
    bool sliceQuad(const Slices& s, int col, int row, const eng::AffineTransform& nodeToWorld, eng::Color4B color,
                   eng::Vertex* quad) const;
    eng::Color4B vertexColor() const;

    eng::RefPtr<eng::SpriteFrame> frame_;
    eng::Rect capInsets_;
    eng::Rect opaqueArea_;
    bool bodyDrawn_ = false;
    std::vector<Box> coveredBoxes_;
};

} // namespace game
