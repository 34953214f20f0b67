#pragma once

#include "game/ui/PetDialog.h"

#include <functional>
#include <string>

namespace game {

// A question with two answers on the pet panel: the grey left button (result 0) and the blue right
// button (result 1). Either press plays the click, calls the callback with its result and closes the
// dialog.
class ConfirmDialog : public PetDialog {
public:
    using Callback = std::function<void(int)>;

    static constexpr float kWidth = 666.f;
    static constexpr float kTextWidth = 566.f;
    static constexpr int kLeft = 0;
    static constexpr int kRight = 1;

    // Shows the dialog on the current scene, popping in.
    static ConfirmDialog* show(const std::string& title, const std::string& message,
                               const std::string& leftText, const std::string& rightText, Callback callback);
    // The same with the four texts from the string table.
    static ConfirmDialog* show(int title, int message, int leftText, int rightText, Callback callback);
    static ConfirmDialog* create(const std::string& title, const std::string& message,
                                 const std::string& leftText, const std::string& rightText,
                                 Callback callback);

protected:
    ConfirmDialog() = default;
    bool init(const std::string& title, const std::string& message, const std::string& leftText,
              const std::string& rightText, Callback callback);

private:
    void onButton(int result);

    Callback callback_;
};

} // namespace game
