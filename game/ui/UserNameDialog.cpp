/*
 * Lays out a name field with a save button, and sends the trimmed name through AccountManager.
 * While a request runs, saving_ blocks another save and a WaitingDialog is up; the answer clears
 * both, then either closes this dialog or leaves it open with a toast. Positions are worked out
 * from the panel size.
 */
#include "game/ui/UserNameDialog.h"

#include "engine/nodes/Label.h"
#include "game/base/Sounds.h"
#include "game/base/StringTable.h"
#include "game/model/LevelDataInternal.h"
#include "game/online/AccountManager.h"
#include "game/ui/Fonts.h"
#include "game/ui/GoodEditView.h"
#include "game/ui/KPQButton.h"
#include "game/ui/Toast.h"
#include "game/ui/WaitingDialog.h"

namespace game {

namespace {
const eng::Size kPanel{666.f, 470.f};
const eng::Size kFieldSize{560.f, 88.f};
const eng::Size kButtonSize{266.f, 88.f};
// Keys for L_STR, which looks up the texts.
constexpr int kTextTitle = 117;
constexpr int kTextPlaceholder = 118;
constexpr int kTextEmpty = 119;
constexpr int kTextSave = 120;
constexpr int kTextNetworkError = 121;
} // namespace

UserNameDialog* UserNameDialog::create() {
    auto* dialog = new UserNameDialog();
    return eng::autoreleasedIf(dialog, dialog->init());
}

bool UserNameDialog::init() {
    if (!DialogBase::init(kPanel))
        return false;
    eng::Node* content = getContent();
    eng::Label* title = eng::Label::createWithTTF(L_STR(kTextTitle), defaultBoldFontName(), 40.f);
    title->setTextColor(eng::Color4B::fromArgb(0xFF333333));
    title->setPosition(kPanel.width / 2, kPanel.height - 64.f);
    content->addChild(title);

    field_ = GoodEditView::create(kFieldSize);
    field_->setBackground("common/input_frame.png", {15.f, 15.f, 8.f, 8.f});
    field_->setPlaceHolder(L_STR(kTextPlaceholder));
    field_->setMaxLength(kMaxLength);
    // Starts from the present name, so saving without an edit sends that name again.
    field_->setText(AccountManager::getInstance()->getAccount().name);
    field_->setPosition(kPanel.width / 2, 240.f);
    content->addChild(field_);

    save_ = KPQButton::create();
    save_->setBackground("btn/bg_blue.png", {30.f, 30.f, 4.f, 4.f});
    save_->setContentSize(kButtonSize);
    save_->setText(L_STR(kTextSave), 36.f);
    save_->setPosition(kPanel.width / 2, 84.f);
    // Captures plain this, since the button sits inside the dialog; a counted reference here would
    // form a cycle and keep the dialog alive.
    save_->setCallBack([this](KPQButton*) { onSave(); });
    content->addChild(save_);
    return true;
}

void UserNameDialog::onSave() {
    // Ignores a second tap while a request is running, and a tap that comes after the dialog was
    // dismissed.
    if (saving_ || isDismissed())
        return;
    Sounds::playEffect(Sounds::kClick);
    // "  Ann " is sent as "Ann", and a name of spaces alone counts as empty.
    const std::string name = trimWhiteSpace(field_->getText());
    if (name.empty()) {
        Toast::show(L_STR(kTextEmpty));
        return;
    }
    // Set before the request, so that an answer arriving at once is not overwritten and the button
    // left dead.
    saving_ = true;
    WaitingDialog::show();
    AccountManager* account = AccountManager::getInstance();
    // Keeps the dialog alive until the answer, even if it has left the scene by then.
    eng::RefPtr<UserNameDialog> self(this);
    account->updateInfo(name, account->getAccount().avatar, [self](bool ok) {
        // The wait ends first on both outcomes, so the toast or the closing is not left beneath
        // it.
        WaitingDialog::dismiss();
        // Cleared on failure too, which lets the player try again.
        self->saving_ = false;
        if (!ok) {
            Toast::show(L_STR(kTextNetworkError));
            return;
        }
        self->dismiss();
    });
}

} // namespace game
