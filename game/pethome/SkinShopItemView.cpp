/*
 * Draws one shop item and reports clicks on it through a callback, without changing the pet's data
 * itself. Whether the item is locked is settled once, when the view is built, while the tick is
 * read from PetData at each refreshTick, which the owner has to call after a change.
 */
#include "game/pethome/SkinShopItemView.h"

#include "engine/nodes/Sprite.h"
#include "game/pet/PetData.h"
#include "game/pet/SkinManager.h"

namespace game {

SkinShopItemView* SkinShopItemView::create(uint32_t id) {
    auto* view = new SkinShopItemView();
    if (!view->initWithItem(id)) {
        view->release();
        return nullptr;
    }
    view->autorelease();
    return view;
}

bool SkinShopItemView::initWithItem(uint32_t id) {
    if (!Widget::init())
        return false;
    id_ = id;
    setContentSize({kSize, kSize});
    setAnchorPoint({0.5f, 0.5f});
    setCascadeOpacityEnabled(true);
    setTouchEnabled(true);
    const eng::Vec2 centre(kSize / 2, kSize / 2);
    if (auto* bg = eng::Sprite::createWithSpriteFrameName("store/item_bg.png")) {
        bg->setPosition(centre);
        addChild(bg);
    }
    locked_ = SkinManager::getInstance().isLocked(id);
    eng::Sprite* icon =
        eng::Sprite::createWithSpriteFrameName(locked_ ? "store/?.png" : SkinManager::getStoreImage(id));
    if (icon) {
        // The question mark and house items keep their own size.
        if (!locked_ && SkinManager::isOutfit(id))
            icon->setScale(3.f);
        icon->setPosition(centre);
        addChild(icon, 1);
    }
    tick_ = eng::Sprite::createWithSpriteFrameName("store/icon_select.png");
    if (tick_) {
        // At 65 + 40 = 105 on both axes, in the upper right corner of the 130-point cell.
        tick_->setPosition(centre + eng::Vec2(40, 40));
        addChild(tick_, 2);
    }
    refreshTick();
    addClickEventListener([this](eng::Widget*) {
        // Checked at the click, because the callback is set after creation and may be absent.
        if (press_)
            press_(this);
    });
    return true;
}

void SkinShopItemView::refreshTick() {
    if (tick_)
        tick_->setVisible(PetData::load()->isSkinItemOn(id_));
}

void SkinShopItemView::onPressStateChanged(bool highlighted) {
    // 102 of 255 is 40 percent; cascading opacity dims the icon and tick too.
    setOpacity(highlighted ? kPressedOpacity : 255);
}

} // namespace game
