/*
 * Forwards the requests of other features to the play screens, and holds the flows that need more
 * than one call. Those follow one path: check the request, load the level's picture, make a
 * GameScene in the reply and hand it to SceneStack. The callbacks hold references to the level or
 * the saved state, because they run after the function has returned. The screen directory's
 * openers replace the running scene, while a resumed puzzle is pushed on top of it.
 */
#include "game/play/PlayEntry.h"

#include "game/library/BuiltinDataSource.h"
#include "game/library/LevelData.h"
#include "game/library/LevelDataSource.h"
#include "game/library/LevelManager.h"
#include "game/model/LevelDataSourceType.h"
#include "game/online/User.h"
#include "game/play/BrickAnimation.h"
#include "game/play/CommentsDialog.h"
#include "game/play/GameOverLayer.h"
#include "game/play/GameScene.h"
#include "game/play/PlayProgress.h"
#include "game/play/PreviewLayer.h"
#include "game/play/RevealDialog.h"

#include "game/ui/ConfirmDialog.h"
#include "game/ui/SceneStack.h"

#include "engine/base/RefPtr.h"
#include "engine/scene/Director.h"

#include <memory>
#include <optional>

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

namespace {

// "UNFINISHED PUZZLE", "You left a puzzle unfinished. Go on where you stopped?", "NO, THANKS",
// "CONTINUE".
constexpr int kResumeTitle = 307;
constexpr int kResumeMessage = 308;
constexpr int kResumeNo = 309;
constexpr int kResumeYes = 192;

} // namespace

bool offerResume() {
    if (!PlayProgress::hasSaved())
        return false;
    std::optional<PlayProgress::State> state = PlayProgress::load();
    if (!state) {
        // A save that cannot be read is dropped, so that it is not tried again at the next call.
        PlayProgress::clear();
        return false;
    }
    // The state moves into shared storage because two callbacks, the answer and the load's reply,
    // need it after this function has returned.
    auto saved = std::make_shared<PlayProgress::State>(std::move(*state));
    ConfirmDialog::show(kResumeTitle, kResumeMessage, kResumeNo, kResumeYes, [saved](int result) {
        // Only the right button, labelled with kResumeYes, goes on; any other result forgets the
        // save.
        if (result != ConfirmDialog::kRight) {
            PlayProgress::clear();
            return;
        }
        eng::RefPtr<LevelData> level = saved->level;
        level->loadData([saved](bool ok) {
            // Both a picture that does not load and a state that createResumed() refuses arrive
            // below as a null scene.
            GameScene* scene = ok ? GameScene::createResumed(*saved) : nullptr;
            if (scene)
                SceneStack::push(scene, kTransitionFade, GameScene::kOpenFadeSeconds);
            else
                PlayProgress::clear(); // it no longer fits its level
        });
    });
    return true;
}

void showReveal(LevelData* level) {
    RevealDialog::show(level);
}

// True means only that the position exists and the load was started. When the load fails later,
// the running scene stays as it is.
bool openPlayerLevel(int position, bool solved) {
    BuiltinDataSource* builtin = LevelManager::getInstance().getKPQLevels();
    LevelDataSource* recent = LevelManager::getInstance().getDataSource(LevelDataSourceType::Recent);
    if (!builtin || !recent || position < 1 || position > builtin->getCount())
        return false;
    // Positions count from 1 and the list from 0: position 1 is entry 0, and getCount() is the
    // last one accepted.
    eng::RefPtr<LevelData> packaged = builtin->getLevels()[size_t(position - 1)];
    packaged->loadData([packaged, recent, solved](bool ok) {
        if (!ok)
            return;
        // Works on a copy, so the made-up id, likes and author do not reach the packaged level.
        eng::RefPtr<LevelData> level(packaged->copy());
        // Sets the copy apart from its original, so that findById() below can ask for it: packaged
        // id 12 becomes 900012. It has to be set before the level is appended.
        level->id = 900000 + packaged->id;
        level->likes = 12;
        level->commentCount = 3;
        level->user = User::create(77);
        level->user->name = "Ann";
        recent->append(level.get());
        GameScene* scene = GameScene::create(recent->findById(level->id));
        if (!scene)
            return;
        SceneStack::replaceRunning(scene);
        // The timer belongs to the new scene and is set after the scene was handed over, so
        // solving starts 0.2 seconds later rather than inside the load's reply.
        if (solved)
            scene->scheduleOnce([scene](float) { scene->solveNow(); }, 0.2f, "directory");
    });
    return true;
}

bool openDraftLevel(int position, bool naming) {
    BuiltinDataSource* builtin = LevelManager::getInstance().getKPQLevels();
    LevelDataSource* mine = LevelManager::getInstance().getMyLevels();
    if (!builtin || !mine || position < 1 || position > builtin->getCount())
        return false;
    eng::RefPtr<LevelData> packaged = builtin->getLevels()[size_t(position - 1)];
    // Keeps the player's list alive until the picture has loaded.
    eng::RefPtr<LevelDataSource> own(mine);
    packaged->loadData([packaged, own, naming](bool ok) {
        if (!ok)
            return;
        // As the editor hands a drawing to its trial play: of the player's list, not in it yet.
        eng::RefPtr<LevelData> level(packaged->copy());
        level->id = 0;
        // PlayProgress::save() skips a level with this flag, so a trial play does not overwrite
        // the saved puzzle.
        level->isTestPlay = true;
        level->source = own.get();
        level->user = own->getUser();
        GameScene* scene = GameScene::create(level.get());
        if (!scene)
            return;
        SceneStack::replaceRunning(scene);
        scene->scheduleOnce(
            [scene, naming](float) {
                scene->solveNow();
                if (!naming)
                    return;
                // The result layer is looked up 0.1 seconds after solving, about 0.3 seconds after
                // the scene was handed over, and may still be null. A key of its own keeps this
                // timer apart from the one now running.
                scene->scheduleOnce(
                    [scene](float) {
                        if (GameOverLayer* layer = scene->getGameOverLayer())
                            layer->showUploadDialogDelayed(0.f);
                    },
                    0.1f, "directory-naming");
            },
            0.2f, "directory");
    });
    return true;
}

void showRevealPicture(eng::Node* picture, const std::string& name) {
    RevealDialog::showPicture(picture, name);
}

// Without a parent nothing happens. The bricks are added to it before they start, and the delay is
// counted from this call.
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
    // The reply holds the level, and so does the timer below, which keeps it valid until `then`
    // has been called.
    level->loadData([level, solved, then](bool ok) {
        GameScene* scene = ok ? GameScene::create(level.get()) : nullptr;
        if (!scene)
            return;
        SceneStack::replaceRunning(scene);
        // Solving comes before `then`, so `then` finds the puzzle already solved when both are
        // asked for. With neither, no timer is set.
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
