#pragma once

#include "game/library/LevelData.h"

#include "engine/base/RefPtr.h"
#include "engine/nodes/DrawNode.h"

#include <utility>
#include <vector>

namespace game {

// A level's silhouette as a draw node: pale cells inside a white outline of constant width, with a
// translucent drop shadow under bottom edges. On the board the cells are parted by grid lines a whole
// number of screen pixels wide (at least one), so they stay visible and even at every window and zoom
// scale: the drawing is redone when the pixels per point change.
class LevelOutline : public eng::DrawNode {
public:
    enum kStyle {
        kStyleBoard = 0,  // on the play board: scale 1, cells where the board puts them
        kStyleFitted = 1, // fitted and centred in the content size, as thumbnails are
    };

    // None when there is no level. A zero width means no content size.
    static LevelOutline* create(LevelData* level, kStyle style, eng::Size size);
    static eng::Size getOutlineDefaultSize(kStyle) { return {}; }

    float getLineWidth() const { return 6.f; }
    float getShadowHeight() const { return style_ == kStyleBoard ? 26.f : 18.f; }
    eng::Color4F getInnerColor() const { return {1.f, 1.f, 1.f, 1.f}; }
    eng::Color4F getOutterColor() const { return {1.f, 1.f, 1.f, 1.f}; }
    float computeScale() const;
    // The position of the centre of cell (0, 0) in the node.
    eng::Vec2 computeOrigin() const;

    LevelData* getLevel() const { return level_.get(); }
    kStyle getStyle() const { return style_; }
    // The board's grid line width, in points, for a screen showing `pixelsPerPoint` pixels per point.
    static float gridLineWidth(float pixelsPerPoint);

    // On an opaque backdrop of `color`, the board's pale cells are drawn as the opaque colour they give
    // over it (the same pixels, drawn without blending). Without one they stay see-through.
    void setBackdropColor(eng::Color4B color);
    void clearBackdropColor();
    bool hasBackdropColor() const { return hasBackdrop_; }
    // The colour a see-through `color` gives over an opaque `backdrop` ("over" on premultiplied bytes).
    static eng::Color4B composeOver(eng::Color4F color, eng::Color4B backdrop);

    // Cells of the board whose pale square is left out because something opaque lies on each of them (a
    // piece at rest in its place): their grid lines stay, drawn over the cells' edges. `cells` sorted as
    // IVec2's operator< sorts them; the drawing is rebuilt only when the set changes.
    void setCoveredCells(const std::vector<IVec2>& cells);
    const std::vector<IVec2>& getCoveredCells() const { return covered_; }

    void draw(eng::Renderer& renderer, const eng::AffineTransform& nodeToWorld, uint32_t flags) override;

protected:
    LevelOutline() = default;
    bool init(LevelData* level, kStyle style, eng::Size size);

private:
    void drawLevel(float gridWidth);

    eng::RefPtr<LevelData> level_;
    kStyle style_ = kStyleBoard;
    float gridWidth_ = 1.f;
    bool hasBackdrop_ = false;
    eng::Color4B backdrop_;
    std::vector<IVec2> covered_;
    // The outline's bars and shadows for the origin and scale they were worked out for (the covered
    // cells and the grid lines do not change them).
    OutlineRects rects_;
    bool rectsKnown_ = false;
    eng::Vec2 rectsOrigin_;
    float rectsScale_ = 0.f;
    // The board's grid lines for the line width they were worked out for.
    std::vector<std::pair<eng::Vec2, eng::Vec2>> gridLines_; // lower left and upper right corners
    float gridLinesWidth_ = 0.f;
};

} // namespace game
