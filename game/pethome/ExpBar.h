#pragma once

#include "engine/scene/Node.h"
#include "game/pet/PetListener.h"

namespace eng {
class Scale9Sprite;
}

namespace game {

// The dog's experience bar, 162 x 24: a track filled to PetData::getUpgradeProgress(), with a brick at
// its start. It follows every brick while on screen.
class ExpBar : public eng::Node, public PetExpListener {
public:
    static constexpr float kWidth = 162.f;
    static constexpr float kHeight = 24.f;

    static ExpBar* create();
    void refresh();
    // The fill's width for a progress of 0-100.
    static float fillWidth(int progress);
    eng::Scale9Sprite* getFill() const { return fill_; }

    void onEnter() override;
    void onExit() override;
    void onPetExpChanged() override { refresh(); }

protected:
    ExpBar() = default;
    ~ExpBar() override;
    bool init() override;

private:
    eng::Scale9Sprite* fill_ = nullptr;
};

} // namespace game
