#pragma once

#include <functional>
#include <string>

namespace eng {
class Node;
class Sprite;
} // namespace eng

namespace game {

class KPQButton;
class LevelData;

// How the pet home reaches screens of other features; start-up installs them (installGameWiring).
struct PetHomeHooks {
    // The built-in gallery; empty while there is none, and the play button opens the first built-in level.
    std::function<void()> openBuiltinGallery;
    // A level in the puzzle scene.
    std::function<void(LevelData* level)> openLevel;
    // Whether a puzzle (or the big puzzle's preview) is the running scene.
    std::function<bool()> puzzleOnScreen;
    // Pauses the puzzle on screen, if any, and returns what resumes it (empty without a puzzle).
    std::function<std::function<void()>()> pausePuzzle;
    // The return dialog may open now: false while a puzzle is still being played or a big puzzle runs.
    std::function<bool()> canShowPetBack;
};
void installPetHomeHooks(PetHomeHooks hooks);
const PetHomeHooks& getPetHomeHooks();

// The pet badge (level bar or trip timer) for a play screen's corner.
eng::Node* createPetHud();
// The dog's kitchen over the running scene.
void openKitchen();
// The bus stop over the running scene (a dog below level 4 leaves and is back at once).
void showBusStation();
// The hunger dialog.
void showHungryDialog();
// The dog's photo book, pushed on the scene stack.
void openPictureBook();
// One photo of the album, large, with its share buttons; nothing for a photo the dog has not brought.
void showPhoto(int index);

// Opens the dog's name dialog; `onClosed` runs when it closes.
void showPetNameDialog(std::function<void()> onClosed = {});
// Opens the skin shop on the running scene.
void openSkinShop();

// The player's own dog as the home draws it (outfits, bubbles, its frame animation), for another screen
// to place; null when its art is missing. An untouchable dog leaves touches to what lies beneath. The calls
// below take a dog made here.
eng::Sprite* createOwnPet(bool touchable = true);
// The dog comes out of its box: the animation from its first frame, held while `paused`; `onDone` runs
// once it has played, and the dog stands idle after.
void startPetOutOfBox(eng::Node* pet, bool paused, std::function<void()> onDone);
// Holds or resumes the dog's frame animation; actions run on the dog go on either way.
void setPetAnimationPaused(eng::Node* pet, bool paused);
// The dog's speech bubble, kept until hidden when `seconds` is 0 or less.
void showPetTips(eng::Node* pet, const std::string& text, float seconds);
void hidePetTips(eng::Node* pet);
bool isPetShowingTips(eng::Node* pet);
// The home's play button ("pet/play_classic.png"): the first built-in level, or the built-in gallery once
// one is finished.
KPQButton* createPetPlayButton();

} // namespace game
