/*
 * Keeps a button's label in step with what the next hint would cost, and pays for that hint when
 * pressed. getCostType reads the hint store and the coin balance, and updateContent turns the
 * answer into text and icons. While the button is in a scene it listens to both stores, whose
 * callbacks run updateContent again. onPress does not use the displayed cost: it tries the
 * payments afresh.
 */
#include "game/play/HintButton.h"
#include "game/base/StringTable.h"

#include "game/bridge/Nimbo.h"
#include "game/economy/AdManager.h"
#include "game/economy/CoinManager.h"
#include "game/economy/HintStore.h"
#include "game/play/BasicGame.h"

#include "engine/nodes/Sprite.h"

namespace game {
namespace {

constexpr int kFreeText = 302; // "FREE"

} // namespace

HintButton* HintButton::create() {
    auto* button = new HintButton();
    if (!button->init()) {
        button->release();
        return nullptr;
    }
    button->autorelease();
    return button;
}

bool HintButton::init() {
    if (!KPQButton::init("g/btn_hint.png"))
        return false;
    enableBold();
    setCallBack([this](KPQButton*) { onPress(); });
    updateContent();
    return true;
}

HintButton::kCostType HintButton::getCostType() {
    if (HintStore::getInstance().getHints() > 0)
        return kCostHint;
    // With no hints left, exactly 50 coins still gives kCostCoins, while 49 gives kCostVideo.
    if (CoinManager::shared().getCoins() >= kHintPrice)
        return kCostCoins;
    return kCostVideo;
}

void HintButton::updateContent() {
    const kCostType cost = getCostType();
    // The small icon that tells coins from a video; placed in the button's own space.
    auto showIcon = [this](int tag, const char* frame, eng::Vec2 at, bool shown) {
        eng::Node* icon = getChildByTag(tag);
        if (!shown) {
            if (icon)
                icon->removeFromParent();
            return;
        }
        // An icon already present is kept, so repeated refreshes don't stack copies under one tag.
        if (icon)
            return;
        if (eng::Sprite* sprite = eng::Sprite::createWithSpriteFrameName(frame)) {
            sprite->setPosition(at);
            addChild(sprite, 10, tag);
        }
    };
    showIcon(kTagCoinIcon, "g/ic_hint_coin.png", {30.f, 26.f}, cost == kCostCoins);
    showIcon(kTagVideoIcon, "g/ic_ad_hint.png", {36.f, 54.f}, cost == kCostVideo);
    switch (cost) {
    case kCostHint:
        setText("x" + std::to_string(HintStore::getInstance().getHints()), 26.f);
        setTextMargin(-38.f);
        break;
    case kCostCoins:
        setText(std::to_string(kHintPrice), 24.f);
        setTextMargin(-38.f);
        break;
    case kCostVideo:
        setText(L_STR(kFreeText), 18.f);
        setTextMargin(-34.f);
        break;
    }
    doLayout();
}

void HintButton::onEnter() {
    KPQButton::onEnter();
    HintStore::getInstance().addListener(this);
    CoinManager::shared().addListener(this);
    // The balances may have changed while the button was not listening, so the label is brought up
    // to date here.
    updateContent();
}

void HintButton::onExit() {
    HintStore::getInstance().removeListener(this);
    CoinManager::shared().removeListener(this);
    KPQButton::onExit();
}

void HintButton::onPress() {
    BasicGame* game = BasicGame::getCurrent();
    // A solved puzzle needs no hint: nothing is spent on it.
    if (!game || game->isGameOver() || !game->canShowHint())
        return;
    // Short-circuit order matters: coins are tried only when useHint returns false, and the video
    // only when both fail.
    if (HintStore::getInstance().useHint() || CoinManager::shared().useCoins(kHintPrice))
        game->showHint();
    else
        AdManager::getInstance().show(kAdHint);
    nimbo::onEvent("Stage_hint_click");
}

} // namespace game
