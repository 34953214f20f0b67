#pragma once

#include "game/economy/CoinListener.h"
#include "game/economy/HintListener.h"
#include "game/ui/KPQButton.h"

namespace game {

// The puzzle screen's hint button. It shows what the next hint costs: one of the player's hints ("x3"),
// else 50 coins, else a video ("FREE"), and refreshes whenever the hint count or the coin balance
// changes. A press pays in that order and shows the hint on the current puzzle; a video's hint comes
// with its reward.
class HintButton : public KPQButton, public HintListener, public CoinListener {
public:
    enum kCostType { kCostHint = 0, kCostCoins = 1, kCostVideo = 2 };
    static constexpr int kHintPrice = 50;
    static constexpr int kTagCoinIcon = 10;
    static constexpr int kTagVideoIcon = 20;

    static HintButton* create();

    static kCostType getCostType();
    // Refreshes the text and the icons for the current cost.
    void updateContent();

    void onHintChanged() override { updateContent(); }
    void onCoinChanged() override { updateContent(); }
    // What a press does (also the keyboard's hint or preview key).
    void onPress();
    void onEnter() override;
    void onExit() override;

protected:
    HintButton() = default;
    bool init();

private:
};

} // namespace game
