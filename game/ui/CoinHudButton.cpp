/*
 * Keeps a pressable badge in step with the balance held by CoinManager. Between onEnter and onExit
 * the badge is registered as a listener, and each notification runs refresh, which rewrites the
 * label and fits the badge's width to it. The action of a press is one function shared by the
 * badges, so setting it once serves them all.
 */
#include "game/ui/CoinHudButton.h"

#include "engine/nodes/Label.h"
#include "game/base/Sounds.h"
#include "game/bridge/Nimbo.h"
#include "game/economy/CoinManager.h"

#include <algorithm>
#include <string>

namespace game {

namespace {

const eng::Rect kBackgroundInsets{56.f, 20.f, 62.f, 20.f};
// The left cap holds the coin and the right one the plus; the balance is centred between them.
constexpr float kLeftCap = 56.f;
constexpr float kRightCap = CoinHudButton::kCapsWidth - kLeftCap;
constexpr float kTextSize = 30.f;
constexpr uint32_t kTextColor = 0xFF333333;

} // namespace

CoinHudButton* CoinHudButton::create() {
    auto* button = new CoinHudButton();
    if (!button->initBadge()) {
        button->release();
        return nullptr;
    }
    button->autorelease();
    return button;
}

bool CoinHudButton::initBadge() {
    if (!KPQButton::init(""))
        return false;
    setBackground("hud/coin_bg.png", kBackgroundInsets);
    balance_ = eng::Label::createWithSystemFont("", "bold", kTextSize);
    balance_->setTextColor(eng::Color4B::fromArgb(kTextColor));
    balance_->setAnchorPoint({0.5f, 0.5f});
    addChild(balance_, 1);
    setCallBack([](KPQButton*) {
        Sounds::playEffect(Sounds::kClick);
        nimbo::onEvent("Shop_click");
        // Without an opener a press still clicks and is reported, but nothing opens.
        if (shopOpener())
            shopOpener()();
    });
    refresh();
    return true;
}

void CoinHudButton::refresh() {
    balance_->setString(std::to_string(CoinManager::shared().getCoins()));
    // A label 100 points wide gives 202, and the centre (56 + 202 - 46) / 2 = 106 places it from
    // 56 to 156, exactly between the caps.
    const float width = std::max(kMinWidth, balance_->getContentSize().width + kCapsWidth);
    setContentSize({width, kHeight});
    balance_->setPosition((kLeftCap + width - kRightCap) / 2, kHeight / 2);
}

const std::string& CoinHudButton::getBalanceText() const {
    return balance_->getString();
}

void CoinHudButton::onEnter() {
    KPQButton::onEnter();
    CoinManager::shared().addListener(this);
    // Changes made while the badge was off screen did not reach it, so the balance is read again.
    refresh();
}

void CoinHudButton::onExit() {
    CoinManager::shared().removeListener(this);
    KPQButton::onExit();
}

std::function<void()>& CoinHudButton::shopOpener() {
    static std::function<void()> open;
    return open;
}

void CoinHudButton::setShopOpener(std::function<void()> open) {
    shopOpener() = std::move(open);
}

} // namespace game
