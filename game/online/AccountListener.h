#pragma once

namespace game {

// Told when the player's account changes: a sign-in, a bind to a social account, a new name or avatar.
class AccountListener {
public:
    virtual ~AccountListener() = default;
    virtual void onAccountChanged() = 0;
};

} // namespace game
