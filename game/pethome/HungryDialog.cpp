/*
 * Builds the crying dog's dialog and leads from it to the kitchen. show() creates it, pops it up
 * and reports the event; init() reads the feed type from PetData first, because the texts depend
 * on it, then lays out the title, the dog and the buttons on the panel from createContent(). The
 * dialog is set not cancelable, so its own buttons are the ways out: the close button dismisses at
 * once, while YES goes through openKitchen(), which opens FeedScene and dismisses half a second
 * later.
 */
#include "game/pethome/HungryDialog.h"

#include "engine/nodes/Animate.h"
#include "engine/nodes/Animation.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Sprite.h"
#include "engine/scene/CompositeActions.h"
#include "game/base/Sounds.h"
#include "game/base/StringTable.h"
#include "game/bridge/Nimbo.h"
#include "game/pet/PetData.h"
#include "game/pethome/FeedScene.h"
#include "game/pethome/PetHomeEntry.h"
#include "game/ui/Fonts.h"
#include "game/ui/KPQButton.h"
#include "game/ui/Screen.h"

#include <string>
#include <vector>

namespace game {

namespace {

constexpr int kTitleText = 613;
constexpr int kHungryText = 20;
constexpr int kAskFoodText = 21;
constexpr int kThirstyText = 22;
constexpr int kAskWaterText = 23;
constexpr int kYesText = 24;
constexpr float kHeaderHeight = 104.f;
constexpr float kDogScale = 6.f;
constexpr uint32_t kTextColor = 0xFF333333;
constexpr uint32_t kSecondaryColor = 0xFF8B9FBE;

} // namespace

HungryDialog* HungryDialog::create() {
    auto* dialog = new HungryDialog();
    return eng::autoreleasedIf(dialog, dialog->init());
}

void showHungryDialog() {
    HungryDialog::show();
}

HungryDialog* HungryDialog::show() {
    HungryDialog* dialog = create();
    if (!dialog)
        return nullptr;
    dialog->doShow(kPop);
    nimbo::onEvent("ask_feed_show");
    return dialog;
}

eng::Node* HungryDialog::createContent(eng::Size size) {
    eng::Node* panel = createHeadedPanel(size);
    // The texts, the dog and the buttons are children of this panel, so they follow its opacity
    // when it fades.
    panel->setCascadeOpacityEnabled(true);
    return panel;
}

bool HungryDialog::init() {
    if (!DialogBase::init({kWidth, kHeight}))
        return false;
    setCancelable(false);
    // Anything other than 2 counts as food, so type_ is 1 or 2 and a single test picks the texts
    // below.
    type_ = PetData::load()->getDefaultFeedType() == 2 ? 2 : 1;
    eng::Node* panel = getContent();

    auto* title = eng::Label::createWithTTF(L_STR(kTitleText), defaultBoldFontName(), 44.f);
    title->setTextColor(eng::Color4B::fromArgb(0xFFFFFFFF));
    title->setPosition(kWidth / 2, kHeight - kHeaderHeight / 2);
    panel->addChild(title, 2);

    close_ = KPQButton::create("dialog/close.png");
    close_->setPosition(kWidth - 52.f, kHeight - kHeaderHeight / 2);
    close_->setCallBack([this](KPQButton*) {
        Sounds::playEffect(Sounds::kClick);
        dismiss();
    });
    panel->addChild(close_, 3);

    std::vector<std::string> frames;
    // With kFrames at 8 the names run from tear0 to tear7; at 0.1 seconds a frame the loop lasts
    // 0.8 seconds.
    for (int i = 0; i < kFrames; ++i)
        frames.push_back("hungry/tear" + std::to_string(i) + ".png");
    dog_ = eng::Sprite::createWithSpriteFrameName(frames.front());
    // If the first frame is missing the dialog still opens, without the dog, and getDog() returns
    // null.
    if (dog_) {
        dog_->setScale(kDogScale);
        dog_->setPosition(kWidth / 2, kHeight - kHeaderHeight - 170.f);
        panel->addChild(dog_, 1);
        if (eng::Animation* animation = eng::Animation::createWithFrameNames(frames, 0.1f))
            dog_->runAction(eng::RepeatForever::create(eng::Animate::create(animation)));
    }

    const bool food = type_ == 1;
    auto* cry = eng::Label::createWithTTF(L_STR(food ? kHungryText : kThirstyText), defaultBoldFontName(), 44.f);
    cry->setTextColor(eng::Color4B::fromArgb(kTextColor));
    cry->setPosition(kWidth / 2, 330.f);
    panel->addChild(cry, 2);
    auto* ask = eng::Label::createWithTTF(L_STR(food ? kAskFoodText : kAskWaterText), defaultFontName(), 32.f,
                                          {560.f, 0.f}, eng::TextHAlignment::kCenter);
    ask->setTextColor(eng::Color4B::fromArgb(kSecondaryColor));
    ask->setPosition(kWidth / 2, 262.f);
    panel->addChild(ask, 2);

    yes_ = KPQButton::create();
    yes_->setBackground("btn/bg_blue.png", eng::Rect(30, 30, 4, 4));
    yes_->setContentSize({510.f, 106.f});
    yes_->enableBold();
    yes_->setText(L_STR(kYesText), 44.f);
    // Half of the button's height of 106 is 53, so its lower edge lies 44 above the panel's
    // bottom.
    yes_->setPosition(kWidth / 2, 44.f + 53.f);
    yes_->setCallBack([this](KPQButton*) {
        Sounds::playEffect(Sounds::kClick);
        openKitchen();
    });
    panel->addChild(yes_, 2);
    return true;
}

void HungryDialog::openKitchen() {
    if (isDismissed())
        return;
    // The dialog stays up for another half second; a second tap in that time would open a second
    // kitchen.
    yes_->setEnabled(false);
    FeedScene::show();
    nimbo::onEvent("ask_feed_enter");
    // The kitchen comes in under the dialog, which leaves a moment later.
    scheduleOnce([this](float) { dismiss(kFadeOut); }, 0.5f, "leave");
}

} // namespace game
