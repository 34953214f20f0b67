// The dog and the play button as other features reach them (PetHomeEntry.h); the dialogs' show functions
// live with FirstTabContent.
#include "game/pethome/PetHomeEntry.h"

#include "game/base/Sounds.h"
#include "game/pethome/FirstTabContent.h"
#include "game/pethome/Pet.h"
#include "game/ui/KPQButton.h"

namespace game {

eng::Sprite* createOwnPet(bool touchable) {
    Pet* pet = Pet::create();
    if (pet)
        pet->setTouchable(touchable);
    return pet;
}

void startPetOutOfBox(eng::Node* node, bool paused, std::function<void()> onDone) {
    // A null node or one that is not a Pet fails the cast, and the call does nothing; the
    // functions below treat their node the same way.
    if (auto* pet = dynamic_cast<Pet*>(node)) {
        // Starting the running animation again changes nothing, so switching to idle first makes
        // the box animation begin at frame 0 even if it was already playing.
        pet->startAnimation(kPetIdle);
        pet->startAnimation(kPetOutBox, std::move(onDone));
        // Set last, so a paused dog holds the first frame of the box animation until it is
        // resumed.
        pet->setAnimationPaused(paused);
    }
}

void setPetAnimationPaused(eng::Node* node, bool paused) {
    if (auto* pet = dynamic_cast<Pet*>(node))
        pet->setAnimationPaused(paused);
}

void showPetTips(eng::Node* node, const std::string& text, float seconds) {
    if (auto* pet = dynamic_cast<Pet*>(node))
        pet->showTips(text, seconds);
}

void hidePetTips(eng::Node* node) {
    if (auto* pet = dynamic_cast<Pet*>(node))
        pet->hideTips();
}

bool isPetShowingTips(eng::Node* node) {
    auto* pet = dynamic_cast<Pet*>(node);
    // A node that is not a Pet counts as showing no tips.
    return pet && pet->isShowingTips();
}

KPQButton* createPetPlayButton() {
    KPQButton* button = KPQButton::create("pet/play_classic.png");
    button->setCallBack([](KPQButton*) {
        Sounds::playEffect(Sounds::kClick);
        FirstTabContent::openLevels();
    });
    return button;
}

} // namespace game
