/*
 * Keeps a button in step with one user's follow state. A tap runs toggle, which decides whether to
 * ask first, then send passes the request to the FriendManager, and its answer leads back to bind,
 * which redraws from the user.
 */
#include "game/social/FollowButton.h"

#include "game/base/Sounds.h"
#include "game/base/StringTable.h"
#include "game/bridge/Nimbo.h"
#include "game/online/FriendManager.h"
#include "game/online/User.h"
#include "game/ui/ConfirmDialog.h"
#include "game/ui/Toast.h"
#include "game/ui/WaitingDialog.h"

namespace game {

namespace {

const eng::Rect kInsets{15, 15, 5, 8};

} // namespace

FollowButton* FollowButton::create(User* user) {
    auto* button = new FollowButton();
    if (!button->initWithUser(user)) {
        button->release();
        return nullptr;
    }
    button->autorelease();
    return button;
}

bool FollowButton::initWithUser(User* user) {
    if (!KPQButton::init(""))
        return false;
    setCallBack([this](KPQButton*) {
        Sounds::playEffect(Sounds::kClick);
        toggle();
    });
    bind(user);
    return true;
}

// following_ is a copy read from the user here and is not flipped anywhere else, so the user must
// already hold the new state when bind runs. A null user shows as not followed, and toggle then
// does nothing.
void FollowButton::bind(User* user) {
    user_ = user;
    following_ = user && user->isFollowing();
    setBackground(following_ ? "friend/btn_following.png" : "friend/btn_follow.png", kInsets);
    setText(L_STR(following_ ? 763 : 762), 24.f, // "Following" / "Follow"
            eng::Color4B::fromArgb(following_ ? 0xFF8B9FBE : 0xFFFFFFFF));
    setContentSize({kWidth, kHeight});
    forceLayout();
}

void FollowButton::toggle() {
    if (!user_)
        return;
    if (user_->isMe()) {
        Toast::show(L_STR(95));
        return;
    }
    if (!following_) {
        nimbo::onEvent("Hot_player_follow");
        send(true);
        return;
    }
    // The reference keeps the button alive while the question is open, even if its screen goes
    // away.
    eng::RefPtr<FollowButton> self(this);
    ConfirmDialog::show(140, 141, 131, 132, [self](int choice) {
        if (choice == ConfirmDialog::kLeft)
            self->send(false);
    });
}

void FollowButton::send(bool follow) {
    WaitingDialog::show(WaitingDialog::kBlockTouches);
    eng::RefPtr<FollowButton> self(this); // until the answer
    // The overlay is taken down first, whatever the answer, and a failure is reported even if the
    // button has left its screen. Only the redraw depends on still having a parent.
    auto done = [self](bool ok) {
        WaitingDialog::dismiss();
        if (!ok)
            Toast::show(L_STR(121));
        else if (self->getParent()) // the screen still shows it
            self->bind(self->user_.get());
    };
    if (follow)
        FriendManager::getInstance().followUser(user_.get(), done);
    else
        FriendManager::getInstance().unfollowUser(user_.get(), done);
}

} // namespace game
