#pragma once

#include "game/ui/DialogBase.h"

namespace game {

class GoodEditView;
class KPQButton;
class Pet;

// The dialog in which the player names the dog: the dog, a title, a text field of at most 8 characters
// holding the current name, and SAVE. An empty or blank name keeps the dialog open. Not cancelable.
class PetNameDialog : public DialogBase {
public:
    static constexpr float kWidth = 666.f;
    static constexpr float kHeight = 662.f;
    static constexpr int kMaxLength = 8;
    static constexpr const char* kTitle = "GIVE AN AMAZING NAME TO YOU PET";

    static PetNameDialog* create();
    // Shows a new dialog (pop, 0.2 s) on the running scene.
    static PetNameDialog* show();

    GoodEditView* getEditView() const { return edit_; }
    KPQButton* getSaveButton() const { return save_; }
    // Saves the field's text when, trimmed, it is not empty, and closes.
    void save();

protected:
    PetNameDialog() = default;
    bool init();

private:
    GoodEditView* edit_ = nullptr;
    KPQButton* save_ = nullptr;
};

} // namespace game
