#pragma once

#include "game/model/IVec2.h"

#include "engine/base/RefPtr.h"
#include "engine/scene/Node.h"

#include <vector>

namespace eng {
class Sprite;
}

namespace game {

class BigSlice;

// One big-puzzle slice scaled to fit a box (anchored at its centre): its cells as tinted bricks inside
// the slice's white outline with its drop shadow, stepping through the picture's frames every `speed`
// seconds while animating. The answer dialog of a slice shows it.
class BigSliceThumb : public eng::Node {
public:
    static BigSliceThumb* create(const BigSlice* slice, eng::Size size);

    void startAnimating();
    void stopAnimating();
    int getFrame() const { return frame_; }
    float getCellScale() const { return scale_; }
    const std::vector<eng::Sprite*>& getCellSprites() const { return sprites_; }

protected:
    BigSliceThumb() = default;
    bool init(const BigSlice* slice, eng::Size size);

private:
    void showFrame(int frame);

    const BigSlice* slice_ = nullptr;
    std::vector<eng::Sprite*> sprites_;
    std::vector<IVec2> cells_;
    float scale_ = 1.f;
    int frame_ = 0;
};

} // namespace game
