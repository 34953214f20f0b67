/*
 * Lays out a strip along the top of the screen and fills it on demand with buttons and a title.
 * Each setter can be called again: the button setters replace the old button, while setTitle keeps
 * its label and changes the text. Presses of either button go through clicking, which adds the
 * sound to the caller's callback.
 */
#include "game/ui/NavigationBar.h"

#include "engine/nodes/Label.h"
#include "engine/nodes/Scale9Sprite.h"
#include "game/base/Sounds.h"
#include "game/ui/Fonts.h"
#include "game/ui/KPQButton.h"
#include "game/ui/Screen.h"

namespace game {

namespace {

constexpr float kFontSize = 40.f;
constexpr float kBackLeft = 10.f;
constexpr float kBackMargin = -8.f;
constexpr float kRightInset = 44.f;

// Plays the click, then runs the callback.
KPQButton::Callback clicking(NavigationBar::Callback callback) {
    // The callback is moved into the button's handler, so the caller need not keep it. An empty
    // one is allowed: the press then only clicks.
    return [callback = std::move(callback)](KPQButton*) {
        Sounds::playEffect(Sounds::kClick);
        if (callback)
            callback();
    };
}

} // namespace

float NavigationBar::defaultHeight() {
    return hasTopNotch() ? kNotchHeight : kHeight;
}

NavigationBar* NavigationBar::create(float height, bool transparent) {
    auto* bar = new NavigationBar();
    if (!bar->init(height, transparent)) {
        bar->release();
        return nullptr;
    }
    bar->autorelease();
    return bar;
}

bool NavigationBar::init(float height, bool transparent) {
    if (!Node::init())
        return false;
    // Catches the default argument 0 as well as negative heights.
    if (height < 10.f)
        height = defaultHeight();
    eng::Size screen = getScreenSize();
    setContentSize({screen.width, height});
    // On a screen 1280 high, a bar of 100 stands at y 1180, its top edge meeting the screen's.
    setPosition(0.f, screen.height - height);
    if (!transparent)
        if (eng::Scale9Sprite* background =
                eng::Scale9Sprite::createWithSpriteFrameName("nav/bg.png", eng::Rect(2, 4, 4, 4))) {
            background->setAnchorPoint({0.f, 0.f});
            background->setContentSize(getContentSize());
            addChild(background, -1);
        }
    return true;
}

void NavigationBar::setBackButton(const std::string& title, Callback callback) {
    // The old button must leave the bar before the pointer is overwritten, or both would stay on
    // screen.
    if (backButton_)
        backButton_->removeFromParent();
    backButton_ = KPQButton::create("nav/back.png");
    backButton_->setTextAlign(KPQButton::kHorizontal);
    backButton_->setTextMargin(kBackMargin);
    backButton_->enableBold();
    backButton_->setText(title, kFontSize, kTextColor);
    // Placed only after the text and font are set, because the width counts the title: a button
    // 200 wide is centred at x 110, which puts its left edge at 10.
    backButton_->setPosition(kBackLeft + backButton_->getContentSize().width * 0.5f, kRowY);
    backButton_->setCallBack(clicking(std::move(callback)));
    addChild(backButton_, 1);
}

void NavigationBar::setTitle(const std::string& text) {
    // The label is made on the first call, so a bar without a title has none and getTitleLabel
    // gives null.
    if (!title_) {
        title_ = eng::Label::createWithTTF(text, defaultBoldFontName(), kFontSize);
        title_->setAnchorPoint({0.5f, 0.5f});
        title_->setTextColor(kTextColor);
        title_->setPosition(getContentSize().width * 0.5f, kRowY);
        addChild(title_);
    }
    title_->setString(text);
}

void NavigationBar::setRightButton(const std::string& icon, Callback callback) {
    if (rightButton_)
        rightButton_->removeFromParent();
    rightButton_ = KPQButton::create(icon);
    rightButton_->setPosition(getContentSize().width - kRightInset, kRowY);
    rightButton_->setCallBack(clicking(std::move(callback)));
    addChild(rightButton_, 1);
}

} // namespace game
