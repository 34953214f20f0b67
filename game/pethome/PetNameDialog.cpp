/*
 * Lets the player type a name for the dog and stores it in PetData. The field starts from the
 * stored name, the button calls save(), and save() either writes the trimmed text and closes or
 * leaves everything as it is. Code that needs the new name reads PetData after the dialog has
 * closed, since no name is handed back.
 */
#include "game/pethome/PetNameDialog.h"

#include "engine/nodes/Label.h"
#include "game/base/Sounds.h"
#include "game/base/StringTable.h"
#include "game/pet/PetData.h"
#include "game/pethome/Pet.h"
#include "game/ui/Fonts.h"
#include "game/ui/GoodEditView.h"
#include "game/ui/KPQButton.h"
#include "game/ui/Screen.h"

namespace game {

namespace {

constexpr uint32_t kHintColor = 0xFFA4B3D7;

// Cuts blanks off both ends and keeps those inside: for "  Rex " first is 2 and last is 4, so
// three characters from index 2 are returned. Text made of blanks alone finds no first character
// and gives an empty string.
std::string trimmed(const std::string& text) {
    const char* blanks = " \t\r\n";
    const size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos)
        return {};
    const size_t last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

} // namespace

PetNameDialog* PetNameDialog::create() {
    auto* dialog = new PetNameDialog();
    return eng::autoreleasedIf(dialog, dialog->init());
}

PetNameDialog* PetNameDialog::show() {
    return DialogBase::show<PetNameDialog>(kPop, 0.f, nullptr);
}

bool PetNameDialog::init() {
    if (!DialogBase::init({kWidth, kHeight}))
        return false;
    // With cancelling off, save() is the way out that this class offers, so a usable name is
    // needed to leave.
    setCancelable(false);
    eng::Node* content = getContent();
    content->setPosition(getCenter() + eng::Vec2(0.f, 150.f));

    if (Pet* dog = Pet::create()) {
        dog->setScale(7.f);
        dog->setTouchable(false);
        dog->setPosition(kWidth / 2, kHeight - 98.f);
        content->addChild(dog, 5);
    }
    auto* title = eng::Label::createWithTTF(kTitle, defaultBoldFontName(), 24.f);
    title->setTextColor(eng::Color4B::fromArgb(kHintColor));
    title->setPosition(kWidth / 2, 388.f);
    content->addChild(title, 10);

    edit_ = GoodEditView::create({578.f, 96.f});
    if (!edit_)
        return false;
    edit_->setFontSize(36.f);
    edit_->setMaxLength(kMaxLength);
    edit_->setPlaceHolder(L_STR(10));
    edit_->setTextColor(eng::Color4B::fromArgb(kHintColor));
    // A dog not named yet gets an empty field, which leaves room for the placeholder.
    edit_->setText(PetData::load()->hasName() ? PetData::load()->getName() : std::string());
    edit_->setPosition(kWidth / 2, 282.f);
    content->addChild(edit_, 10);

    save_ = KPQButton::create();
    save_->setBackground("btn/bg_lightblue.png", eng::Rect(30, 30, 4, 4));
    save_->setText(L_STR(16), 36.f, eng::Color4B::fromArgb(0xFFFFFFFF));
    save_->enableBold();
    save_->setContentSize({578.f, 112.f});
    save_->setPosition(kWidth / 2, 122.f);
    save_->setCallBack([this](KPQButton*) {
        Sounds::playEffect(Sounds::kClick);
        save();
    });
    content->addChild(save_, 10);
    return true;
}

void PetNameDialog::save() {
    // A second press while the dialog is already closing must not store the name again.
    if (isDismissed())
        return;
    const std::string name = trimmed(edit_->getText());
    if (name.empty())
        return;
    // The name is stored before closing, so a dismiss callback such as the name badge's refresh
    // already reads the new one.
    PetData::load()->setName(name);
    dismiss();
}

} // namespace game
