#pragma once

#include "game/economy/AdListener.h"
#include "game/ui/DialogBase.h"

namespace game {

class CoinCounter;
class KPQButton;

// The coin shop, 672 x 970: the title "SHOP", a close button, the balance, and one card, "Pinch of
// Coins", whose button plays the coins video (50 coins when watched to the end; the reward animation
// plays and the balance follows). A press while that video is still being asked for does nothing, and a
// touch outside the panel closes it only once it has popped in, so the second tap of a double tap on the
// badge does not close the shop it just opened.
class ShopDialog : public DialogBase, public AdListener {
public:
    static constexpr float kWidth = 672.f;
    static constexpr float kHeight = 970.f;

    static ShopDialog* create();

    CoinCounter* getCounter() const { return counter_; }
    KPQButton* getFreeButton() const { return freeButton_; }
    KPQButton* getCloseButton() const { return closeButton_; }

    void onEnter() override;
    void onExit() override;
    void onRewardReceived(int unit) override;

protected:
    ShopDialog() = default;
    bool init();
    eng::Node* createContent(eng::Size size) override;
    void onCancel() override;

private:
    void buildCard(eng::Node* content);
    void onFreeCoins();

    CoinCounter* counter_ = nullptr;
    KPQButton* freeButton_ = nullptr;
    KPQButton* closeButton_ = nullptr;
    eng::Node* bag_ = nullptr;
    int64_t enteredAt_ = 0; // monotonic nanoseconds
};

} // namespace game
