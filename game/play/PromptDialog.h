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

} // namespace game
