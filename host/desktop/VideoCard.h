#pragma once

#include "engine/base/RefPtr.h"
#include "engine/nodes/LayerColor.h"
#include "engine/scene/EventListenerKeyboard.h"
#include "engine/scene/EventListenerTouchOneByOne.h"

#include <functional>

namespace eng {
class Label;
class LayerColor;
} // namespace eng

namespace desktop {

// The desktop's stand-in for a rewarded video: a full-window card in which a little pixel picture
// assembles itself tile by tile while a countdown runs, with a close button in the corner. It takes every
// touch and the back key while it shows. When the countdown ends it reports the video watched to the end
// and closes itself a moment later; the close button (or the back key) closes it at any time.
class VideoCard : public eng::LayerColor {
public:
    static constexpr float kDuration = 5.f;
    // How long the "reward earned" state stays before the card closes by itself.
    static constexpr float kLinger = 1.2f;
    static constexpr int kZOrder = 100000;
    static constexpr float kCloseSize = 84.f;

    struct Callbacks {
        std::function<void()> completed;
        // After the card left the screen; `watched` tells whether the countdown had ended.
        std::function<void(bool watched)> closed;
    };

    static VideoCard* create(Callbacks callbacks);

    // Closes now (the close button's action); only the first call counts.
    void close();
    // Leaves the screen without reporting anything (its kit is going away).
    void detach();
    bool isWatched() const { return watched_; }
    // The close button's centre in the card's (the window's) coordinates.
    eng::Vec2 getCloseButtonCenter() const;
    int getSecondsLeft() const;

    void onEnter() override;
    void onExit() override;

protected:
    VideoCard() = default;
    bool init(Callbacks callbacks);

private:
    void buildPicture(eng::Node* screen, float side);
    void tick(float dt);
    void finish();

    Callbacks callbacks_;
    eng::RefPtr<eng::EventListenerTouchOneByOne> touches_;
    eng::RefPtr<eng::EventListenerKeyboard> keys_;
    eng::Label* countdown_ = nullptr;
    eng::LayerColor* progress_ = nullptr;
    float progressWidth_ = 0.f;
    float elapsed_ = 0.f;
    bool watched_ = false;
    bool closed_ = false;
};

} // namespace desktop
