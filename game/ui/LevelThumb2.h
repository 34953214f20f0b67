#pragma once

#include "game/model/IVec2.h"
#include "game/ui/ThumbGeometry.h"

#include "engine/base/RefPtr.h"
#include "engine/scene/Node.h"

#include <vector>

namespace eng {
class DrawNode;
class SpriteBatchNode;
} // namespace eng

namespace game {

class LevelData;

// A recyclable level thumbnail for scrolling lists: the picture's silhouette and cell bricks fitted into
// a box, animated when the picture has frames. Rebinding it to another level loads that level's picture
// when needed and redraws, reusing the cell sprites. While that picture loads the thumbnail is blank, and a
// load that finishes after the thumbnail was rebound (or dropped) draws nothing.
class LevelThumb2 : public eng::Node {
public:
    static constexpr size_t kInitialCapacity = 29;

    static LevelThumb2* create(eng::Size size);

    // Shows `level`; nothing when it is already the level shown.
    void setData(LevelData* level);
    LevelData* getData() const { return level_.get(); }

    eng::DrawNode* getOutline() const { return outline_.get(); }
    eng::SpriteBatchNode* getBatch() const { return batch_.get(); }
    int getFrame() const { return frame_; }

protected:
    LevelThumb2() = default;
    bool init(eng::Size size);

private:
    void drawThumb();
    // Hides the cell sprites and the outline (kept for the next drawing).
    void clearDrawing();
    // One visible sprite per cell of frame 0, reusing the batch's children in order.
    void placeCells();
    // Gives each drawn cell its colour in `frame`.
    void recolour(int frame);

    eng::RefPtr<LevelData> level_;
    eng::RefPtr<eng::DrawNode> outline_;
    eng::RefPtr<eng::SpriteBatchNode> batch_;
    ThumbGeometry geometry_;
    std::vector<IVec2> cells_; // the cell of each visible sprite, in batch order
    int frameCount_ = 0;
    int frame_ = 0;
};

} // namespace game
