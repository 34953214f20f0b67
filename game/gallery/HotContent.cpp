/*
 * Supplies the pages of a two-tab view, building the one asked for at the view's page size.
 */
#include "game/gallery/HotContent.h"

#include "game/gallery/LevelGallery.h"
#include "game/gallery/PopularLevelGallery.h"
#include "game/library/LevelManager.h"

namespace game {

HotContent* HotContent::create() {
    auto* content = new HotContent();
    if (!content->initWithTitles({76, 77})) {
        content->release();
        return nullptr;
    }
    content->autorelease();
    return content;
}

// Index 0 is the popular page; any other index gets the recent levels.
eng::Node* HotContent::createContent(int index) {
    if (index == 0)
        return PopularLevelGallery::create(getPageSize());
    return LevelGallery::create(getPageSize(), LevelManager::getInstance().getRecents());
}

} // namespace game
