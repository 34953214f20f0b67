#pragma once

#include "game/library/CommentListener.h"
#include "game/ui/KPQButton.h"

#include "engine/base/RefPtr.h"

namespace game {

class LevelData;

// Opens the level's comments; shows the comment count and follows it while on screen. In-game (the play
// screen's corner button, bold count on the icon) or in the level tool bar (count under the icon).
class CommentButton : public KPQButton, public CommentListener {
public:
    static CommentButton* create(bool inGame, LevelData* level);
    static CommentButton* createInGame(LevelData* level) { return create(true, level); }
    static CommentButton* createPreview(LevelData* level) { return create(false, level); }

    void onCommentChanged() override;
    bool isInGame() const { return inGame_; }

    void onEnter() override;
    void onExit() override;

protected:
    CommentButton() = default;
    ~CommentButton() override;
    bool init(bool inGame, LevelData* level);

private:
    eng::RefPtr<LevelData> level_;
    bool inGame_ = true;
    bool listening_ = false;
};

} // namespace game
