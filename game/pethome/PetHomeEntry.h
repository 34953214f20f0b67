#pragma once

#include <functional>

namespace game {

class LevelData;

// How the pet home reaches screens of other features; start-up installs them (installGameWiring).
struct PetHomeHooks {
    // The built-in gallery; empty while there is none, and the play button opens the first built-in level.
    std::function<void()> openBuiltinGallery;
    // A level in the puzzle scene.
    std::function<void(LevelData* level)> openLevel;
};
void installPetHomeHooks(PetHomeHooks hooks);

// Opens the dog's name dialog; `onClosed` runs when it closes.
void showPetNameDialog(std::function<void()> onClosed = {});
// Opens the skin shop on the running scene.
void openSkinShop();

} // namespace game
