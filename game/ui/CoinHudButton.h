#pragma once

#include "game/ui/KPQButton.h"

namespace eng {
class Label;
}

namespace game {

// The coin badge of the home screen (and later the bus station and kitchen): the balance on
// "hud/coin_bg.png", whose caps hold the coin and the plus. It is the label's width + 102 points wide,
// at least 164, and 62 high. Pressing it clicks and reports "Shop_click"; the shop it opens comes with
// the shop screens.
class CoinHudButton : public KPQButton {
public:
    static constexpr float kMinWidth = 164.f;
    static constexpr float kHeight = 62.f;
    static constexpr float kCapsWidth = 102.f;

    static CoinHudButton* create();

    // Shows the balance CoinManager holds now (also done whenever the badge comes on screen).
    void refresh();
    const std::string& getBalanceText() const;

    void onEnter() override;

protected:
    CoinHudButton() = default;
    bool initBadge();

private:
    eng::Label* balance_ = nullptr;
};

} // namespace game
