/*
 * Fills the pet dialog's panel with a message, an action button and a close button, wired so that
 * either button plays the click sound and dismisses the dialog. Subclasses supply the texts and
 * the action through initPrompt(), which has to succeed before the button getters return anything
 * but null.
 */
#include "game/play/PromptDialog.h"

#include "game/base/Sounds.h"
#include "game/ui/Fonts.h"
#include "game/ui/KPQButton.h"

#include "engine/nodes/Label.h"

namespace game {
namespace {

const eng::Rect kBlueInsets{30.f, 30.f, 4.f, 4.f};

} // namespace

bool PromptDialog::initPrompt(const std::string& message, const std::string& actionText, bool boldAction,
                              std::function<void()> action) {
    if (!PetDialog::init({kWidth, kHeight}))
        return false;
    eng::Node* panel = getPanel();
    eng::Label* text = eng::Label::createWithSystemFont(message, defaultBoldFontName(), 36.f);
    // The text wraps at 664 - 100 = 564, and the height of 0 leaves it free to grow with the
    // lines.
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
    // 54 is half the button's height of 108, which leaves 44 below it.
    action_->setPosition(kWidth / 2, 44.f + 54.f);
    // The button's callback owns the action. An empty one is skipped, and the button then just
    // closes the dialog.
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

} // namespace game
