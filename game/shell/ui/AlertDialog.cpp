/*
 * Builds a message dialog with one button on the pet panel. init creates the labels first, because
 * their wrapped heights decide the panel's height, then sets up PetDialog with that size and fills
 * the panel from the top down. PetDialog turns cancelling off, so the button is there to dismiss
 * it.
 */
#include "game/shell/ui/AlertDialog.h"

#include "engine/nodes/Label.h"
#include "game/shell/ui/Fonts.h"
#include "game/shell/ui/KPQButton.h"

namespace game {

namespace {

constexpr float kTopPadding = 64.f; // clears the dog's feet
constexpr float kTitleGap = 24.f;
constexpr float kMessageWidth = 510.f;
constexpr float kButtonGap = 48.f;
constexpr float kBottomPadding = 44.f;
constexpr eng::Size kButtonSize{510.f, 106.f};

// The width is fixed and the height of 0 lets the text wrap to as many lines as it needs. The
// top-centre anchor makes a label's y its upper edge, and updateContent lays the text out so that
// init can read its height.
eng::Label* whiteLabel(const std::string& text, const std::string& font, float size, float width) {
    eng::Label* label = eng::Label::createWithTTF(text, font, size, eng::Size(width, 0.f),
                                                  eng::TextHAlignment::kCenter, eng::TextVAlignment::kTop);
    label->setAnchorPoint({0.5f, 1.f});
    label->updateContent();
    return label;
}

} // namespace

AlertDialog* AlertDialog::show(const std::string& title, const std::string& message,
                               const std::string& buttonText) {
    AlertDialog* dialog = create(title, message, buttonText);
    if (dialog)
        dialog->doShow(kPop);
    return dialog;
}

AlertDialog* AlertDialog::create(const std::string& title, const std::string& message,
                                 const std::string& buttonText) {
    auto* dialog = new AlertDialog();
    if (!dialog->init(title, message, buttonText)) {
        dialog->release();
        return nullptr;
    }
    dialog->autorelease();
    return dialog;
}

bool AlertDialog::init(const std::string& title, const std::string& message, const std::string& buttonText) {
    eng::Label* titleLabel =
        title.empty() ? nullptr : whiteLabel(title, defaultBoldFontName(), 44.f, kMessageWidth);
    eng::Label* messageLabel = whiteLabel(message, defaultFontName(), 40.f, kMessageWidth);
    float titleHeight = titleLabel ? titleLabel->getContentSize().height + kTitleGap : 0.f;
    // With a title 50 high and a message 100 high, titleHeight is 74 and the panel 64 + 74 + 100 +
    // 48 + 106 + 44 = 436. The title's top is then at 372, the message runs from 298 to 198, and
    // the button's top at 150 leaves the gap of 48.
    float height = kTopPadding + titleHeight + messageLabel->getContentSize().height + kButtonGap +
                   kButtonSize.height + kBottomPadding;
    if (!PetDialog::init({kWidth, height}))
        return false;

    eng::Node* panel = getPanel();
    float y = height - kTopPadding;
    if (titleLabel) {
        titleLabel->setPosition(kWidth * 0.5f, y);
        panel->addChild(titleLabel);
        y -= titleHeight;
    }
    messageLabel->setPosition(kWidth * 0.5f, y);
    panel->addChild(messageLabel);

    KPQButton* button = KPQButton::create();
    button->setBackground("btn/bg_blue.png", eng::Rect(30, 30, 4, 4));
    button->setContentSize(kButtonSize);
    button->enableBold();
    button->setText(buttonText, 44.f);
    button->setPosition(kWidth * 0.5f, kBottomPadding + kButtonSize.height * 0.5f);
    button->setCallBack([this](KPQButton*) { dismiss(); });
    panel->addChild(button);
    return true;
}

} // namespace game
