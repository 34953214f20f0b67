#pragma once

#include <nlohmann/json.hpp>

namespace game {

// One tab of the home scene. The home scene shows one tab at a time: the tab it leaves hears deactive(),
// the tab it shows hears active(). What the tab keeps across navigation goes through saveState and
// restoreState (the home scene's saved state carries it).
class TabContent {
public:
    virtual ~TabContent() = default;
    virtual void active() = 0;
    virtual void deactive() = 0;
    virtual void saveState(nlohmann::json& state) = 0;
    virtual void restoreState(const nlohmann::json& state) = 0;
    // While shown, the tab paints every pixel of the screen with opaque colour of its own, so nothing
    // under it needs drawing.
    virtual bool coversScreen() const { return false; }
};

} // namespace game
