#pragma once

#include "game/economy/AdListener.h"

#include "engine/base/RefPtr.h"
#include "engine/scene/Scene.h"

namespace game {

class BigLevel;
class BigLevelWidget;
class KPQButton;

// The whole big puzzle between slices: the picture as far as it is done, a back button to the screen
// below (the gallery) and a flickering button that plays the next slice ("PLAY NOW" before the first,
// "CONTINUE" after, with the video mark when the slice takes a video). It never goes on the scene
// stack: it replaces the slice screen and the slice screen replaces it.
class BigPreviewScene : public eng::Scene, public AdListener {
public:
    static constexpr uint32_t kBackgroundColor = 0xFFD1DEF2;
    static constexpr uint32_t kButtonTextColor = 0xFF71200B;
    static constexpr int kZMenu = 100;
    static constexpr float kPlaySeconds = 0.4f;

    // `arriving`: the slice just completed, which flies in with startEnterAnimation (-1: none).
    static BigPreviewScene* create(BigLevel* level, int arriving = -1);

    // After a completed slice: the slice flies in, the scene fades in over `seconds` / 2, and the
    // bricks of the reward fly after `seconds`.
    void startEnterAnimation(float seconds);
    // Plays the next slice, after a video when it takes one.
    void startPlay();
    void onRewardReceived(int unit) override;

    BigLevel* getLevel() const { return level_.get(); }
    BigLevelWidget* getWidget() const { return widget_.get(); }
    KPQButton* getPlayButton() const { return playButton_.get(); }
    KPQButton* getBackButton() const { return backButton_.get(); }
    bool isWaitingForVideo() const { return waitingForVideo_; }

    void onEnter() override;
    void onExit() override;

protected:
    BigPreviewScene() = default;
    ~BigPreviewScene() override;
    bool init(BigLevel* level, int arriving);

private:
    void play();

    eng::RefPtr<BigLevel> level_;
    eng::RefPtr<BigLevelWidget> widget_;
    eng::RefPtr<KPQButton> playButton_;
    eng::RefPtr<KPQButton> backButton_;
    eng::RefPtr<eng::Node> petSlot_;
    bool waitingForVideo_ = false;
    bool listening_ = false;
};

} // namespace game
