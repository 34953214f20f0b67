#pragma once

namespace game {

// What the scene stack needs of the home scene when it unwinds to it: the home scene implements it.
class HomeNavigation {
public:
    virtual ~HomeNavigation() = default;
    // Selects the popular tab (and its first sub-tab).
    virtual void showHot() = 0;
    // Selects the pet home tab.
    virtual void showPetHome() = 0;
};

} // namespace game
