#pragma once

#include "game/ui/CardFace.h"

#include "engine/base/RefPtr.h"
#include "engine/nodes/LayerColor.h"

#include <vector>

namespace game {

// A screen's backdrop of one colour under a list of cards (`panels`, a child of the same parent, drawn
// after it): drawn only where no card face at rest covers it. In one unblended run it draws the backdrop around the faces found under `panels` (visited every
// frame, so the holes follow the list as it scrolls and the cards as they press) and then the faces'
// middle slices; the faces draw only their rims over it. A face partly outside `panels`' rectangle
// (which clips its content) is left to draw itself over the whole backdrop. Lying unmoved over the
// screen at full opacity, the backdrop tells the renderer that the screen is covered.
class PanelBackdrop : public eng::LayerColor {
public:
    static PanelBackdrop* create(eng::Color4B color, eng::Size size, eng::Node* panels);

    // Off, it draws whole and every face draws all of itself (the drawing as it was, for comparison).
    void setLeavesOutFaces(bool leaves) { leavesOut_ = leaves; }

    void draw(eng::Renderer& renderer, const eng::AffineTransform& nodeToWorld, uint32_t flags) override;

protected:
    PanelBackdrop() = default;

private:
    // `toWorld` is the node's transform as the visit composes it, parent first, so that the faces'
    // middles land on exactly the points their rims are drawn at.
    void collect(eng::Node* node, const eng::AffineTransform& toWorld, const CardFace::Box& window);

    eng::RefPtr<eng::Node> panels_;
    bool leavesOut_ = true;
    std::vector<eng::RefPtr<CardFace>> faces_;
    std::vector<CardFace::Body> bodies_;
    std::vector<CardFace::Box> holes_;
};

} // namespace game
