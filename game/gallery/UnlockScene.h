#pragma once

#include "game/ui/SceneState.h"
#include "game/ui/Stateful.h"

#include "engine/base/RefPtr.h"
#include "engine/scene/Scene.h"

namespace game {

class KPQButton;
class LevelData;
class LevelThumb2;

// The offer to unlock one locked level with a rewarded video: the level's thumbnail in a locked frame,
// its author, "Watch a video to unlock this puzzle for free" and the "UNLOCK" button. The thumbnail and
// the button start the video; the close button fades the offer out and returns.
class UnlockScene : public eng::Scene, public Stateful {
public:
    static constexpr uint32_t kBackgroundColor = 0xFF2E3B55;
    static constexpr float kFadeDelay = 0.4f;
    static constexpr float kFadeInSeconds = 0.4f;
    static constexpr float kFadeOutSeconds = 0.8f;
    static constexpr float kCloseSeconds = 1.2f;

    static UnlockScene* create(LevelData* level);

    // Fades out, then returns to the screen underneath.
    void close();
    // Starts the unlock video for the level.
    void unlock();

    SceneState* getState() override;

    LevelData* getLevel() const { return level_.get(); }
    eng::Node* getContent() const { return content_; }
    KPQButton* getUnlockButton() const { return unlock_; }
    KPQButton* getCloseButton() const { return close_; }
    bool isClosing() const { return closing_; }

protected:
    UnlockScene() = default;
    bool initWithLevel(LevelData* level);

private:
    eng::RefPtr<LevelData> level_;
    eng::Node* content_ = nullptr;
    KPQButton* unlock_ = nullptr;
    KPQButton* close_ = nullptr;
    bool closing_ = false;
};

} // namespace game
