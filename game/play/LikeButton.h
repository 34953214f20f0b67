#pragma once

#include "game/ui/KPQButton.h"

#include "engine/base/RefPtr.h"

namespace game {

class LevelData;

// The tool bar's like button: an empty or a filled heart by the level's like state, with "Like" or
// "Liked" under it for a packaged level and the like count for any other. A press likes or unlikes.
class LikeButton : public KPQButton {
public:
    static LikeButton* create(LevelData* level);

    void updateContent();
    LevelData* getLevel() const { return level_.get(); }

protected:
    LikeButton() = default;
    bool init(LevelData* level);

private:
    void onPress();

    eng::RefPtr<LevelData> level_;
};

} // namespace game
