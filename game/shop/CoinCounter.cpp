/*
 * Shows the coin balance on a button whose width follows the number. refresh() does the whole job,
 * reading CoinManager, setting the text and laying out the pill; it runs at creation, on entering
 * the screen and on each coin change reported in between.
 */
#include "game/shop/CoinCounter.h"

#include "engine/nodes/Label.h"
#include "engine/nodes/Sprite.h"
#include "game/economy/CoinManager.h"
#include "game/ui/Fonts.h"

#include <algorithm>

namespace game {

namespace {

constexpr float kCoinSide = 56.f;
constexpr float kMinWidth = 150.f;
constexpr float kPadding = 24.f;
constexpr float kFontSize = 34.f;

} // namespace

CoinCounter* CoinCounter::create(const std::string& background) {
    auto* counter = new CoinCounter();
    // The new object holds one reference of its own: a failed init gives it back at once, a
    // successful one hands it to the autorelease pool.
    if (!counter->initCounter(background)) {
        counter->release();
        return nullptr;
    }
    counter->autorelease();
    return counter;
}

bool CoinCounter::initCounter(const std::string& background) {
    if (!KPQButton::init(""))
        return false;
    setBackground(background, eng::Rect(30, 10, 36, 40));
    coin_ = eng::Sprite::createWithSpriteFrameName("ic_coin.png");
    if (coin_)
        addChild(coin_, 1);
    balance_ = eng::Label::createWithTTF("", defaultBoldFontName(), kFontSize);
    balance_->setTextColor(eng::Color4B(255, 255, 255, 255));
    balance_->setAnchorPoint({0.5f, 0.5f});
    addChild(balance_, 1);
    // Gives the counter its size before it is first shown, so its owner can place it right after
    // create().
    refresh();
    return true;
}

// The text is set first because its measured width decides the rest. A number 60 wide gives 56 +
// 60 + 48 = 164, with its centre at 56 + 54 - 6 = 104; one 30 wide would give 134 and is raised to
// the minimum of 150.
void CoinCounter::refresh() {
    balance_->setString(std::to_string(CoinManager::shared().getCoins()));
    const float text = balance_->getContentSize().width;
    // The coin overhangs the pill's left end a little; the number is centred in the rest.
    const float width = std::max(kMinWidth, kCoinSide + text + 2 * kPadding);
    setContentSize({width, kHeight});
    if (coin_)
        coin_->setPosition(kCoinSide / 2 - 6.f, kHeight / 2);
    balance_->setPosition(kCoinSide + (width - kCoinSide) / 2 - 6.f, kHeight / 2);
}

const std::string& CoinCounter::getBalanceText() const {
    return balance_->getString();
}

void CoinCounter::onEnter() {
    KPQButton::onEnter();
    CoinManager::shared().addListener(this);
    // Changes made while it was off screen were not reported to it, so the balance is read again.
    refresh();
}

void CoinCounter::onExit() {
    CoinManager::shared().removeListener(this);
    KPQButton::onExit();
}

} // namespace game
