#pragma once

#include "game/economy/AdListener.h"
#include "game/ui/KPQButton.h"

namespace game {

// The puzzle screen's preview button: shows the finished picture. Free until the first preview has been
// offered (the preview tip sets the "prew" setting); after that each puzzle screen asks for one video,
// and once it was watched previews in that screen are free.
class PreviewButton : public KPQButton, public AdListener {
public:
    static constexpr int kTagVideoIcon = 10;

    static PreviewButton* create();

    // Whether a press needs a video first.
    bool needWatchAd() const { return needAd_ && !unlocked_; }
    // "FREE" with the video icon, or "PREVIEW".
    void updateText(bool needAd);

    void onRewardReceived(int unit) override;
    // What a press does (also the keyboard's hint or preview key).
    void onPress();
    void onEnter() override;
    void onExit() override;

protected:
    PreviewButton() = default;
    bool init();

private:
    bool needAd_ = false;
    bool unlocked_ = false;
};

} // namespace game
