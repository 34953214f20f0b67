#pragma once

#include "engine/base/RefPtr.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/SpriteFrame.h"
#include "engine/scene/Node.h"

#include <string>

namespace eng {

// A nine-slice sprite: the frame is cut by its cap insets into corners (drawn unscaled), edges (stretched
// along one axis) and a centre (stretched both ways), so it can take any preferred size without blurring
// its corners. Cap insets are the centre rectangle in the frame's pixels (origin top left), as texture
// packers give them; an empty rectangle takes the middle third. A size smaller than the corners shrinks
// the corners proportionally.
class Scale9Sprite : public Node {
public:
    // Where a nine-slice cuts its frame and where it puts the pieces: the frame's column and row lines in
    // its pixels (x from the left, y from the top) and the node's in points (x from the left, y from the
    // top). Slice (col, row) is frame [sx[col], sx[col + 1]] x [sy[row], sy[row + 1]] drawn over node
    // [dx[col], dx[col + 1]] x [dyFromTop[row], dyFromTop[row + 1]]; an empty one is not drawn.
    struct Grid {
        float sx[4], sy[4], dx[4], dyFromTop[4];
    };
    // The grid of a frame `source` pixels large cut by `capInsets` (an empty rectangle takes the middle
    // third) at `size`; false when either size is empty.
    static bool layOut(Size source, const Rect& capInsets, Size size, Grid& grid);
    // Where frame position `p` (pixels along one axis, 0 to `from[3]`) lands along the same axis of the node:
    // linearly within the slice holding it.
    static float place(float p, const float from[4], const float to[4]);

    static Scale9Sprite* create(const std::string& filename, const Rect& capInsets = {});
    static Scale9Sprite* createWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets = {});
    // Null (with one warning) when the frame is missing.
    static Scale9Sprite* createWithSpriteFrameName(const std::string& name, const Rect& capInsets = {});

    void setSpriteFrame(SpriteFrame* frame);
    SpriteFrame* getSpriteFrame() const { return frame_.get(); }
    void setCapInsets(const Rect& insets) { capInsets_ = insets; }
    const Rect& getCapInsets() const { return capInsets_; }
    // The preferred size is the content size.
    void setPreferredSize(Size size) { setContentSize(size); }
    Size getPreferredSize() const { return getContentSize(); }
    Size getOriginalSize() const { return frame_ ? frame_->rect().size : Size(); }
    void setFlippedX(bool flipped) { flippedX_ = flipped; }
    void setFlippedY(bool flipped) { flippedY_ = flipped; }
    bool isFlippedX() const { return flippedX_; }
    bool isFlippedY() const { return flippedY_; }
    void setBlendFunc(BlendFunc blend) { blend_ = blend; }

    void draw(Renderer& renderer, const AffineTransform& nodeToWorld, uint32_t flags) override;

protected:
    Scale9Sprite() = default;
    bool initWithFrame(SpriteFrame* frame, const Rect& capInsets);

private:
    RefPtr<SpriteFrame> frame_;
    Rect capInsets_;
    bool flippedX_ = false;
    bool flippedY_ = false;
    BlendFunc blend_ = BlendFunc::alphaPremultiplied();
};

} // namespace eng
