#pragma once

#include "engine/ui/Widget.h"
#include "game/pet/PetListener.h"

#include <functional>

namespace eng {
class Label;
class Scale9Sprite;
} // namespace eng

namespace game {

// The pet badge (205 x 68) on the play screens and in the kitchen. At home it shows the level bar and
// "LV%d: %d%%"; while the dog is away, the time left on the trip over the trip's progress, refreshed every
// second (timer "timer"). It follows every brick and every change of the dog's state while on screen.
//
// A press: a dog that is back opens the return dialog; a dog at home opens the kitchen over the running
// scene (not from inside the kitchen), pausing the running puzzle until the kitchen closes; a dog away
// opens the bus station.
class PetHud : public eng::Widget, public PetListener, public PetExpListener {
public:
    static constexpr float kWidth = 205.f;
    static constexpr float kHeight = 68.f;
    // The bar's track; its fill is 34 points under the brick at 0 % and the whole track at 100 %.
    static constexpr float kBarX = 28.f;
    static constexpr float kBarWidth = 170.f;
    static constexpr float kBarHeight = 22.f;

    // The return dialog may open now (PetHomeHooks::canShowPetBack; true without it).
    static bool canShowPetBack();

    static PetHud* create();

    // The fill's width for a progress of 0-100: progress x 1.36 + 34.
    static float fillWidth(int progress);

    // One brick of experience, then the level text.
    void addExp();
    // Two minutes off the trip (a brick collected while the dog is away), then the timer.
    void boostTime();
    // Rebuilds the badge in the form of the dog's state.
    void refresh();
    // The dog left: the travelling form, shown.
    void onLeave();
    // The badge sits in the kitchen.
    bool isInKitchen() const;

    bool isTravelling() const { return travelling_; }
    eng::Label* getText() const { return text_; }
    eng::Scale9Sprite* getFill() const { return fill_; }

    void onEnter() override;
    void onExit() override;
    void onPetStateChanged() override { refresh(); }
    void onPetExpChanged() override { refresh(); }

protected:
    PetHud() = default;
    ~PetHud() override;
    bool init() override;
    void onPressStateChanged(bool highlighted) override;

private:
    void onClick();
    void tick();
    void setProgress(int progress);

    eng::Label* text_ = nullptr;
    eng::Scale9Sprite* fill_ = nullptr;
    bool travelling_ = false;
};

} // namespace game
