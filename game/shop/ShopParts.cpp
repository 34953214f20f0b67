/*
 * Creates a label or sprite, places it and hands it to its parent in one call, returning the
 * pointer for further changes.
 */
#include "game/shop/ShopParts.h"

#include "engine/nodes/Label.h"
#include "engine/nodes/Sprite.h"
#include "game/ui/Fonts.h"

namespace game {

eng::Label* addShopLabel(eng::Node* parent, const std::string& text, float size, uint32_t argb, eng::Vec2 at,
                         int z) {
    eng::Label* label = eng::Label::createWithTTF(text, defaultBoldFontName(), size);
    label->setTextColor(eng::Color4B::fromArgb(argb));
    label->setAnchorPoint({0.5f, 0.5f});
    label->setPosition(at);
    parent->addChild(label, z);
    return label;
}

// The check precedes every use of the sprite, so a missing frame costs just the picture; callers
// that keep the result must test it for null.
eng::Sprite* addShopSprite(eng::Node* parent, const std::string& frame, eng::Vec2 at, float scale, int z) {
    eng::Sprite* sprite = eng::Sprite::createWithSpriteFrameName(frame);
    if (!sprite)
        return nullptr;
    sprite->setPosition(at);
    sprite->setScale(scale);
    parent->addChild(sprite, z);
    return sprite;
}

} // namespace game
