/*
 * Draws one outfit item over the dog and keeps it in step with the dog's animation. Creation needs
 * the item's idle picture; after that setAnimationFrame() swaps the picture when the animation
 * changes and moves the sprite by a small offset for each frame.
 */
#include "game/pethome/DecorSprite.h"

#include "engine/render/SpriteFrameCache.h"
#include "game/pet/SkinManager.h"

namespace game {

namespace {

// Five frames shared by animations 0 and 1. The lengths here and below must match the frame bounds
// in setAnimationFrame.
const eng::Vec2 kIdleOffsets[] = {{0, 0}, {0, -1}, {0, 0}, {0, -1}, {0, 0}};
const eng::Vec2 kPushOffsets[] = {{0, 0}, {0, -1}, {0, -1}, {0, -1}};

} // namespace

DecorSprite* DecorSprite::create(uint32_t id) {
    auto* sprite = new DecorSprite();
    if (!sprite->initWithItem(id)) {
        sprite->release();
        return nullptr;
    }
    sprite->autorelease();
    return sprite;
}

bool DecorSprite::initWithItem(uint32_t id) {
    eng::SpriteFrame* frame =
        eng::SpriteFrameCache::getInstance().getSpriteFrameByName(SkinManager::getIdleImage(id));
    if (!frame || !initWithFrame(frame))
        return false;
    id_ = id;
    setPosition(kBaseX, kBaseY);
    return true;
}

void DecorSprite::setAnimationFrame(int anim, int frame) {
    // The picture is looked up only when the animation changes, so the frames within one animation
    // cost no more than a move.
    if (anim != lastAnim_) {
        lastAnim_ = anim;
        std::string picture;
        if (anim == 0 || anim == 1)
            picture = SkinManager::getIdleImage(id_);
        else if (anim == 4)
            picture = SkinManager::getPushImage(id_);
        else if (anim == 3)
            picture = SkinManager::getLayImage(id_);
        eng::SpriteFrame* art =
            picture.empty() ? nullptr : eng::SpriteFrameCache::getInstance().getSpriteFrameByName(picture);
        // An animation without a picture hides the item but keeps the sprite, so a later one can
        // show it again.
        setVisible(art != nullptr);
        if (art)
            setSpriteFrame(art);
        setPosition(kBaseX, kBaseY);
    }
    eng::Vec2 offset;
    // The bounds keep an unexpected frame number from reading past the table. For animation 4,
    // frame 1, the offset {0, -1} puts the sprite at (25, 30).
    if ((anim == 0 || anim == 1) && frame >= 0 && frame < 5)
        offset = kIdleOffsets[frame];
    else if (anim == 4 && frame >= 0 && frame < 4)
        offset = kPushOffsets[frame];
    setPosition(kBaseX + offset.x, kBaseY + offset.y);
}

} // namespace game
