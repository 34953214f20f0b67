#pragma once

#include "game/model/IVec2.h"

#include "engine/base/RefPtr.h"
#include "engine/scene/Node.h"

namespace eng {
class DrawNode;
class Label;
class Sprite;
} // namespace eng

namespace game {

class BigLevel;

// A whole big puzzle, 690 x 900 points anchored at its centre: completed slices as tinted bricks (each
// cell's sprite tagged x + 65536 y), the others as flat squares in their slice colour, over the picture's
// outline, with the description underneath. While animating, the completed cells step through the
// picture's frames every `speed` seconds.
class BigLevelWidget : public eng::Node {
public:
    static constexpr float kWidth = 690.f;
    static constexpr float kHeight = 900.f;
    static constexpr uint32_t kDescColor = 0xFFA1A1A1;

    // `arriving`: a completed slice left out of the picture until the entering animation brings it in
    // (-1: none).
    static BigLevelWidget* create(BigLevel* level, int arriving = -1);

    // The arriving slice flies from its place on the slice screen's board into the picture over
    // `seconds` / 2 and joins it; its flying copy then fades.
    void startEnterAnimation(float seconds);
    // The outline of the next slice grows from its place in the picture to its place on the slice
    // screen's board over `seconds` / 2, then fades.
    void startExitAnimation(float seconds);
    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return animating_; }
    int getFrame() const { return frame_; }

    // Cell size in the picture is 42 x this.
    float getCellScale() const { return scale_; }
    // The node holding the cell sprites (42 points a cell, scaled), and the silhouettes.
    eng::Node* getPicture() const { return picture_.get(); }
    eng::DrawNode* getSilhouettes() const { return silhouettes_.get(); }
    eng::Sprite* getCellSprite(IVec2 cell) const;
    eng::Label* getDescLabel() const { return desc_.get(); }
    int getArriving() const { return arriving_; }

protected:
    BigLevelWidget() = default;
    bool init(BigLevel* level, int arriving);

private:
    void addSliceCells(int index);
    void drawSilhouettes();
    void nextFrame();

    eng::RefPtr<BigLevel> level_;
    eng::RefPtr<eng::Node> picture_;
    eng::RefPtr<eng::DrawNode> silhouettes_;
    eng::RefPtr<eng::Label> desc_;
    float scale_ = 1.f;
    int arriving_ = -1;
    bool animating_ = false;
    int frame_ = 0;
};

} // namespace game
