#pragma once

#include "engine/ui/Widget.h"

#include <cstdint>
#include <functional>

namespace eng {
class Sprite;
}

namespace game {

// One item of the skin shop, 130 x 130: its icon (outfits drawn three times their size) or, while locked, a
// question mark; a tick while the dog wears or has placed it. Dims while pressed.
class SkinShopItemView : public eng::Widget {
public:
    static constexpr float kSize = 130.f;
    static constexpr uint8_t kPressedOpacity = 102;

    static SkinShopItemView* create(uint32_t id);
    uint32_t getItemId() const { return id_; }
    bool isLockedLook() const { return locked_; }
    // Shows the tick by PetData::isSkinItemOn.
    void refreshTick();
    eng::Sprite* getTick() const { return tick_; }
    void setPressCallback(std::function<void(SkinShopItemView*)> callback) { press_ = std::move(callback); }

protected:
    SkinShopItemView() = default;
    bool initWithItem(uint32_t id);
    void onPressStateChanged(bool highlighted) override;

private:
    uint32_t id_ = 0;
    bool locked_ = false;
    eng::Sprite* tick_ = nullptr;
    std::function<void(SkinShopItemView*)> press_;
};

} // namespace game
