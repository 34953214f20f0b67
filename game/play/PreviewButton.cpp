/*
 * Switches between asking for a video and opening the answer. init() reads the setting,
 * needWatchAd() combines it with the watched flag, and a press goes either to the ad or straight
 * to revealResult() on the current game. The button is registered with AdManager from onEnter() to
 * onExit(), and a kAdReveal reward puts it in the free state for the rest of its life.
 */
#include "game/play/PreviewButton.h"
#include "game/base/StringTable.h"

#include "game/base/Settings.h"
#include "game/economy/AdManager.h"
#include "game/play/BasicGame.h"

#include "engine/nodes/Sprite.h"

namespace game {
namespace {

constexpr int kFreeText = 302;    // "FREE"
constexpr int kPreviewText = 159; // "PREVIEW"

} // namespace

PreviewButton* PreviewButton::create() {
    auto* button = new PreviewButton();
    if (!button->init()) {
        button->release();
        return nullptr;
    }
    button->autorelease();
    return button;
}

bool PreviewButton::init() {
    if (!KPQButton::init("g/btn_preview.png"))
        return false;
    // Read once here, so a later change of the setting does not alter what an existing button asks
    // for.
    needAd_ = Settings::getBool(Settings::kPreviewWizard, false);
    enableBold();
    setTextMargin(-34.f);
    setCallBack([this](KPQButton*) { onPress(); });
    updateText(needWatchAd());
    return true;
}

void PreviewButton::updateText(bool needAd) {
    // Looking the icon up by tag makes repeated calls harmless: a second call with needAd true
    // finds the icon and adds no other.
    eng::Node* icon = getChildByTag(kTagVideoIcon);
    if (needAd) {
        setText(L_STR(kFreeText), 18.f);
        if (!icon) {
            if (eng::Sprite* video = eng::Sprite::createWithSpriteFrameName("g/ic_ad_preview.png")) {
                video->setPosition(36.f, 54.f);
                addChild(video, 10, kTagVideoIcon);
            }
        }
    } else {
        setText(L_STR(kPreviewText), 14.f);
        if (icon)
            icon->removeFromParent();
    }
    doLayout();
}

void PreviewButton::onRewardReceived(int unit) {
    if (unit != kAdReveal)
        return;
    // Only unlocks the button; nothing here opens the picture, and the next press finds
    // needWatchAd() false.
    unlocked_ = true;
    updateText(false);
}

void PreviewButton::onEnter() {
    KPQButton::onEnter();
    AdManager::getInstance().addListener(this);
}

void PreviewButton::onExit() {
    AdManager::getInstance().removeListener(this);
    KPQButton::onExit();
}

void PreviewButton::onPress() {
    BasicGame* game = BasicGame::getCurrent();
    if (!game)
        return;
    if (needWatchAd())
        AdManager::getInstance().show(kAdReveal); // reports "Stage_dog_preview_watch"
    else
        game->revealResult();
}

} // namespace game
