/*
 * Passes each call straight on to the editor scene or the upload dialog.
 */
#include "game/editor/EditorEntry.h"

#include "game/editor/EditorScene.h"
#include "game/editor/UploadDialog.h"

namespace game {

void openEditor() {
    EditorScene::showMine();
}

DialogBase* showUploadDialog(LevelData* level, float delay) {
    return UploadDialog::showDelayed(level, delay);
}

} // namespace game
