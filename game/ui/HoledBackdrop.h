#pragma once

#include "engine/base/Geometry.h"
#include "engine/nodes/DrawNode.h"

#include <functional>
#include <vector>

namespace eng {
class Node;
class Scale9Sprite;
class Sprite;
} // namespace eng

namespace game {

// A screen's backdrop of one colour, drawn only where nothing opaque lies over it: a finder names, each
// frame, the world rectangles that opaque draws above the backdrop fill wholly (a panel's body, a button's
// face, a cell), and the backdrop leaves them out. It is drawn as opaque rectangles (without blending),
// rebuilt only when the holes change. Whatever is drawn over a hole blends over the frame's clear colour
// there, so a hole may be named only where a later draw writes every pixel with full alpha.
class HoledBackdrop : public eng::DrawNode {
public:
    using HoleFinder = std::function<void(std::vector<eng::Rect>& worldHoles)>;

    // The backdrop fills (0, 0) to `size` in its own space.
    static HoledBackdrop* create(eng::Color4B color, eng::Size size);

    void setHoleFinder(HoleFinder finder) { finder_ = std::move(finder); }
    const HoleFinder& getHoleFinder() const { return finder_; }
    // The draws over the holes, with the backdrop, fill the whole screen: while the backdrop is drawn at its
    // place (identity transform, whole opacity) over the whole screen, the frame skips its clear.
    void setCoversScreen(bool covers) { coversScreen_ = covers; }

    void draw(eng::Renderer& renderer, const eng::AffineTransform& nodeToWorld, uint32_t flags) override;

    // `area` less the union of `holes`, as rectangles that do not overlap, row band by row band.
    static std::vector<eng::Rect> subtract(const eng::Rect& area, const std::vector<eng::Rect>& holes);

    // Adds the world rectangle that `local` (in `node`'s space) fills while the node shows unturned at full
    // opacity (itself and every ancestor visible), shrunk by two points on every side so that no pixel on its
    // edge is left to chance; nothing when it does not show so.
    static void addShowingRect(const eng::Node* node, const eng::Rect& local, std::vector<eng::Rect>& holes);
    // The same for a sprite whose frame is wholly opaque and untrimmed (it then draws every pixel of its box).
    static void addOpaqueSprite(const eng::Sprite* sprite, std::vector<eng::Rect>& holes);
    // The same for the part of an untrimmed sprite inside its frame's opaque region (drawn blended or not,
    // every pixel there has full alpha), and for each of `opaqueBands`: further rectangles of the frame's
    // pixels (from its top left) wholly opaque in the art, for a sprite drawn unscaled or larger.
    static void addOpaqueRegion(const eng::Sprite* sprite, std::vector<eng::Rect>& holes,
                                const std::vector<eng::Rect>& opaqueBands = {});
    // The same for the part of a nine-slice inside its frame's opaque region, through its slices (those it
    // draws without blending and the opaque bands of the others), and for each of `opaqueBands`: further
    // rectangles of the frame's pixels (from its top left) wholly opaque in the art, as a rounded panel's
    // straight edges beside its largest opaque rectangle. A band's edges should lie in corner slices,
    // which keep their size, so that the two points given up there hold the pixel a filtered sample
    // reaches beside them.
    static void addOpaqueSlices(const eng::Scale9Sprite* panel, std::vector<eng::Rect>& holes,
                                const std::vector<eng::Rect>& opaqueBands = {});

    const std::vector<eng::Rect>& holes() const { return holes_; }

protected:
    HoledBackdrop() = default;

private:
    eng::Color4B color_;
    eng::Size size_;
    HoleFinder finder_;
    bool coversScreen_ = false;
    bool built_ = false;
    std::vector<eng::Rect> holes_;   // in this node's space, as last built
    std::vector<eng::Rect> scratch_; // the finder's, reused
};

} // namespace game
