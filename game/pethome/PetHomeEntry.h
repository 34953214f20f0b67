#pragma once

#include <functional>

namespace eng {
class Node;
}

namespace game {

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

// Opens the dog's name dialog; `onClosed` runs when it closes.
void showPetNameDialog(std::function<void()> onClosed = {});
// Opens the skin shop on the running scene.
void openSkinShop();

} // namespace game
