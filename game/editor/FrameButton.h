#pragma once

#include "engine/base/RefPtr.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Scale9Sprite.h"
#include "engine/ui/Widget.h"

namespace game {

// One frame of the frame list: a card with the frame's number (tag + 1), or "+" for the add card (tag
// -1). The first frame's card is wider. Selected, the card turns blue; pressed, the button dims.
class FrameButton : public eng::Widget {
public:
    static constexpr int kAddTag = -1;

    static FrameButton* create(int tag);
    void setSelected(bool selected);
    bool isSelected() const { return selected_; }

protected:
    FrameButton() = default;
    void onPressStateChanged(bool highlighted) override;

private:
    void showImage();

    bool selected_ = false;
    eng::RefPtr<eng::Scale9Sprite> image_;
    eng::RefPtr<eng::Label> label_;
};

} // namespace game
