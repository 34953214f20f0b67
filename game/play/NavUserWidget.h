#pragma once

#include "game/ui/KPQButton.h"

#include "engine/base/RefPtr.h"

namespace eng {
class Label;
class Sprite;
} // namespace eng

namespace game {

class User;

// The author of a level beside the back button: the round avatar in its frame and the author's name.
// Style 0 is for the light play screen (dark name), style 1 for the coloured result and preview screens
// (white name). A press opens the author's page.
class NavUserWidget : public KPQButton {
public:
    static constexpr float kAvatarSide = 64.f;
    static constexpr float kMaxNameWidth = 300.f;

    static NavUserWidget* create(User* user, int style = 0);

    User* getUser() const { return user_.get(); }
    eng::Label* getNameLabel() const { return name_.get(); }

protected:
    NavUserWidget() = default;
    bool init(User* user, int style);

private:
    eng::RefPtr<User> user_;
    eng::RefPtr<eng::Label> name_;
};

} // namespace game
