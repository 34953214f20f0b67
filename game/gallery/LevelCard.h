#pragma once

#include "game/ui/KPQButton.h"

#include "engine/base/RefPtr.h"

#include <string>

namespace game {

class LevelData;

// What a gallery's level cards share: a button of the card's size, anchored at its middle, that holds the
// level it shows and the name of the background frame it wears, and answers a tap.
class LevelCard : public KPQButton {
public:
    LevelData* getLevel() const { return level_.get(); }
    const std::string& getBackgroundName() const { return backgroundName_; }

protected:
    LevelCard() = default;
    // Sets the button up, `size` big; a tap calls onTap().
    bool initCard(eng::Size size);
    virtual void onTap() = 0;

    eng::RefPtr<LevelData> level_;
    std::string backgroundName_;
};

} // namespace game
