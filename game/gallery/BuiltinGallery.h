#pragma once

#include "game/library/LevelDataChangedListener.h"
#include "game/ui/SceneState.h"
#include "game/ui/Stateful.h"

#include "engine/base/Geometry.h"
#include "engine/scene/Scene.h"

#include <functional>

namespace game {

class BuiltinDataSource;
class BuiltinGalleryView;
class CoinHudButton;
class KPQButton;
class HoledBackdrop;

// The gallery's place in the navigation history: the table's scroll offset.
class BuiltinGalleryState : public SceneState {
public:
    static BuiltinGalleryState* create(eng::Vec2 offset);
    eng::Scene* restore() override;
    eng::Vec2 offset;

protected:
    BuiltinGalleryState() = default;
};

// The packaged levels in their sections, from which the player picks a level: a back button, the coin
// badge and the table. It opens where the player is: at the level just finished (then it scrolls to a
// section that just opened and unlocks its cards), else at the first unfinished level (or the big
// puzzle still to do before it), else where the player left it.
class BuiltinGallery : public eng::Scene, public Stateful, public LevelDataChangedListener {
public:
    static constexpr uint32_t kBackgroundColor = 0xFFD1DEF2;
    static constexpr int kZButtons = 100;
    static constexpr float kUnlockScrollDelay = 0.5f;
    static constexpr float kUnlockItemsDelay = 1.0f;

    // Where the table opens: at a row, or at the saved offset.
    struct Opening {
        int section = 0;
        int row = 0;
        bool restoreOffset = false;
        int unlockingSection = -1;
    };
    // The opening rules for the list as it is now. `firstBigPuzzleToDo` is the number of the first big
    // puzzle not finished (kBigPuzzleCount when none is).
    static Opening openingFor(BuiltinDataSource* source, bool hasSavedOffset, int firstBigPuzzleToDo);
    // Which big puzzle is the first not finished; the big-puzzle progress answers once it exists. Until
    // one is installed no big puzzle counts as waiting, since none can be played from here.
    static void setFirstBigPuzzleToDo(std::function<int()> query);

    static BuiltinGallery* create(BuiltinGalleryState* state = nullptr);
    ~BuiltinGallery() override;

    SceneState* getState() override;
    void onEnter() override;
    void onExit() override;
    void onLevelDataChanged() override;

    BuiltinGalleryView* getView() const { return view_; }
    HoledBackdrop* getBackdrop() const { return backdrop_; }
    KPQButton* getBackButton() const { return back_; }
    CoinHudButton* getCoinButton() const { return coins_; }
    const Opening& getOpening() const { return opening_; }

protected:
    BuiltinGallery() = default;
    bool initWithState(BuiltinGalleryState* state);

private:
    void applyOpening(bool hasSavedOffset, eng::Vec2 offset);
    void clearLastFinish();
    void jumpToRow(int section, int row);

    BuiltinDataSource* source_ = nullptr;
    BuiltinGalleryView* view_ = nullptr;
    HoledBackdrop* backdrop_ = nullptr;
    KPQButton* back_ = nullptr;
    CoinHudButton* coins_ = nullptr;
    Opening opening_;
    bool listening_ = false;
    bool finishPending_ = false;
};

} // namespace game
