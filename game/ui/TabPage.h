#pragma once

#include <nlohmann/json.hpp>

namespace game {

// A page of a sub-tab view that wants to know when it is shown and hidden. What it keeps across
// navigation (a scroll offset) goes through saveState and restoreState; restoreState comes right after
// the page is made, before it is first shown.
class TabPage {
public:
    virtual ~TabPage() = default;
    virtual void active() = 0;
    virtual void deactive() = 0;
    virtual void saveState(nlohmann::json& /*state*/) const {}
    virtual void restoreState(const nlohmann::json& /*state*/) {}
};

} // namespace game
