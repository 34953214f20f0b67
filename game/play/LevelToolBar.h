#pragma once

#include "engine/base/RefPtr.h"
#include "engine/scene/Node.h"

#include <vector>

namespace game {

class LevelData;

// A row of actions on one level, under the picture of the result screen and of the preview layer: share
// (to Facebook, or QQ for a player signed in with QQ, and through the share sheet), like, comments,
// replay (packaged levels on the result screen) and delete (the player's own levels). Items are spaced
// evenly over a row at most 796 points wide.
class LevelToolBar : public eng::Node {
public:
    enum kItem {
        kItemFacebook = 0,
        kItemQQ = 1,
        kItemShare = 2,
        kItemLike = 3,
        kItemDelete = 4,
        kItemReplay = 5,
        kItemComments = 6,
    };
    static constexpr float kItemWidth = 96.f;
    static constexpr float kMaxRowWidth = 796.f;
    static constexpr float kResultY = -314.f; // below the screen's centre
    static constexpr float kPreviewY = -256.f;

    static LevelToolBar* create(LevelData* level, bool preview);

    // The items' tags, in order, for a level and a screen; `qq` picks QQ over Facebook.
    static std::vector<int> itemsFor(const LevelData* level, bool preview, bool qq);

    void showEnterAnimation();
    void showExitAnimation();

    bool isPreview() const { return preview_; }
    LevelData* getLevel() const { return level_.get(); }

protected:
    LevelToolBar() = default;
    bool init(LevelData* level, bool preview);

private:
    void onItem(int tag);
    void confirmDelete();

    eng::RefPtr<LevelData> level_;
    bool preview_ = false;
};

} // namespace game
