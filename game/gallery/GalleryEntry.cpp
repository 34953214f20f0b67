#include "game/gallery/GalleryEntry.h"

#include "game/gallery/BuiltinGallery.h"
#include "game/gallery/LevelGallery.h"
#include "game/library/LevelManager.h"
#include "game/ui/SceneStack.h"

namespace game {

namespace {

constexpr float kPushSeconds = 0.15f;

} // namespace

void openBuiltinGallery() {
    SceneStack::push<BuiltinGallery>(kTransitionPushIn, kPushSeconds);
}

eng::Node* createUserLevelGallery(User* user, float width, float height) {
    LevelGallery* gallery = LevelGallery::create({width, height}, LevelManager::getInstance().getUserLevels(user));
    if (gallery)
        gallery->active();
    return gallery;
}

} // namespace game
