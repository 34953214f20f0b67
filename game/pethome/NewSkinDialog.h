#pragma once

#include "game/ui/DialogBase.h"

#include <cstdint>

namespace game {

class KPQButton;

// The dialog of an item the dog brought home: the item in a frame and DRESS UP!, which puts it on and
// closes. Not cancelable.
class NewSkinDialog : public DialogBase {
public:
    static constexpr float kWidth = 672.f;
    static constexpr float kHeight = 654.f;

    static NewSkinDialog* create(uint32_t id);
    static NewSkinDialog* show(uint32_t id);
    uint32_t getItemId() const { return id_; }
    KPQButton* getDressButton() const { return button_; }

protected:
    NewSkinDialog() = default;
    bool initWithItem(uint32_t id);
    eng::Node* createContent(eng::Size size) override;

private:
    uint32_t id_ = 0;
    KPQButton* button_ = nullptr;
};

} // namespace game
