#include "game/gallery/GalleryEntry.h"

#include "game/base/Sounds.h"
#include "game/gallery/BuiltinGallery.h"
#include "game/ui/KPQButton.h"
#include "game/ui/SceneStack.h"
#include "game/ui/Screen.h"

namespace game {

namespace {

constexpr float kPushSeconds = 0.15f;

} // namespace

void openBuiltinGallery() {
    SceneStack::push<BuiltinGallery>(kTransitionPushIn, kPushSeconds);
}

eng::Node* createGalleryButton() {
    KPQButton* button = KPQButton::create("gallery/btn_play.png");
    button->setName("galleryButton");
    button->setPosition(getCenter() - eng::Vec2(0, 120));
    button->setCallBack([](KPQButton*) {
        Sounds::playEffect(Sounds::kClick);
        openBuiltinGallery();
    });
    return button;
}

} // namespace game
