#pragma once

#include "game/economy/CoinListener.h"
#include "game/ui/KPQButton.h"

#include <functional>

namespace eng {
class Label;
}

namespace game {

// The coin badge of the home screen, the play screen, the bus station and the kitchen: the balance on
// "hud/coin_bg.png", whose caps hold the coin and the plus. It is the label's width + 102 points wide,
// at least 164, and 62 high. While on screen it listens to the coins and shows every new balance.
// Pressing it clicks, reports "Shop_click" and opens the shop (installed at start-up, installGameWiring).
class CoinHudButton : public KPQButton, public CoinListener {
public:
    static constexpr float kMinWidth = 164.f;
    static constexpr float kHeight = 62.f;
    static constexpr float kCapsWidth = 102.f;

    static CoinHudButton* create();

    // What a press opens: the shop.
    static void setShopOpener(std::function<void()> open);

    // Shows the balance CoinManager holds now (also done whenever the badge comes on screen).
    void refresh();
    const std::string& getBalanceText() const;

    void onEnter() override;
    void onExit() override;
    void onCoinChanged() override { refresh(); }

protected:
    CoinHudButton() = default;
    static std::function<void()>& shopOpener();
    bool initBadge();

private:
    eng::Label* balance_ = nullptr;
};

} // namespace game
