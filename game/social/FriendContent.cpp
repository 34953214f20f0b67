/*
 * Hosts the two friend pages and recomputes both titles' red dots from the FriendManager whenever
 * one of its listener calls arrives.
 */
#include "game/social/FriendContent.h"

#include "game/online/FriendManager.h"
#include "game/social/FriendGallery.h"
#include "game/ui/TextButton.h"

namespace game {

FriendContent* FriendContent::create() {
    auto* content = new FriendContent();
    if (!content->initWithTitles({81, 82})) {
        content->release();
        return nullptr;
    }
    FriendManager::getInstance().addListener(content);
    // Sets the first state of the dots without waiting for a change; the titles must exist by now.
    content->updateRedPoints();
    content->autorelease();
    return content;
}

// Also runs when creation failed before the listener was added, so removal has to accept an
// unknown listener.
FriendContent::~FriendContent() {
    FriendManager::getInstance().removeListener(this);
}

void FriendContent::updateRedPoints() {
    const FriendManager& friends = FriendManager::getInstance();
    if (TextButton* following = getTitle(FriendGallery::kFollowing))
        following->showRedPoint(friends.getAllNewCreateCount() > 0);
    if (TextButton* fans = getTitle(FriendGallery::kFans))
        fans->showRedPoint(!friends.getNewFans().empty());
}

eng::Node* FriendContent::createContent(int index) {
    return FriendGallery::create(index == 0 ? FriendGallery::kFollowing : FriendGallery::kFans,
                                 getPageSize());
}

} // namespace game
