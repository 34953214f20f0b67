#include "game/big/BigCells.h"

#include "engine/nodes/Sprite.h"

namespace game {

eng::Sprite* createBigCell(uint32_t color) {
    eng::Sprite* cell = eng::Sprite::createWithSpriteFrameName("color/c_bg.png");
    if (!cell)
        return nullptr;
    if (eng::Sprite* mask = eng::Sprite::createWithSpriteFrameName("color/c_mask.png")) {
        const eng::Size size = cell->getContentSize();
        mask->setPosition(size.width / 2, size.height / 2);
        cell->addChild(mask);
    }
    // The shading fades with the brick (hint ghosts, the overview's arrivals) but keeps its own colour.
    cell->setCascadeOpacityEnabled(true);
    setBigCellColor(cell, color);
    return cell;
}

void setBigCellColor(eng::Sprite* cell, uint32_t color) {
    if (!cell)
        return;
    cell->setVisible(color != 0);
    cell->setColor(eng::Color3B(uint8_t(color >> 16), uint8_t(color >> 8), uint8_t(color)));
}

} // namespace game
