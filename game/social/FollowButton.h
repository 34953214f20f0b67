#pragma once

#include "game/ui/KPQButton.h"

#include "engine/base/RefPtr.h"

namespace game {

class User;

// Shows whether the player follows one user ("Following" or "Follow") and toggles it: following starts
// at once, unfollowing asks first. While the server answers the waiting overlay shows; a failure says
// "Network error!"; a success shows the new state.
class FollowButton : public KPQButton {
public:
    static constexpr float kWidth = 154.f;
    static constexpr float kHeight = 58.f;

    static FollowButton* create(User* user);
    void bind(User* user);
    User* getUser() const { return user_.get(); }
    bool showsFollowing() const { return following_; }
    void toggle();

protected:
    FollowButton() = default;
    bool initWithUser(User* user);

private:
    void send(bool follow);

    eng::RefPtr<User> user_;
    bool following_ = false;
};

} // namespace game
