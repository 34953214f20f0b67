#pragma once

#include "game/economy/CoinListener.h"
#include "game/ui/KPQButton.h"

#include <string>

namespace game {

// The balance of the shop, the out-of-hints offer and the gift calendar: the coin icon and the number on
// a pill, as wide as the number needs. While on screen it listens to the coins and shows every change.
// A press does what its callback says (nothing by default).
class CoinCounter : public KPQButton, public CoinListener {
public:
    static constexpr float kHeight = 60.f;

    // `background`: a nine-slice frame with cap insets (30, 10, 36, 40).
    static CoinCounter* create(const std::string& background = "shop/count_bg.png");

    void refresh();
    const std::string& getBalanceText() const;

    void onEnter() override;
    void onExit() override;
    void onCoinChanged() override { refresh(); }

protected:
    CoinCounter() = default;
    bool initCounter(const std::string& background);

private:
    eng::Sprite* coin_ = nullptr;
    eng::Label* balance_ = nullptr;
};

} // namespace game
