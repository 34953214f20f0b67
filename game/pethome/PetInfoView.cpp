/*
 * Shows the dog's name with one line of state below it, and opens the name dialog when pressed.
 * The badge does not listen to PetData: it is up to date after init() and after the dialog closes,
 * and any other change of the dog needs a call to refresh().
 */
#include "game/pethome/PetInfoView.h"

#include "engine/nodes/Label.h"
#include "engine/nodes/Scale9Sprite.h"
#include "engine/nodes/Sprite.h"
#include "game/base/Sounds.h"
#include "game/base/StringTable.h"
#include "game/pet/PetData.h"
#include "game/pethome/ExpBar.h"
#include "game/pethome/PetNameDialog.h"
#include "game/ui/Fonts.h"

namespace game {

PetInfoView* PetInfoView::create() {
    auto* view = new PetInfoView();
    if (!view->init()) {
        view->release();
        return nullptr;
    }
    view->autorelease();
    return view;
}

bool PetInfoView::init() {
    if (!Widget::init())
        return false;
    setContentSize({kWidth, kHeight});
    setAnchorPoint({0.5f, 0.5f});
    setCascadeOpacityEnabled(true);
    setTouchEnabled(true);
    setSwallowTouches(true);
    auto* bg = eng::Scale9Sprite::createWithSpriteFrameName("pet/info_bg.png", eng::Rect(42, 9, 56, 72));
    // The background is required, and without it create() returns null; the pencil below is
    // optional.
    if (!bg)
        return false;
    bg->setContentSize({kWidth, kHeight});
    bg->setPosition(kWidth / 2, kHeight / 2);
    addChild(bg);
    // The pencil sits at the badge's right end, where it marks the whole badge as the way to rename.
    if (auto* rename = eng::Sprite::createWithSpriteFrameName("pet/info_rename.png")) {
        rename->setPosition(kWidth - 44.f, kHeight / 2 + 2.f);
        addChild(rename, 1);
    }
    name_ = eng::Label::createWithTTF("", defaultBoldFontName(), 20.f);
    name_->setTextColor(eng::Color4B::fromArgb(0xFF333333));
    name_->setAnchorPoint({0.f, 1.f});
    name_->setPosition(40.f, kHeight - 20.f);
    addChild(name_, 1);
    addClickEventListener([this](eng::Widget*) {
        Sounds::playEffect(Sounds::kClick);
        // The dialog may fail to open, and then there is nothing to refresh after.
        if (PetNameDialog* dialog = PetNameDialog::show())
            dialog->setDismissCallback([this] { refresh(); });
    });
    refresh();
    return true;
}

void PetInfoView::onPressStateChanged(bool highlighted) {
    // The children fade along with the badge because init() turns cascading opacity on; 153 of 255
    // is 60 %.
    setOpacity(highlighted ? kPressedOpacity : 255);
}

void PetInfoView::refresh() {
    PetData* pet = PetData::load();
    name_->setString(pet->getName());
    // Both state lines are taken down before one is built, so they never show together. The
    // pointers do not own their nodes and are cleared as soon as the node leaves its parent, since
    // it may be destroyed then.
    if (expBar_) {
        expBar_->removeFromParent();
        expBar_ = nullptr;
    }
    if (travelling_) {
        travelling_->removeFromParent();
        travelling_ = nullptr;
    }
    if (pet->isHome()) {
        expBar_ = ExpBar::create();
        // The bar may be missing, so getExpBar() can return null even for a dog at home.
        if (expBar_) {
            expBar_->setPosition(40.f, 24.f + ExpBar::kHeight / 2);
            addChild(expBar_, 1);
        }
    } else {
        travelling_ = eng::Label::createWithTTF(L_STR(25), defaultBoldFontName(), 18.f);
        travelling_->setTextColor(eng::Color4B::fromArgb(0xFFA1A1A1));
        travelling_->setAnchorPoint({0.f, 0.f});
        travelling_->setPosition(40.f, 24.f);
        addChild(travelling_, 1);
    }
}

} // namespace game
