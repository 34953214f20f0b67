#pragma once

#include "game/ui/DialogBase.h"

#include <functional>

namespace game {

class CoinCounter;
class KPQButton;

// The offer when the player is out of hints: a coloured top bar with the balance and a close button, the
// title, and three buttons side by side: a free hint for a video (flickering), a hint for 50 coins, and
// more coins (the shop). A hint bought with coins closes the dialog and is given through `showHint`; with
// too few coins the shop opens instead. The dialog acts on one press only: once it is closing, further
// presses do nothing, so a double tap never buys twice.
class MoreHintDialog : public DialogBase {
public:
    static constexpr float kWidth = 690.f;
    static constexpr float kHeight = 560.f;

    static MoreHintDialog* create(std::function<void()> showHint);

    CoinCounter* getCounter() const { return counter_; }
    KPQButton* getVideoButton() const { return videoButton_; }
    KPQButton* getCoinsButton() const { return coinsButton_; }
    KPQButton* getMoreCoinsButton() const { return moreCoinsButton_; }
    KPQButton* getCloseButton() const { return closeButton_; }

protected:
    MoreHintDialog() = default;
    bool init(std::function<void()> showHint);
    eng::Node* createContent(eng::Size size) override;

private:
    KPQButton* addOffer(eng::Node* content, float x, const std::string& background, eng::Color4B textColor);
    void onVideo();
    void onCoins();
    void onMoreCoins();

    std::function<void()> showHint_;
    CoinCounter* counter_ = nullptr;
    KPQButton* videoButton_ = nullptr;
    KPQButton* coinsButton_ = nullptr;
    KPQButton* moreCoinsButton_ = nullptr;
    KPQButton* closeButton_ = nullptr;
};

} // namespace game
