#pragma once

#include "game/ui/PetDialog.h"

#include <functional>
#include <string>

namespace game {

class KPQButton;

// A one-time prompt over the result screen: the pet over a 664 x 622 panel, a message, a close button in
// the panel's corner and one blue action button. The action runs, then the dialog closes.
class PromptDialog : public PetDialog {
public:
    static constexpr float kWidth = 664.f;
    static constexpr float kHeight = 622.f;

    KPQButton* getActionButton() const { return action_; }
    KPQButton* getCloseButton() const { return close_; }

protected:
    PromptDialog() = default;
    bool initPrompt(const std::string& message, const std::string& actionText, bool boldAction,
                    std::function<void()> action);

private:
    KPQButton* action_ = nullptr; // children of the panel
    KPQButton* close_ = nullptr;
};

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

// "Do you like this game? Follow us on Facebook ..." with "FOLLOW", which opens the game's page.
class FollowFbDialog : public PromptDialog {
public:
    static FollowFbDialog* create();

protected:
    FollowFbDialog() = default;
    bool init();
};

} // namespace game
