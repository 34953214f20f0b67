#pragma once

#include "engine/ui/Widget.h"

#include <functional>

namespace eng {
class Label;
}

namespace game {

class ExpBar;

// The dog's name badge at the top of the pet home (306 x 94): the name, and below it the experience bar
// while the dog is at home or "TRAVELLING" while it is away. A press opens the name dialog; closing it
// refreshes the badge.
class PetInfoView : public eng::Widget {
public:
    static constexpr float kWidth = 306.f;
    static constexpr float kHeight = 94.f;
    static constexpr uint8_t kPressedOpacity = 153;

    static PetInfoView* create();
    void refresh();

    eng::Label* getNameLabel() const { return name_; }
    ExpBar* getExpBar() const { return expBar_; }
    eng::Label* getTravellingLabel() const { return travelling_; }

protected:
    PetInfoView() = default;
    bool init() override;
    void onPressStateChanged(bool highlighted) override;

private:
    eng::Label* name_ = nullptr;
    ExpBar* expBar_ = nullptr;
    eng::Label* travelling_ = nullptr;
};

} // namespace game
