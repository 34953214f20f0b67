#pragma once

#include "game/ui/SceneState.h"
#include "game/ui/Stateful.h"

#include "engine/base/RefPtr.h"
#include "engine/scene/Scene.h"

namespace game {

class FollowButton;
class NavigationBar;
class User;

// Another player's page: a header with the avatar, the name, the number of levels made and the follow
// button, and below it the grid of the player's levels, loading at once.
class UserProfileScene : public eng::Scene, public Stateful {
public:
    static constexpr uint32_t kBackgroundColor = 0xFFD5E1F3;
    static constexpr float kHeaderHeight = 200.f;

    static UserProfileScene* create(User* user);
    SceneState* getState() override;

    User* getUser() const { return user_.get(); }
    FollowButton* getFollowButton() const { return follow_; }
    eng::Node* getGallery() const { return gallery_; }
    NavigationBar* getNavigationBar() const { return bar_; }

protected:
    UserProfileScene() = default;
    bool initWithUser(User* user);

private:
    eng::RefPtr<User> user_;
    NavigationBar* bar_ = nullptr;
    FollowButton* follow_ = nullptr;
    eng::Node* gallery_ = nullptr;
};

// The page's place in the navigation history: the user.
class UserProfileState : public SceneState {
public:
    static UserProfileState* create(User* user);
    eng::Scene* restore() override;
    eng::RefPtr<User> user;

protected:
    UserProfileState() = default;
};

} // namespace game
