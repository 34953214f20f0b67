#pragma once

#include "game/model/IVec2.h"
#include "game/model/ShapeData.h"
#include "game/ui/ThumbGeometry.h"

#include "engine/base/RefPtr.h"
#include "engine/scene/Node.h"

#include <vector>

namespace eng {
class Sprite;
class SpriteBatchNode;
} // namespace eng

namespace game {

class LevelData;

// A level's whole picture fitted and centred in a box, drawn with the cell bricks, a white border along
// the silhouette and a soft shadow under its bottom edges, all in one sprite batch of "res/v2.png".
// Coloured when asked or when the level is finished, greyed otherwise; optionally animated. The picture
// must be attached when the thumbnail is made.
class LevelThumb : public eng::Node {
public:
    static constexpr float kBorderSpriteLength = 40.f;
    static constexpr float kBorderThicknessScale = 0.66f;
    static constexpr float kShadowSpriteHeight = 18.f;

    // None without a level or picture. `borderWidth` is the depth of the shadow under the bottom edges
    // (0 for none).
    static LevelThumb* create(LevelData* level, eng::Size size, float borderWidth, bool alwaysColoured);

    // Steps the frames every `speed` seconds (pictures with at least two frames).
    void startAnimating();
    void stopAnimating();
    int getFrame() const { return frame_; }

    const ThumbGeometry& getGeometry() const { return geometry_; }
    eng::SpriteBatchNode* getBatch() const { return batch_.get(); }
    // One sprite per drawn cell, in cell order.
    const std::vector<eng::Sprite*>& getCellSprites() const { return cellSprites_; }

protected:
    LevelThumb() = default;
    bool init(LevelData* level, eng::Size size, float borderWidth, bool alwaysColoured);

private:
    void drawBlocks();
    void drawOutline(const std::vector<ILine>& lines, float borderWidth);
    void updateAnimationFrame();
    // Gives every cell sprite its colour in `frame` (cells without a valid one there keep theirs).
    void showFrame(int frame);
    const std::string& cellFrameName(int color) const;

    eng::RefPtr<LevelData> level_;
    bool coloured_ = false;
    ThumbGeometry geometry_;
    eng::RefPtr<eng::SpriteBatchNode> batch_;
    std::vector<eng::Sprite*> cellSprites_;    // children of batch_
    std::vector<const BlockData*> cellBlocks_; // the block of each cell sprite
    int frameCount_ = 0;
    int frame_ = 0;
    bool animating_ = false;
};

} // namespace game
