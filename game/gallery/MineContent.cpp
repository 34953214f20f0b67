/*
 * Supplies the pages of a three-tab view: two level galleries fed by LevelManager and a message
 * list, each built to the current page size.
 */
#include "game/gallery/MineContent.h"

#include "game/gallery/LevelGallery.h"
#include "game/gallery/MessageListView.h"
#include "game/library/LevelManager.h"

namespace game {

MineContent* MineContent::create() {
    auto* content = new MineContent();
    if (!content->initWithTitles({78, 79, 80})) {
        content->release();
        return nullptr;
    }
    content->autorelease();
    return content;
}

eng::Node* MineContent::createContent(int index) {
    switch (index) {
    case 0:
        return LevelGallery::create(getPageSize(), LevelManager::getInstance().getMyLevels());
    case 1:
        return LevelGallery::create(getPageSize(), LevelManager::getInstance().getLiked());
    // Index 2 and every other value end here, so a fourth title would need its own case above.
    default:
        return MessageListView::create(getPageSize());
    }
}

} // namespace game
