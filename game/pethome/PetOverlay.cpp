/*
 * Gives full-screen overlays their common frame and their way out. A subclass calls initOverlay()
 * first and stops if it fails, then adds a back button if it wants one, and calls fadeAway() to
 * leave.
 */
#include "game/pethome/PetOverlay.h"

#include "engine/nodes/Sprite.h"
#include "engine/scene/CompositeActions.h"
#include "engine/scene/InstantActions.h"
#include "engine/scene/IntervalActions.h"
#include "game/base/Sounds.h"
#include "game/ui/Align.h"
#include "game/ui/CoinHudButton.h"
#include "game/ui/KPQButton.h"
#include "game/ui/Screen.h"

#include <algorithm>

namespace game {

bool PetOverlay::initOverlay(const std::string& background) {
    if (!Widget::init())
        return false;
    const eng::Size screen = getScreenSize();
    setContentSize(screen);
    setAnchorPoint({0.f, 0.f});
    setPosition(0.f, 0.f);
    setTouchEnabled(true);
    setSwallowTouches(true);
    setCascadeOpacityEnabled(true);
    if (auto* bg = eng::Sprite::create(background)) {
        backgroundSize_ = bg->getContentSize();
        // The larger ratio covers the screen without gaps: a 700 x 1400 picture on a 700 x 1750
        // screen gets max(1, 1.25) = 1.25 and is 875 wide, so 87.5 points hang over on each side.
        // Without the picture the scale stays 1 and the size empty.
        backgroundScale_ =
            std::max(screen.width / backgroundSize_.width, screen.height / backgroundSize_.height);
        bg->setScale(backgroundScale_);
        bg->setPosition(getCenter());
        addChild(bg);
    }
    if (CoinHudButton* coins = CoinHudButton::create()) {
        addChild(coins, kZControls);
        Align(coins).rightMargin(14).topMargin(24);
    }
    return true;
}

KPQButton* PetOverlay::addBackButton(std::function<void()> onBack) {
    KPQButton* button = KPQButton::create("topic/btn_back.png");
    button->setCallBack([onBack = std::move(onBack)](KPQButton*) {
        Sounds::playEffect(Sounds::kClick);
        if (onBack)
            onBack();
    });
    addChild(button, kZControls);
    Align(button).leftMargin(16).topMargin(20);
    return button;
}

void PetOverlay::fadeAway() {
    setTouchEnabled(false);
    // The overlay removes itself once the fade ends, so a plain pointer to it must not be used
    // after that.
    runAction(eng::Sequence::create(eng::FadeOut::create(kFadeSeconds), eng::RemoveSelf::create()));
}

bool PetOverlay::onTouchBegan(eng::Touch* touch) {
    Widget::onTouchBegan(touch);
    return true; // nothing reaches the scene below
}

} // namespace game
