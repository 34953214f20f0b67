/*
 * Lays out the base for dialogs with the pet: a screen-sized content node holds the centred panel,
 * and the panel holds the dog. Subclasses pass the panel size to init and add their own nodes to
 * the panel afterwards.
 */
#include "game/shell/ui/PetDialog.h"

#include "engine/nodes/Scale9Sprite.h"
#include "engine/nodes/Sprite.h"
#include "game/shell/ui/Screen.h"

namespace game {

namespace {

// How far the dog's feet reach down over the panel's top edge.
constexpr float kDogOverlap = 28.f;

} // namespace

PetDialog* PetDialog::create(eng::Size size) {
    auto* dialog = new PetDialog();
    if (!dialog->init(size)) {
        dialog->release();
        return nullptr;
    }
    dialog->autorelease();
    return dialog;
}

bool PetDialog::init(eng::Size size) {
    if (!DialogBase::init(size))
        return false;
    setCancelable(false);
    return true;
}

eng::Node* PetDialog::createContent(eng::Size size) {
    eng::Node* content = eng::Node::create();
    content->setAnchorPoint({0.5f, 0.5f});
    content->setContentSize(getScreenSize());
    content->setPosition(getCenter());
    // Set here and on the panel, so that a fade of the content passes through both levels down to
    // what the panel holds.
    content->setCascadeOpacityEnabled(true);

    panel_ = eng::Scale9Sprite::createWithSpriteFrameName("dialog/bg2.png", eng::Rect(348, 30, 10, 10));
    // A plain node stands in for missing art, so getPanel still gives subclasses something of the
    // right size to fill.
    if (!panel_)
        panel_ = eng::Node::create();
    panel_->setAnchorPoint({0.5f, 0.5f});
    panel_->setContentSize(size);
    panel_->setPosition(getCenter(content));
    panel_->setCascadeOpacityEnabled(true);
    content->addChild(panel_.get());

    if (eng::Sprite* dog = eng::Sprite::createWithSpriteFrameName("dialog/dog.png")) {
        float dogHeight = dog->getContentSize().height;
        // For a panel 400 high and a dog 100 high the centre is at 400 + 50 - 28 = 422, so the
        // feet end at 372, 28 below the panel's top edge.
        dog->setPosition(size.width * 0.5f, size.height + dogHeight * 0.5f - kDogOverlap);
        panel_->addChild(dog, 1);
    }
    return content;
}

} // namespace game
