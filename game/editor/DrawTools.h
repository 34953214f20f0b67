#pragma once

#include "game/editor/EditorTools.h"

#include "engine/base/RefPtr.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Sprite.h"
#include "engine/scene/EventListenerTouchOneByOne.h"

#include <cstdint>

namespace game {

class AnimationTools;
class ColorTools;
class EditorScene;
class KPQButton;
class MoveTools;

// The drawing panel: three tabs (colours, frames, moving), the chosen colour's swatch on the colour tab,
// the frame label "n/m", and below them the colour tools or the frame tools; the move tab opens the
// moving overlay. The export button sits beside the tabs.
class DrawTools : public EditorTools {
public:
    enum kTab { kTabColor = 0, kTabAnimation = 1, kTabMove = 2 };

    static DrawTools* create(EditorScene* editor);

    void onTabClick(int tag);
    void onColorChanged();
    void onFrameChanged(int index);
    void dismiss() override;
    uint8_t getSelectedColor() const;

    KPQButton* getColorButton() const { return tabs_[kTabColor]; }
    KPQButton* getAnimationButton() const { return tabs_[kTabAnimation]; }
    KPQButton* getMoveButton() const { return tabs_[kTabMove]; }
    ColorTools* getColorTools() const { return colorTools_; }
    AnimationTools* getAnimationTools() const { return animationTools_; }
    // Null until the move tab was used.
    MoveTools* getMoveTools() const { return moveTools_; }
    eng::Label* getFrameLabel() const { return frameLabel_.get(); }
    eng::Sprite* getSwatch() const { return swatch_.get(); }

protected:
    // The palette's colour cells (opaque bricks) lie over the panel.
    void addOpaqueRects(std::vector<eng::Rect>& worldRects) const override;
    DrawTools() = default;
    ~DrawTools() override;
    bool init(EditorScene* editor);

private:
    bool onTouchBegan(eng::Touch* touch);

    EditorScene* editor_ = nullptr;
    KPQButton* tabs_[3] = {};
    eng::RefPtr<eng::Sprite> swatch_;
    eng::RefPtr<eng::Label> frameLabel_;
    ColorTools* colorTools_ = nullptr;
    AnimationTools* animationTools_ = nullptr;
    MoveTools* moveTools_ = nullptr;
    eng::RefPtr<eng::EventListenerTouchOneByOne> listener_;
};

} // namespace game
