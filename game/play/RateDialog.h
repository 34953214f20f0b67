#pragma once

#include "game/play/PromptDialog.h"

namespace game {

// "Do you like this game? ... 5 stars?" with "RATE IT!", which opens the store's rating page. Building
// it marks the prompt as shown for good.
class RateDialog : public PromptDialog {
public:
    // Due on a packaged level from the ninth on, with the pet at home, once.
    static bool isReadyToShow();
    static RateDialog* create();

protected:
    RateDialog() = default;
    bool init();
};

} // namespace game
