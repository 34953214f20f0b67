#include "game/play/PromptDialog.h"

#include "game/base/BuildConfig.h"
#include "game/base/Settings.h"
#include "game/base/Sounds.h"
#include "game/base/StringTable.h"
#include "game/bridge/Nimbo.h"
#include "game/library/LevelData.h"
#include "game/pet/PetData.h"
#include "game/play/GameScene.h"
#include "game/ui/Fonts.h"
#include "game/ui/KPQButton.h"
#include "game/ui/Screen.h"

#include "engine/nodes/Label.h"

namespace game {
namespace {

constexpr int kRateMessage = 155;   // "Do you like this game?\nCould you please give us 5 stars?"
constexpr int kRateAction = 156;    // "RATE IT!"
constexpr int kFollowMessage = 157; // "Do you like this game?\nFollow us on Facebook to\nget more update!"
constexpr int kFollowAction = 158;  // "FOLLOW"
// Stages from the ninth on bring the rating prompt.
constexpr int kRateFromIndex = 7;
const eng::Rect kBlueInsets{30.f, 30.f, 4.f, 4.f};

} // namespace

bool PromptDialog::initPrompt(const std::string& message, const std::string& actionText, bool boldAction,
                              std::function<void()> action) {
    if (!PetDialog::init({kWidth, kHeight}))
        return false;
    eng::Node* panel = getPanel();
    eng::Label* text = eng::Label::createWithSystemFont(message, defaultBoldFontName(), 36.f);
    text->setDimensions(kWidth - 100.f, 0.f);
    text->setAlignment(eng::TextHAlignment::kCenter);
    text->setTextColor({255, 255, 255, 255});
    text->setPosition(kWidth / 2, kHeight / 2 + 60.f);
    panel->addChild(text);

    action_ = KPQButton::create();
    action_->setBackground("btn/bg_blue.png", kBlueInsets);
    action_->setContentSize({488.f, 108.f});
    action_->setText(actionText, 36.f);
    if (boldAction)
        action_->enableBold();
    action_->setPosition(kWidth / 2, 44.f + 54.f);
    action_->setCallBack([this, action = std::move(action)](KPQButton*) {
        Sounds::playEffect(Sounds::kClick);
        if (action)
            action();
        dismiss();
    });
    panel->addChild(action_);

    close_ = KPQButton::create("dialog/close.png");
    close_->doLayout();
    close_->setPosition(kWidth - 40.f, kHeight - 40.f);
    close_->setCallBack([this](KPQButton*) {
        Sounds::playEffect(Sounds::kClick);
        dismiss();
    });
    panel->addChild(close_);
    return true;
}

bool RateDialog::isReadyToShow() {
    auto* game = dynamic_cast<GameScene*>(getCurrentScene());
    if (!game || !game->getLevel()->isBuiltin() || game->getLevel()->getIndex() <= kRateFromIndex)
        return false;
    return PetData::load()->isHome() && !Settings::getBool(Settings::kRated, false);
}

RateDialog* RateDialog::create() {
    auto* dialog = new RateDialog();
    if (!dialog->init()) {
        dialog->release();
        return nullptr;
    }
    dialog->autorelease();
    return dialog;
}

bool RateDialog::init() {
    Settings::set(Settings::kRated, true);
    return initPrompt(L_STR(kRateMessage), L_STR(kRateAction), false, [] { nimbo::rateApp(); });
}

FollowFbDialog* FollowFbDialog::create() {
    auto* dialog = new FollowFbDialog();
    if (!dialog->init()) {
        dialog->release();
        return nullptr;
    }
    dialog->autorelease();
    return dialog;
}

bool FollowFbDialog::init() {
    return initPrompt(L_STR(kFollowMessage), L_STR(kFollowAction), true, [] {
        nimbo::openLink(nimbo::BuildConfig::shared().facebookPageUrl);
        nimbo::onEvent("Like_facebook_click");
    });
}

} // namespace game
