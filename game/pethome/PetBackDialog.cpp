/*
 * Puts up the dialog shown when the dog returns and moves the pet's state on once the player
 * confirms. showDelayed() claims the single slot behind showing(), after init() has built the
 * dialog, and hands it to doShow(). The slot is freed when the dialog leaves the scene or is
 * destroyed, whichever comes first. The button leads to open(), which writes the pet's state
 * before it closes the dialog and goes to the pet home.
 */
#include "game/pethome/PetBackDialog.h"

#include "engine/nodes/Label.h"
#include "engine/nodes/Sprite.h"
#include "game/base/Sounds.h"
#include "game/base/StringTable.h"
#include "game/bridge/Nimbo.h"
#include "game/pet/PetData.h"
#include "game/pethome/Pet.h"
#include "game/ui/Fonts.h"
#include "game/ui/KPQButton.h"
#include "game/ui/SceneStack.h"

namespace game {

namespace {

constexpr int kBackText = 44;
constexpr int kLevelUpText = 45;
constexpr int kOpenText = 46;
constexpr uint32_t kTextColor = 0xFF333333;

// Returns a reference to the pointer, so callers can both read the slot and assign it.
PetBackDialog*& showing() {
    static PetBackDialog* dialog = nullptr;
    return dialog;
}

} // namespace

PetBackDialog* PetBackDialog::getShowing() {
    return showing();
}

PetBackDialog* PetBackDialog::create() {
    auto* dialog = new PetBackDialog();
    return eng::autoreleasedIf(dialog, dialog->init());
}

PetBackDialog* PetBackDialog::showDelayed(float delay, eng::Node* scene) {
    if (showing())
        return nullptr;
    PetBackDialog* dialog = create();
    if (!dialog)
        return nullptr;
    // Taken before doShow(), so a second call during the delay already finds the slot occupied and
    // gets null.
    showing() = dialog;
    dialog->doShow(kPop, delay, scene);
    nimbo::onEvent("Pet_trip_end");
    return dialog;
}

PetBackDialog::~PetBackDialog() {
    // The comparison keeps a dialog that never held the slot from clearing another one's entry.
    if (showing() == this)
        showing() = nullptr;
}

bool PetBackDialog::init() {
    if (!DialogBase::init({kWidth, kHeight}))
        return false;
    setCancelable(false);
    eng::Node* panel = getContent();
    const bool trip = PetData::load()->needTripToLevelUp();
    if (auto* ribbon = eng::Sprite::createWithSpriteFrameName(trip ? "pet/label_back.png" : "pet/label_lvup.png")) {
        ribbon->setPosition(kWidth / 2, kHeight - 10.f);
        panel->addChild(ribbon, 2);
    }
    // The dog's idle animation: until the return is confirmed the dog counts as not at home, and the
    // animation the dog shows in a puzzle would be the cat's then.
    dog_ = Pet::create();
    if (dog_) {
        dog_->setTouchable(false);
        dog_->setScale(6.f);
        dog_->startIdleAnimation();
        dog_->setPosition(kWidth / 2, kHeight - 270.f);
        panel->addChild(dog_, 1);
    }
    auto* text = eng::Label::createWithTTF(L_STR(trip ? kBackText : kLevelUpText), defaultBoldFontName(), 36.f,
                                           {kTextWidth, 0.f}, eng::TextHAlignment::kCenter);
    text->setTextColor(eng::Color4B::fromArgb(kTextColor));
    text->setPosition(kWidth / 2, 250.f);
    panel->addChild(text, 2);
    open_ = KPQButton::create();
    open_->setBackground("btn/bg_pink.png", eng::Rect(30, 30, 4, 4));
    open_->setContentSize({510.f, 106.f});
    open_->enableBold();
    open_->setText(L_STR(kOpenText), 44.f);
    // 53 is half the button's height of 106.
    open_->setPosition(kWidth / 2, 44.f + 53.f);
    open_->setCallBack([this](KPQButton*) {
        Sounds::playEffect(Sounds::kClick);
        open();
    });
    panel->addChild(open_, 2);
    return true;
}

void PetBackDialog::open() {
    if (isDismissed())
        return;
    PetData* pet = PetData::load();
    // The second half takes in a dog that isBack() reports as returned while the stored state is
    // not kBack; a leave time of 0 rules it out. In other cases the state stays as it is, but the
    // dialog still closes and the home opens.
    if (pet->getState() == PetData::kBack || (pet->getLeaveTime() > 0 && pet->isBack()))
        pet->setState(PetData::kGift);
    dismiss();
    SceneStack::backToPetHome();
}

void PetBackDialog::onExit() {
    if (showing() == this)
        showing() = nullptr;
    DialogBase::onExit();
}

} // namespace game
