/*
 * Sizes and centres the button shared by level cards and routes its tap to the subclass's onTap.
 */
#include "game/gallery/LevelCard.h"

#include "game/library/LevelData.h"

namespace game {

bool LevelCard::initCard(eng::Size size) {
    if (!KPQButton::init(""))
        return false;
    setContentSize(size);
    setAnchorPoint({0.5f, 0.5f});
    setCallBack([this](KPQButton*) { onTap(); });
    return true;
}

} // namespace game
