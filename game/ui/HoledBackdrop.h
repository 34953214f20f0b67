#pragma once

#include "engine/base/Geometry.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/Node.h"
#include "game/ui/CardFace.h"

#include <functional>
#include <vector>

namespace eng {
class Node;
class Scale9Sprite;
class Sprite;
} // namespace eng

namespace game {

// A screen's backdrop of one colour, drawn only where nothing opaque lies over it, as opaque rectangles
// (without blending) around its holes:
// - the world rectangles a finder names each frame, that opaque draws after the backdrop fill wholly (a
//   panel's body, a button's face, a cell); whatever is drawn over such a hole blends over the frame's
//   clear colour there, so a hole may be named only where a later draw writes every pixel with full alpha;
// - the card faces (`CardFace`) at rest in a list of cards (`setFaces`): the backdrop draws their middle
//   slices itself, in the same unblended run, and leaves out everything they cover opaquely; the faces then
//   draw only their rims. A face reaching outside the list's rectangle (which clips its content) is left to
//   draw itself over the whole backdrop.
// Both are found every frame, so the holes follow what moves.
class HoledBackdrop : public eng::Node {
public:
    using HoleFinder = std::function<void(std::vector<eng::Rect>& worldHoles)>;

    // The backdrop fills (0, 0) to `size` in its own space.
    static HoledBackdrop* create(eng::Color4B color, eng::Size size);

    void setHoleFinder(HoleFinder finder) { finder_ = std::move(finder); }
    const HoleFinder& getHoleFinder() const { return finder_; }
    // `panels`: a list of cards, a child of the backdrop's parent drawn after it; the backdrop must stand
    // unmoved in that parent for the faces to be left out.
    void setFaces(eng::Node* panels) { panels_ = panels; }
    // Off, it draws whole and every face all of itself (the drawing as it was, for comparison).
    void setLeavesOut(bool leaves) { leavesOut_ = leaves; }
    // The draws over the holes, with the backdrop, fill the whole screen: while the backdrop, at full
    // opacity, holds all of the frame's target, the frame skips its clear.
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

    // The holes of the last frame, in the frame's coordinates.
    const std::vector<Box>& holes() const { return holes_; }

protected:
    HoledBackdrop() = default;

private:
    // `toWorld` is the node's transform as the visit composes it, parent first, so that the faces'
    // middles land on exactly the points their rims are drawn at.
    void collectFaces(eng::Node* node, const eng::AffineTransform& toWorld, const Box& window);

    eng::Color4B color_;
    eng::Size size_;
    HoleFinder finder_;
    eng::RefPtr<eng::Node> panels_;
    bool leavesOut_ = true;
    bool coversScreen_ = false;
    std::vector<Box> holes_;
    std::vector<eng::Rect> found_; // the finder's, reused
    std::vector<eng::RefPtr<CardFace>> faces_;
    std::vector<CardFace::Body> bodies_;
    std::vector<eng::Vertex> quads_; // reused
};

} // namespace game
