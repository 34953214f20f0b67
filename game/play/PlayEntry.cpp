#include "game/play/PlayEntry.h"

#include "game/play/CommentsDialog.h"
#include "game/play/GameScene.h"
#include "game/library/BuiltinDataSource.h"
#include "game/library/LevelData.h"
#include "game/library/LevelManager.h"
#include "game/play/PreviewLayer.h"
#include "game/play/BrickAnimation.h"
#include "game/play/RevealDialog.h"

#include "engine/base/RefPtr.h"
#include "engine/scene/Director.h"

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

void showReveal(LevelData* level) {
    RevealDialog::show(level);
}

void showRevealPicture(eng::Node* picture, const std::string& name) {
    RevealDialog::showPicture(picture, name);
}

void flyRewardBricks(eng::Node* parent, eng::Node* badge, float delay, int z) {
    if (!parent)
        return;
    if (BrickAnimation* bricks = BrickAnimation::create(badge)) {
        parent->addChild(bricks, z);
        bricks->startDelayed(delay);
    }
}

bool openPackagedLevel(int position, bool solved, void (*then)(LevelData*)) {
    BuiltinDataSource* source = LevelManager::getInstance().getKPQLevels();
    if (!source || position < 1 || position > source->getCount())
        return false;
    eng::RefPtr<LevelData> level = source->getLevels()[size_t(position - 1)];
    level->loadData([level, solved, then](bool ok) {
        GameScene* scene = ok ? GameScene::create(level.get()) : nullptr;
        if (!scene)
            return;
        eng::Director* director = eng::Director::getInstance();
        if (director->getRunningScene())
            director->replaceScene(scene);
        else
            director->runWithScene(scene);
        if (solved || then)
            scene->scheduleOnce(
                [scene, level, solved, then](float) {
                    if (solved)
                        scene->solveNow();
                    if (then)
                        then(level.get());
                },
                0.2f, "directory");
    });
    return true;
}

} // namespace game
