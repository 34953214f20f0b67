#include "game/pethome/PetHomeBg.h"

#include "engine/nodes/Sprite.h"
#include "engine/nodes/SpriteBatchNode.h"
#include "engine/scene/Director.h"
#include "game/pet/PetData.h"
#include "game/pet/SkinManager.h"

#include <algorithm>
#include <cmath>

namespace game {

PetHomeBg* PetHomeBg::create() {
    auto* bg = new PetHomeBg();
    if (!bg->init()) {
        bg->release();
        return nullptr;
    }
    bg->autorelease();
    return bg;
}

PetHomeBg::~PetHomeBg() {
    PetData::load()->removeListener(this);
}

bool PetHomeBg::init() {
    if (!Node::init())
        return false;
    setContentSize({kWidth, kHeight});
    setAnchorPoint({0.5f, 0.5f});
    const eng::Size screen = eng::Director::getInstance()->getVisibleSize();
    setPosition(screen.width / 2, screen.height / 2);
    for (uint32_t id : PetData::load()->getSkins())
        if (SkinManager::isHouseItem(id))
            addItem(id);
    return true;
}

void PetHomeBg::onEnter() {
    Node::onEnter();
    PetData::load()->removeListener(this);
    PetData::load()->addListener(this);
}

void PetHomeBg::onExit() {
    PetData::load()->removeListener(this);
    Node::onExit();
}

void PetHomeBg::onSkinItemAdded(uint32_t id) {
    if (SkinManager::isHouseItem(id))
        addItem(id);
}

void PetHomeBg::onSkinItemRemoved(uint32_t id) {
    if (SkinManager::isHouseItem(id))
        removeItem(id);
}

eng::Sprite* PetHomeBg::createBgSprite(const std::string& file) {
    eng::Sprite* sprite = eng::Sprite::create(file);
    if (!sprite)
        return nullptr;
    const eng::Size window = eng::Director::getInstance()->getVisibleSize();
    const eng::Rect full = sprite->getTextureRect();
    const float w = std::min(full.size.width, window.width);
    const float h = std::min(full.size.height, window.height);
    sprite->setTextureRect(eng::Rect(full.origin.x + (full.size.width - w) / 2,
                                     full.origin.y + (full.size.height - h) / 2, w, h));
    return sprite;
}

void PetHomeBg::setSky(uint32_t id) {
    if (sky_) {
        sky_->removeFromParent();
        sky_ = nullptr;
    }
    eng::Sprite* sky = createBgSprite(SkinManager::getBgImage(id));
    if (!sky)
        return;
    sky->setPosition(kWidth / 2, kHeight - sky->getContentSize().height / 2 - 2);
    addChild(sky, 0, int(id));
    sky_ = sky;
}

void PetHomeBg::setGround(uint32_t id) {
    if (ground_) {
        ground_->removeFromParent();
        ground_ = nullptr;
    }
    eng::Sprite* ground = createBgSprite(SkinManager::getBgImage(id));
    if (!ground)
        return;
    ground->setPosition(kWidth / 2, ground->getContentSize().height / 2 + 2);
    addChild(ground, 1, int(id));
    ground_ = ground;
}

eng::Node* PetHomeBg::createFloor(uint32_t id) {
    eng::SpriteBatchNode* batch = eng::SpriteBatchNode::create(SkinManager::getBgImage(id));
    if (!batch)
        return nullptr;
    const int columns = int(std::ceil(kWidth / kFloorTileWidth));
    const int rows = int(std::ceil(kFloorHeight / kFloorTileHeight));
    for (int i = 0; i < columns; ++i) {
        for (int j = 0; j < rows; ++j) {
            eng::Sprite* tile = eng::Sprite::createWithTexture(batch->getTexture());
            tile->setPosition((float(i) + 0.5f) * kFloorTileWidth,
                              kFloorHeight - kFloorTileHeight * (float(j) + 0.5f));
            batch->addSpriteChild(tile);
        }
    }
    return batch;
}

void PetHomeBg::addItem(uint32_t id) {
    switch (SkinManager::getType(id)) {
    case SkinManager::kSky:
        setSky(id);
        return;
    case SkinManager::kGround:
        setGround(id);
        return;
    case SkinManager::kFloor:
        if (eng::Node* floor = createFloor(id))
            addChild(floor, SkinManager::kFloor, int(id));
        return;
    default:
        if (eng::Sprite* item = eng::Sprite::create(SkinManager::getBgImage(id))) {
            item->setPosition(SkinManager::getSkinPosition(id));
            addChild(item, SkinManager::getSkinZOrder(id), int(id));
        }
        return;
    }
}

void PetHomeBg::removeItem(uint32_t id) {
    if (SkinManager::isFixedHouseItem(id))
        return; // sky and ground are only ever replaced
    removeChildByTag(int(id));
}

} // namespace game
