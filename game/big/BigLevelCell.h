#pragma once

#include "game/economy/AdListener.h"
#include "game/ui/TableViewCell.h"

#include "engine/base/RefPtr.h"

namespace eng {
class DrawNode;
class Label;
class Sprite;
} // namespace eng

namespace game {

class BigLevel;
class CardFace;
class KPQButton;

// The big-puzzle row of a built-in gallery section: a card titled "BIG PUZZLE" with the picture as far as
// it is done (completed slices in colour, animating; the others in their flat slice colours) and a play
// button ("PLAY NOW", "CONTINUE", "REPLAY"; "CONTINUE" with the video mark when the next slice takes a
// video). A locked cell shows only its padlock. A tap plays the next slice, asks before replaying a
// finished picture, or plays the unlock video first; on a locked cell it says how many levels are left.
class BigLevelCell : public TableViewCell, public AdListener {
public:
    static constexpr float kHeight = 707.f;
    static constexpr float kCardWidth = 690.f;
    static constexpr float kCardHeight = 680.f;

    static BigLevelCell* create();
    ~BigLevelCell() override;

    void bindData(BigLevel* level, bool locked);
    void onClick();
    void onRewardReceived(int unit) override;
    void startAnimating();
    void stopAnimating();
    // The lock pops off after `delay` seconds and the picture shows (the section just opened).
    void showUnlockAnimation(float delay);

    BigLevel* getLevel() const { return level_.get(); }
    bool isLocked() const { return locked_; }
    bool isWaitingForVideo() const { return waitingForVideo_; }
    KPQButton* getPlayButton() const { return playButton_.get(); }
    eng::Sprite* getLockIcon() const { return lock_.get(); }
    eng::DrawNode* getPicture() const { return picture_.get(); }
    int getFrame() const { return frame_; }

    void onEnter() override;
    void onExit() override;

protected:
    BigLevelCell() = default;
    bool initCell();

private:
    void refresh();
    void drawPicture();

    eng::RefPtr<BigLevel> level_;
    eng::RefPtr<KPQButton> card_;
    eng::RefPtr<eng::Sprite> lock_;
    eng::RefPtr<KPQButton> playButton_;
    eng::RefPtr<eng::DrawNode> picture_;
    CardFace* face_ = nullptr; // a child of the card
    eng::RefPtr<eng::Node> title_;
    bool locked_ = false;
    bool waitingForVideo_ = false;
    bool listening_ = false;
    int frame_ = 0;
};

} // namespace game
