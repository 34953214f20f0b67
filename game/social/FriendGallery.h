#pragma once

#include "game/online/FriendListener.h"
#include "game/ui/TabPage.h"

#include "engine/base/Geometry.h"
#include "engine/scene/Node.h"

namespace game {

class FriendCardView;
class GalleryView;

// A grid of people: those the player follows (type 0) or the player's fans (type 1). It loads the list
// when the friend manager says it is due, with the loading view; a change while hidden is shown when it
// is next shown. Showing the fans acknowledges the new ones. A list is headed by the invitation to bring
// friends along; an empty list shows its own card instead.
class FriendGallery : public eng::Node, public FriendListener, public TabPage {
public:
    enum Type { kFollowing = 0, kFans = 1 };

    static FriendGallery* create(int type, eng::Size size);
    ~FriendGallery() override;

    void active() override;
    void deactive() override { active_ = false; }
    // {"offset": how far the grid is scrolled from its top}.
    void saveState(nlohmann::json& state) const override;
    void restoreState(const nlohmann::json& state) override;
    void onFriendsChanged() override;
    void onFansChanged() override;

    int getType() const { return type_; }
    bool isActive() const { return active_; }
    bool needsLoad() const { return needsLoad_; }
    GalleryView* getGrid() const { return grid_; }
    eng::Node* getLoadingView() const { return loading_; }
    eng::Node* getEmptyView() const { return empty_; }
    FriendCardView* getCard(int index) const;

protected:
    FriendGallery() = default;
    bool initGallery(int type, eng::Size size);

private:
    void fill();
    void changed();
    void removeLoading();

    int type_ = kFollowing;
    GalleryView* grid_ = nullptr;
    eng::Node* loading_ = nullptr;
    eng::Node* empty_ = nullptr;
    bool active_ = false;
    bool needsLoad_ = false;
};

} // namespace game
