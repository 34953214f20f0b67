#pragma once

#include "game/ui/DialogBase.h"

#include "engine/base/RefPtr.h"

namespace game {

class DailyPack;
class KPQButton;

// The month's reward: 5 hints, 5 food, 5 water and 5 fast passes. For a month not yet all done it
// explains what earns them ("OK" closes); for one all done it congratulates and "COLLECT GIFTS" gives them
// once: the month is marked as rewarded (and saved) before anything is given, so a second press, a
// second dialog or a clock set back gives nothing more.
class DailyRewardDialog : public DialogBase {
public:
    static constexpr float kWidth = 694.f;
    static constexpr float kHeight = 860.f;
    static constexpr int kRewardCount = 5;
    static constexpr float kStepSeconds = 1.5f;

    static DailyRewardDialog* create(DailyPack* pack);
    // Creates and shows it over the running scene.
    static DailyRewardDialog* show(DailyPack* pack);

    // The congratulation (the month is all done) rather than the explanation.
    bool isCongratulation() const { return congratulation_; }
    KPQButton* getButton() const { return button_; }
    // Gives the reward of a month all done unless it was collected already; the dialog closes after the
    // four gifts. False when nothing was given.
    bool collectRewards();

protected:
    DailyRewardDialog() = default;
    bool initWithPack(DailyPack* pack);
    eng::Node* createContent(eng::Size size) override;

private:
    eng::RefPtr<DailyPack> pack_;
    bool congratulation_ = false;
    bool collecting_ = false;
    KPQButton* button_ = nullptr;
};

} // namespace game
