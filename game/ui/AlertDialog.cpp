/*
 * Creates a one-button message dialog and, through show(), opens it at once. Both show() overloads
 * end in create() and doShow(); create() alone leaves the showing to its caller. The tap on the
 * button plays the click and dismisses the dialog.
 */
#include "game/ui/AlertDialog.h"

#include "game/base/Sounds.h"
#include "game/base/StringTable.h"
#include "game/ui/KPQButton.h"

namespace game {

namespace {

constexpr int kOkText = 135;
constexpr eng::Size kButtonSize{510.f, 106.f};

} // namespace

AlertDialog* AlertDialog::show(const std::string& title, const std::string& message) {
    return show(title, message, L_STR(kOkText));
}

AlertDialog* AlertDialog::show(const std::string& title, const std::string& message,
                               const std::string& buttonText) {
    AlertDialog* dialog = create(title, message, buttonText);
    // A failed create() gives null, which is passed on to the caller.
    if (dialog)
        dialog->doShow(kPop);
    return dialog;
}

AlertDialog* AlertDialog::create(const std::string& title, const std::string& message,
                                 const std::string& buttonText) {
    auto* dialog = new AlertDialog();
    return eng::autoreleasedIf(dialog, dialog->init(title, message, buttonText));
}

bool AlertDialog::init(const std::string& title, const std::string& message, const std::string& buttonText) {
    // The same button height goes to the message layout and to addButton(), so the two stay in
    // step.
    if (!initWithMessage(title, message, {kWidth, kTextWidth, kButtonSize.height}))
        return false;
    KPQButton* button = addButton("btn/bg_blue.png", kButtonSize, buttonText, 44.f, 0.f);
    // The lambda holds a bare `this` and may run only while the dialog exists.
    button->setCallBack([this](KPQButton*) {
        Sounds::playEffect(Sounds::kClick);
        dismiss();
    });
    return true;
}

} // namespace game
