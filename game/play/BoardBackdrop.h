#pragma once

#include "game/ui/LevelOutline.h"

#include "engine/base/RefPtr.h"
#include "engine/nodes/DrawNode.h"

namespace game {

// The play screen's backdrop: one colour over the screen above the tray, drawn only around the board's
// cells, which the board's outline draws opaque (see LevelOutline::setBackdropColor), so that no pixel
// is drawn twice there. The hole follows the outline wherever the board moves or scales; under a turned
// or faded board, or one reaching down over the tray, the backdrop is drawn whole and the cells
// see-through. With the tray's opaque panel below it, the screen is
// covered: the frame skips its clear while the screen shows this scene unmoved.
class BoardBackdrop : public eng::DrawNode {
public:
    // `outline` is a node of the same parent's subtree; `trayHeight` the opaque panel at the bottom.
    static BoardBackdrop* create(eng::Color4B color, eng::Size screen, float trayHeight,
                                 LevelOutline* outline);

    void draw(eng::Renderer& renderer, const eng::AffineTransform& nodeToWorld, uint32_t flags) override;
    // Tells the outline whether its cells lie over this backdrop's colour (drawing does it; a scene that
    // leaves the backdrop out under something covering it calls it instead, so the cells stay as drawn).
    // True when the backdrop is drawn around them.
    bool syncOutline();

    // The rectangles drawn for the outline at `outlineToParent` (the transform from the outline's space to
    // this node's parent), lower left and upper right corners, in this node's space.
    std::vector<eng::Rect> computeRects(const eng::AffineTransform& outlineToParent) const;

protected:
    BoardBackdrop() = default;

private:
    // The outline's transform into this node's parent, and whether it shows at full opacity.
    bool outlineShowing(eng::AffineTransform& toParent) const;
    // The lowest point of the cells under `toParent`.
    float cellsBottom(const eng::AffineTransform& toParent) const;

    eng::RefPtr<LevelOutline> outline_;
    eng::Color4B color_;
    eng::Size screen_;
    float trayHeight_ = 0.f;
    bool built_ = false;
    bool builtWithHole_ = false;
    eng::AffineTransform builtFor_;
    eng::AffineTransform outlineToParent_; // as the last syncOutline found it
};

} // namespace game
