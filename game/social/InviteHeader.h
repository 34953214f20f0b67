#pragma once

#include "engine/scene/Node.h"

namespace game {

class KPQButton;

// The card at the top of the friends lists that asks the player to bring friends along: "INVITE YOUR
// FRIENDS", "LET'S PLAY TOGETHER!" and an "INVITE" button that shares the player's invitation link.
class InviteHeader : public eng::Node {
public:
    static constexpr float kHeight = 150.f;
    static constexpr float kMaxWidth = 712.f;

    static InviteHeader* create(float width);
    KPQButton* getButton() const { return button_; }

protected:
    InviteHeader() = default;
    bool initWithWidth(float width);

private:
    KPQButton* button_ = nullptr;
};

} // namespace game
