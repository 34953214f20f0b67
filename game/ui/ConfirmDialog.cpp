/*
 * Turns a press on one of two buttons into a single callback with that button's number. Both show
 * overloads end in create, which builds the message panel through init and adds the buttons;
 * doShow then pops it in. A press goes through onButton, which runs the callback first and starts
 * the closing animation afterwards.
 */
#include "game/ui/ConfirmDialog.h"

#include "game/base/Sounds.h"
#include "game/base/StringTable.h"
#include "game/ui/KPQButton.h"

namespace game {

namespace {

constexpr eng::Size kButtonSize{266.f, 88.f};
constexpr float kButtonSpacing = 40.f;

} // namespace

ConfirmDialog* ConfirmDialog::show(const std::string& title, const std::string& message,
                                   const std::string& leftText, const std::string& rightText,
                                   Callback callback) {
    ConfirmDialog* dialog = create(title, message, leftText, rightText, std::move(callback));
    if (dialog)
        dialog->doShow(kPop);
    return dialog;
}

ConfirmDialog* ConfirmDialog::show(int title, int message, int leftText, int rightText, Callback callback) {
    return show(L_STR(title), L_STR(message), L_STR(leftText), L_STR(rightText), std::move(callback));
}

ConfirmDialog* ConfirmDialog::create(const std::string& title, const std::string& message,
                                     const std::string& leftText, const std::string& rightText,
                                     Callback callback) {
    auto* dialog = new ConfirmDialog();
    return eng::autoreleasedIf(dialog, dialog->init(title, message, leftText, rightText, std::move(callback)));
}

bool ConfirmDialog::init(const std::string& title, const std::string& message, const std::string& leftText,
                         const std::string& rightText, Callback callback) {
    callback_ = std::move(callback);
    if (!initWithMessage(title, message, {kWidth, kTextWidth, kButtonSize.height}))
        return false;
    // Half of 266 + 40 is 153, so the buttons sit at -153 and 153 with 40 points between their
    // edges.
    const float dx = (kButtonSize.width + kButtonSpacing) * 0.5f;
    const struct {
        int result;
        const char* background;
        const std::string& text;
        float dx;
    } buttons[] = {
        {kLeft, "btn/bg_gray.png", leftText, -dx},
        {kRight, "btn/bg_blue.png", rightText, dx},
    };
    for (const auto& spec : buttons) {
        KPQButton* button = addButton(spec.background, kButtonSize, spec.text, 36.f, spec.dx);
        // The tag carries the result, so one handler serves both buttons.
        button->setTag(spec.result);
        button->setCallBack([this](KPQButton* pressed) { onButton(pressed->getTag()); });
    }
    return true;
}

void ConfirmDialog::onButton(int result) {
    // A second press during the closing animation changes nothing.
    if (isDismissed())
        return;
    Sounds::playEffect(Sounds::kClick);
    // The callback may drop the last other reference to the dialog; this one keeps it alive until
    // dismiss has run.
    eng::RefPtr<ConfirmDialog> self(this);
    // The callback is moved into a local, so it stays valid during the call even if the dialog's
    // state changes.
    if (Callback callback = std::move(callback_))
        callback(result);
    dismiss();
}

} // namespace game
