#include "game/play/PlayEntry.h"

#include "game/play/CommentsDialog.h"
#include "game/play/GameScene.h"
#include "game/play/PreviewLayer.h"

namespace game {

void openLevel(LevelData* level) {
    GameScene::open(level);
}

void showPreview(LevelData* level) {
    PreviewLayer::show(level);
}

void showComments(LevelData* level) {
    CommentsDialog::show(level);
}

} // namespace game
