/*
 * Opens the gallery screens through free functions, so that callers need no gallery class.
 */
#include "game/gallery/GalleryEntry.h"

#include "game/gallery/AdminScene.h"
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

bool isAdminToolsAvailable() {
    return LevelManager::isAdminBuild();
}

bool openAdminTools(int page, int level) {
    if (!isAdminToolsAvailable())
        return false;
    // `level` counts from 1 and the scene from 0, so 3 asks for index 2, while 0 opens the page
    // without tools.
    AdminScene* scene = SceneStack::push<AdminScene>(kTransitionPushIn, kPushSeconds, page);
    if (scene && level > 0)
        scene->showToolsWhenListed(level - 1);
    return scene != nullptr;
}

eng::Node* createUserLevelGallery(User* user, float width, float height) {
    LevelGallery* gallery =
        LevelGallery::create({width, height}, LevelManager::getInstance().getUserLevels(user));
    // No tab view activates this gallery, so it is done here; without it the grid would never
    // load.
    if (gallery)
        gallery->active();
    return gallery;
}

} // namespace game
