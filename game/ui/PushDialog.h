#pragma once

#include "game/ui/DialogBase.h"

#include <functional>
#include <string>

namespace game {

class KPQButton;
class UrlSprite;

// A push message's picture on a panel with the close mark and, when the message names an action, a
// button that closes the dialog and runs it (the action is a link the game opens).
class PushDialog : public DialogBase {
public:
    static constexpr float kImageSide = 560.f;

    static PushDialog* create(const std::string& image, std::function<void()> action);
    // Shows one on the current scene (null when it cannot be built).
    static PushDialog* show(const std::string& image, std::function<void()> action);

    UrlSprite* getImage() const { return image_; }
    KPQButton* getActionButton() const { return actionButton_; }
    KPQButton* getCloseButton() const { return close_; }

protected:
    PushDialog() = default;
    bool init(const std::string& image, std::function<void()> action);

private:
    UrlSprite* image_ = nullptr;
    KPQButton* actionButton_ = nullptr;
    KPQButton* close_ = nullptr;
};

} // namespace game
