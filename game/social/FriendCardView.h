#pragma once

#include "game/ui/KPQButton.h"

#include "engine/base/RefPtr.h"

namespace eng {
class Label;
}

namespace game {

class FollowButton;
class User;

// A person in the following or fans grid: avatar, name, counts of levels and likes, a mark for levels
// not yet seen (following) or for a new fan, and the follow button. A tap opens the person's page.
class FriendCardView : public KPQButton {
public:
    static constexpr float kWidth = 340.f;
    static constexpr float kHeight = 340.f;
    static eng::Size size() { return {kWidth, kHeight}; }

    static FriendCardView* create(User* user, bool isNewFan);
    User* getUser() const { return user_.get(); }
    eng::Label* getNameLabel() const { return name_; }
    eng::Node* getNewMark() const { return newMark_; }
    FollowButton* getFollowButton() const { return follow_; }

protected:
    FriendCardView() = default;
    bool initWithUser(User* user, bool isNewFan);

private:
    eng::RefPtr<User> user_;
    eng::Label* name_ = nullptr;
    eng::Node* newMark_ = nullptr;
    FollowButton* follow_ = nullptr;
};

} // namespace game
