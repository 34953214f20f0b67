#pragma once

#include <vector>

namespace eng {
class Widget;
}

namespace game {

// What the scene stack needs of the home scene when it unwinds to it: the home scene implements it.
class HomeNavigation {
public:
    virtual ~HomeNavigation() = default;
    // Selects the popular tab (and its first sub-tab).
    virtual void showHot() = 0;
    // Selects the pet home tab.
    virtual void showPetHome() = 0;
    // The tab bar's item nodes, left to right (for the tours that point at them); none by default.
    virtual const std::vector<eng::Widget*>& getTabItems() const {
        static const std::vector<eng::Widget*> none;
        return none;
    }
};

} // namespace game
