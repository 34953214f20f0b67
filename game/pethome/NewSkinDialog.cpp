/*
 * Shows one item in a frame with a button that puts it on. show() hands the item's id through the
 * base class template to create() and initWithItem(), which keeps it in id_ for the button's
 * callback. The tap changes the outfit through PetData and then dismisses the dialog.
 */
#include "game/pethome/NewSkinDialog.h"

#include "engine/nodes/Scale9Sprite.h"
#include "engine/nodes/Sprite.h"
#include "game/base/Sounds.h"
#include "game/base/StringTable.h"
#include "game/pet/PetData.h"
#include "game/pet/SkinManager.h"
#include "game/ui/KPQButton.h"
#include "game/ui/Screen.h"

namespace game {

NewSkinDialog* NewSkinDialog::create(uint32_t id) {
    auto* dialog = new NewSkinDialog();
    return eng::autoreleasedIf(dialog, dialog->initWithItem(id));
}

NewSkinDialog* NewSkinDialog::show(uint32_t id) {
    return DialogBase::show<NewSkinDialog>(kPop, 0.f, nullptr, id);
}

eng::Node* NewSkinDialog::createContent(eng::Size size) {
    auto* panel = eng::Scale9Sprite::createWithSpriteFrameName("back/bg.png", eng::Rect(300, 20, 10, 10));
    // If the stretched background can't be made, the base class panel takes its place, so the
    // dialog still has content to build on.
    if (!panel)
        return DialogBase::createContent(size);
    panel->setContentSize(size);
    return panel;
}

bool NewSkinDialog::initWithItem(uint32_t id) {
    if (!DialogBase::init({kWidth, kHeight}))
        return false;
    id_ = id;
    setCancelable(false);
    eng::Node* panel = getContent();
    panel->setPosition(getCenter() + eng::Vec2(0, 50));
    auto* frame =
        eng::Scale9Sprite::createWithSpriteFrameName("pet/back_skin_frame.png", eng::Rect(100, 100, 22, 36));
    if (frame) {
        frame->setContentSize({260.f, 275.f});
        // The frame's top edge lies 106 below the panel's: 654 - 106 - 137.5 puts its centre at
        // 410.5.
        frame->setPosition(kWidth / 2, kHeight - 106.f - 275.f / 2);
        panel->addChild(frame);
        if (auto* item = eng::Sprite::createWithSpriteFrameName(SkinManager::getStoreImage(id))) {
            item->setScale(SkinManager::isOutfit(id) ? 6.f : 2.f);
            // The middle of the 260 x 275 frame, as the item is the frame's child and is placed in
            // its coordinates.
            item->setPosition(130.f, 137.5f);
            frame->addChild(item);
        }
    }
    button_ = KPQButton::create();
    button_->setBackground("btn/bg_pink.png", eng::Rect(30, 30, 4, 4));
    button_->setText(L_STR(48), 40.f, eng::Color4B::fromArgb(0xFFFFFFFF));
    button_->enableBold();
    button_->setContentSize({544.f, 100.f});
    button_->setPosition(kWidth / 2, 102.f);
    button_->setCallBack([this](KPQButton*) {
        Sounds::playEffect(Sounds::kClick);
        // A tap that comes while the dialog is already leaving must not change the outfit again.
        if (isDismissed())
            return;
        // An item that is already on is left alone; the dialog closes either way.
        if (!PetData::load()->isSkinItemOn(id_))
            PetData::load()->changeSkinItem(id_);
        dismiss();
    });
    panel->addChild(button_);
    return true;
}

} // namespace game
