#pragma once

#include "game/economy/AdListener.h"
#include "game/pet/PetListener.h"
#include "game/pethome/PetOverlay.h"

#include <string>
#include <vector>

namespace eng {
class Label;
class Sprite;
} // namespace eng

namespace game {

class KPQButton;
class Pet;
class PetOutFlag;

// The bus stop, an overlay over the running scene. A dog whose bricks are complete says goodbye in four
// messages, each waiting for "next", then the bus takes it away and the trip begins; on a trip the stop
// shows the count-down flag and the boost button, which takes half an hour off the trip for a fast pass,
// else 50 coins, else a rewarded video ('BoostPetBack'). A boost that brings the dog back opens the return
// dialog 1.5 seconds later. The stop closes when the gift waits at home. It swallows every touch.
//
// Each press pays once: presses during a boost's animation, while its video is asked for, or once the dog
// is back are ignored.
class BusStation : public PetOverlay, public PetListener, public AdListener {
public:
    static constexpr int kZOrder = 200;
    static constexpr int kPrice = 50;
    static constexpr float kBoostAnimationSeconds = 2.4f;
    static constexpr float kBackDialogDelay = 1.5f;

    // A dog that needs a trip gets a new station over the running scene; any other leaves at once and the
    // return dialog opens.
    static BusStation* show();
    static BusStation* create();
    // The station on screen, if any (the one created last).
    static BusStation* getShowing();

    void dismiss();
    // The next goodbye message, or the bus after the last.
    void next();
    void boostSpeed();

    bool isDismissed() const { return dismissed_; }
    bool isBoosting() const { return boosting_; }
    int getMessageIndex() const { return message_; }
    int getPendingVideo() const { return pendingVideo_; }
    Pet* getPet() const { return pet_; }
    PetOutFlag* getOutFlag() const { return flag_; }
    KPQButton* getNextButton() const { return nextButton_; }
    KPQButton* getBoostButton() const { return boostButton_; }
    KPQButton* getBackButton() const { return backButton_; }
    eng::Label* getCostLabel() const { return costLabel_; }

    void onPetStateChanged() override;
    void onRewardReceived(int unit) override;
    void onRewardMissed(int unit, bool failed) override;

    void onEnter() override;
    void onExit() override;

protected:
    BusStation() = default;
    ~BusStation() override;
    bool init() override;

private:
    void createLeaving();
    void showBus();
    void createOutFlag();
    void createBoostBtn();
    void addBackButton();
    void updateCost();
    void showBoostAnimation();

    Pet* pet_ = nullptr;
    PetOutFlag* flag_ = nullptr;
    KPQButton* nextButton_ = nullptr;
    KPQButton* boostButton_ = nullptr;
    KPQButton* backButton_ = nullptr;
    eng::Sprite* costIcon_ = nullptr;
    eng::Label* costLabel_ = nullptr;
    int message_ = 0;
    int pendingVideo_ = -1;
    bool boosting_ = false;
    bool dismissed_ = false;
    bool backShown_ = false;
};

} // namespace game
