#pragma once

#include "game/library/LevelData.h"

#include "engine/base/RefPtr.h"
#include "engine/nodes/DrawNode.h"

namespace game {

// A level's silhouette as a draw node: pale cells inside a white outline of constant width, with a
// translucent drop shadow under bottom edges. Drawn once when created; it never changes.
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

protected:
    LevelOutline() = default;
    bool init(LevelData* level, kStyle style, eng::Size size);

private:
    void drawLevel();

    eng::RefPtr<LevelData> level_;
    kStyle style_ = kStyleBoard;
};

} // namespace game
