#include "game/social/FriendContent.h"

#include "game/social/FriendGallery.h"

namespace game {

FriendContent* FriendContent::create() {
    auto* content = new FriendContent();
    if (!content->initWithTitles({81, 82})) {
        content->release();
        return nullptr;
    }
    content->autorelease();
    return content;
}

eng::Node* FriendContent::createContent(int index) {
    return FriendGallery::create(index == 0 ? FriendGallery::kFollowing : FriendGallery::kFans, getPageSize());
}

} // namespace game
