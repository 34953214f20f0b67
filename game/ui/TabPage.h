#pragma once

namespace game {

// A page of a sub-tab view that wants to know when it is shown and hidden.
class TabPage {
public:
    virtual ~TabPage() = default;
    virtual void active() = 0;
    virtual void deactive() = 0;
};

} // namespace game
