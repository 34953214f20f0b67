#pragma once

#include "game/play/PromptDialog.h"

namespace game {

// "Do you like this game? Follow us on Facebook ..." with "FOLLOW", which opens the game's page.
class FollowFbDialog : public PromptDialog {
public:
    static FollowFbDialog* create();

protected:
    FollowFbDialog() = default;
    bool init();
};

} // namespace game
