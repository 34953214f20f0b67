/*
 * Asks a question with two buttons on the pet panel and reports which one was pressed. init
 * measures the labels, sizes the panel to them and gives each button its result as a tag; a press
 * takes that tag to onButton, which runs the caller's callback and then closes the dialog.
 */
#include "game/shell/ui/ConfirmDialog.h"

#include "engine/nodes/Label.h"
#include "game/shell/ui/Fonts.h"
#include "game/shell/ui/KPQButton.h"

namespace game {

namespace {

constexpr float kTopPadding = 64.f; // clears the dog's feet
constexpr float kTitleGap = 24.f;
constexpr float kMessageWidth = 566.f;
constexpr float kButtonGap = 48.f;
constexpr float kBottomPadding = 44.f;
constexpr eng::Size kButtonSize{266.f, 88.f};
constexpr float kButtonSpacing = 40.f;

// The text wraps at the given width and takes the height it needs. updateContent has to run before
// init reads the content size, and the top-centre anchor lets init place labels by their upper
// edge.
eng::Label* whiteLabel(const std::string& text, const std::string& font, float size, float width) {
    eng::Label* label = eng::Label::createWithTTF(text, font, size, eng::Size(width, 0.f),
                                                  eng::TextHAlignment::kCenter, eng::TextVAlignment::kTop);
    label->setAnchorPoint({0.5f, 1.f});
    label->updateContent();
    return label;
}

} // namespace

ConfirmDialog* ConfirmDialog::show(const std::string& title, const std::string& message,
                                   const std::string& leftText, const std::string& rightText, Callback callback) {
    ConfirmDialog* dialog = create(title, message, leftText, rightText, std::move(callback));
    if (dialog)
        dialog->doShow(kPop);
    return dialog;
}

ConfirmDialog* ConfirmDialog::create(const std::string& title, const std::string& message,
                                     const std::string& leftText, const std::string& rightText,
                                     Callback callback) {
    auto* dialog = new ConfirmDialog();
    if (!dialog->init(title, message, leftText, rightText, std::move(callback))) {
        dialog->release();
        return nullptr;
    }
    dialog->autorelease();
    return dialog;
}

bool ConfirmDialog::init(const std::string& title, const std::string& message, const std::string& leftText,
                         const std::string& rightText, Callback callback) {
    callback_ = std::move(callback);
    eng::Label* titleLabel =
        title.empty() ? nullptr : whiteLabel(title, defaultBoldFontName(), 44.f, kMessageWidth);
    eng::Label* messageLabel = whiteLabel(message, defaultFontName(), 40.f, kMessageWidth);
    float titleHeight = titleLabel ? titleLabel->getContentSize().height + kTitleGap : 0.f;
    // Without a title neither its height nor its gap counts: a message 100 high gives 64 + 0 + 100
    // + 48 + 88 + 44 = 344.
    float height = kTopPadding + titleHeight + messageLabel->getContentSize().height + kButtonGap +
                   kButtonSize.height + kBottomPadding;
    if (!PetDialog::init({kWidth, height}))
        return false;

    // The panel can be filled only after PetDialog::init has succeeded, since it is made along
    // with the dialog's content.
    eng::Node* panel = getPanel();
    float y = height - kTopPadding;
    if (titleLabel) {
        titleLabel->setPosition(kWidth * 0.5f, y);
        panel->addChild(titleLabel);
        y -= titleHeight;
    }
    messageLabel->setPosition(kWidth * 0.5f, y);
    panel->addChild(messageLabel);

    const struct {
        int result;
        const char* background;
        const std::string& text;
        // The offset from the panel's middle is (266 + 40) / 2 = 153 to either side. Half a button
        // is 133, so each inner edge lies 20 from the middle and the gap is 40.
        float dx;
    } buttons[] = {
        {kLeft, "btn/bg_gray.png", leftText, -(kButtonSize.width + kButtonSpacing) * 0.5f},
        {kRight, "btn/bg_blue.png", rightText, (kButtonSize.width + kButtonSpacing) * 0.5f},
    };
    for (const auto& spec : buttons) {
        KPQButton* button = KPQButton::create();
        button->setBackground(spec.background, eng::Rect(30, 30, 4, 4));
        button->setContentSize(kButtonSize);
        button->enableBold();
        button->setText(spec.text, 36.f);
        // The tag carries the result, so one handler serves both buttons.
        button->setTag(spec.result);
        button->setPosition(kWidth * 0.5f + spec.dx, kBottomPadding + kButtonSize.height * 0.5f);
        button->setCallBack([this](KPQButton* pressed) { onButton(pressed->getTag()); });
        panel->addChild(button);
    }
    return true;
}

void ConfirmDialog::onButton(int result) {
    // A second press during the closing animation changes nothing.
    if (isDismissed())
        return;
    // The callback may drop the last other reference to the dialog; this one keeps it alive until
    // dismiss has run.
    eng::RefPtr<ConfirmDialog> self(this);
    // Moving the callback into a local keeps the callable alive while it runs, whatever happens to
    // the member meanwhile. An empty callback is skipped and the dialog just closes. The callback
    // runs before dismiss, so it still finds the dialog open.
    if (Callback callback = std::move(callback_))
        callback(result);
    dismiss();
}

} // namespace game
