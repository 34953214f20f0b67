#pragma once

#include "game/ui/DialogBase.h"

namespace game {

class KPQButton;
class Pet;

// The dog is back: a ribbon, the dog, its words and Open, which makes the gift wait at the pet home and
// goes there. At most one is up at a time.
class PetBackDialog : public DialogBase {
public:
    static constexpr float kWidth = 666.f;
    static constexpr float kHeight = 780.f;
    static constexpr float kTextWidth = 506.f;

    // Shows the dialog after `delay` seconds on `scene` (the running scene when null), unless one is up.
    static PetBackDialog* showDelayed(float delay, eng::Node* scene);
    // The dialog that is up, if any.
    static PetBackDialog* getShowing();

    KPQButton* getOpenButton() const { return open_; }
    Pet* getDog() const { return dog_; }
    void open();

    void onExit() override;

protected:
    PetBackDialog() = default;
    ~PetBackDialog() override;
    static PetBackDialog* create();
    bool init();

private:
    KPQButton* open_ = nullptr;
    Pet* dog_ = nullptr;
};

} // namespace game
