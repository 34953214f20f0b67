#pragma once

#include "game/ui/PetDialog.h"

#include <string>

namespace game {

// A message with one button that closes it, on the pet panel; it pops in.
class AlertDialog : public PetDialog {
public:
    static constexpr float kWidth = 666.f;
    static constexpr float kTextWidth = 510.f;

    // Shows the dialog on the current scene with the button "OK".
    static AlertDialog* show(const std::string& title, const std::string& message);
    // The same with `buttonText` on the button.
    static AlertDialog* show(const std::string& title, const std::string& message,
                             const std::string& buttonText);
    static AlertDialog* create(const std::string& title, const std::string& message,
                               const std::string& buttonText);

protected:
    AlertDialog() = default;
    bool init(const std::string& title, const std::string& message, const std::string& buttonText);
};

} // namespace game
