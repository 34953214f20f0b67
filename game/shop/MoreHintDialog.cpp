/*
 * Offers three ways on to a player without hints: watch a video, pay coins, or go to the shop.
 * init() builds a panel with a header bar and three equal offer buttons through addOffer(), each
 * leading to its own handler. The video and a successful purchase close the dialog, while a trip
 * to the shop leaves it open underneath. The showHint callback is kept for the purchase alone; the
 * video's reward is not handled here.
 */
#include "game/shop/MoreHintDialog.h"

#include "engine/nodes/Label.h"
#include "engine/nodes/Sprite.h"
#include "engine/scene/CompositeActions.h"
#include "engine/scene/EaseActions.h"
#include "engine/scene/IntervalActions.h"
#include "game/base/Sounds.h"
#include "game/base/StringTable.h"
#include "game/bridge/Nimbo.h"
#include "game/economy/AdManager.h"
#include "game/economy/CoinManager.h"
#include "game/shop/CoinCounter.h"
#include "game/shop/ShopEntry.h"
#include "game/shop/ShopParts.h"
#include "game/ui/KPQButton.h"
#include "game/ui/Screen.h"

namespace game {

namespace {

constexpr int kTitleText = 166;     // "OUT OF HINTS?"
constexpr int kMoreCoinsText = 175; // "MORE COINS"
constexpr float kHeaderHeight = 104.f;
constexpr float kOfferWidth = 196.f;
constexpr float kOfferHeight = 250.f;
constexpr float kOfferY = 170.f;

} // namespace

MoreHintDialog* MoreHintDialog::create(std::function<void()> showHint) {
    auto* dialog = new MoreHintDialog();
    return eng::autoreleasedIf(dialog, dialog->init(std::move(showHint)));
}

eng::Node* MoreHintDialog::createContent(eng::Size size) {
    return createHeadedPanel(size);
}

bool MoreHintDialog::init(std::function<void()> showHint) {
    if (!DialogBase::init({kWidth, kHeight}))
        return false;
    showHint_ = std::move(showHint);
    eng::Node* content = getContent();
    // The middle of the header bar, which the counter and the close button share.
    const float barY = kHeight - kHeaderHeight / 2;

    counter_ = CoinCounter::create();
    // Anchored at its left end, so a growing balance widens the pill towards the middle and the
    // margin of 34 stays.
    counter_->setAnchorPoint({0.f, 0.5f});
    counter_->setPosition(34.f, barY);
    content->addChild(counter_, 2);

    closeButton_ = KPQButton::create("shop/btn_close.png");
    closeButton_->setPosition(kWidth - 52.f, barY - 2.f);
    closeButton_->setCallBack([this](KPQButton*) {
        Sounds::playEffect(Sounds::kClick);
        dismiss();
    });
    content->addChild(closeButton_, 3);

    addShopLabel(content, L_STR(kTitleText), 44.f, 0xFF1B4F8A, {kWidth / 2, kHeight - kHeaderHeight - 58.f});

    // Three offers leave four equal gaps, and the centres below follow as n gaps plus n - 0.5
    // offer widths. If the panel were 668 wide, the gap would be (668 - 588) / 4 = 20 and the
    // centres 118, 334 and 550.
    const float gap = (kWidth - 3 * kOfferWidth) / 4;
    const eng::Color4B white(255, 255, 255, 255);

    // A free hint for a video: the hint with the "FREE" and "AD" marks, flickering for attention.
    videoButton_ = addOffer(content, gap + kOfferWidth / 2, "btn/green2.png", white);
    addShopSprite(videoButton_, "reward/hint.png", {kOfferWidth / 2, kOfferHeight / 2 + 22.f}, 0.62f);
    // The pulse starts and ends at 1.2, the scale the sprite is created with, so the loop has no
    // jump; change both together. Each cycle takes 0.8 seconds.
    if (eng::Sprite* free = addShopSprite(videoButton_, "feed/free.png", {kOfferWidth / 2, 52.f}, 1.2f, 2))
        free->runAction(eng::RepeatForever::create(eng::Sequence::create(
            eng::EaseSineInOut::create(eng::ScaleTo::create(0.4f, 1.36f)),
            eng::EaseSineInOut::create(eng::ScaleTo::create(0.4f, 1.2f)))));
    addShopSprite(videoButton_, "label_ad.png", {kOfferWidth - 26.f, kOfferHeight - 22.f}, 1.f, 2);
    videoButton_->setCallBack([this](KPQButton*) { onVideo(); });

    // A hint for 50 coins.
    coinsButton_ = addOffer(content, 2 * gap + 1.5f * kOfferWidth, "btn/bg_blue.png", white);
    addShopSprite(coinsButton_, "reward/hint.png", {kOfferWidth / 2, kOfferHeight / 2 + 22.f}, 0.62f);
    addShopSprite(coinsButton_, "ic_coin.png", {kOfferWidth / 2 - 34.f, 54.f}, 0.8f, 2);
    addShopLabel(coinsButton_, std::to_string(CoinManager::kItemPrice), 40.f, 0xFFFFFFFF,
                 {kOfferWidth / 2 + 24.f, 54.f});
    coinsButton_->setCallBack([this](KPQButton*) { onCoins(); });

    // More coins: the shop.
    moreCoinsButton_ = addOffer(content, 3 * gap + 2.5f * kOfferWidth, "btn/yellow128.png", white);
    addShopSprite(moreCoinsButton_, "shop/bag1.png", {kOfferWidth / 2, kOfferHeight / 2 + 26.f}, 0.62f);
    eng::Label* more =
        addShopLabel(moreCoinsButton_, L_STR(kMoreCoinsText), 30.f, 0xFF7A4A00, {kOfferWidth / 2, 52.f});
    // The text has a box of 176 by 70 and shrinks to fit it, so a longer translation does not run
    // over the button's edges.
    more->setDimensions(kOfferWidth - 20.f, 70.f);
    more->setAlignment(eng::TextHAlignment::kCenter, eng::TextVAlignment::kCenter);
    more->setOverflow(eng::Label::Overflow::kShrink);
    moreCoinsButton_->setCallBack([this](KPQButton*) { onMoreCoins(); });
    return true;
}

// Makes an empty offer button of the common size and height; the caller adds the pictures and the
// callback. With its centre at y = 170 and a height of 250, it reaches from 45 to 295.
KPQButton* MoreHintDialog::addOffer(eng::Node* content, float x, const std::string& background,
                                    eng::Color4B textColor) {
    KPQButton* button = KPQButton::create();
    button->setBackground(background, eng::Rect(30, 30, 4, 4));
    button->setTextColor(textColor);
    button->setContentSize({kOfferWidth, kOfferHeight});
    button->setPosition(x, kOfferY);
    content->addChild(button, 1);
    return button;
}

// Closes before the video is asked for, so the dialog is gone whether or not the video is watched
// to its end.
void MoreHintDialog::onVideo() {
    if (isDismissed())
        return;
    Sounds::playEffect(Sounds::kClick);
    dismiss();
    AdManager::getInstance().show(kAdHint);
    nimbo::onEvent("Hint_watch");
}

void MoreHintDialog::onCoins() {
    if (isDismissed())
        return;
    Sounds::playEffect(Sounds::kClick);
    // buyHint() both tests and pays. On success the dialog closes before the hint is shown;
    // otherwise the shop opens over it, and the player can come back and press again.
    if (CoinManager::shared().buyHint()) {
        dismiss();
        // An empty callback is allowed: the hint is then bought without being shown at once.
        if (showHint_)
            showHint_();
    } else {
        openShop();
    }
    // Reached on both branches, so the event counts presses and not purchases.
    nimbo::onEvent("Hint_use_coins");
}

void MoreHintDialog::onMoreCoins() {
    if (isDismissed())
        return;
    Sounds::playEffect(Sounds::kClick);
    // The dialog needs no refresh after the shop, since its counter follows the coins itself.
    openShop();
    nimbo::onEvent("Hint_more_coins");
}

} // namespace game
