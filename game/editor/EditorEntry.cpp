#include "game/editor/EditorEntry.h"

#include "game/editor/EditorScene.h"

namespace game {

void openEditor() {
    EditorScene::showMine();
}

} // namespace game
