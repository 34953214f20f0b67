/*
 * Simulates rewarded videos by showing a card in the running scene and reporting its course to the
 * game through the ad bridge functions. show() only queues the request; play(), run later from the
 * main thread queue, either reports a failure or puts up a card and reports the start, and the
 * card's callbacks report completion and closing. `mode_` decides whether a video can play, and
 * `card_` marks one that is playing.
 */
#include "host/desktop/RewardedVideoSimulator.h"

#include "engine/base/Log.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "game/bridge/HostCallbacks.h"
#include "host/desktop/VideoCard.h"

namespace desktop {

std::optional<RewardedVideoSimulator::Mode> RewardedVideoSimulator::parseMode(const std::string& text) {
    if (text == "available")
        return Mode::kAvailable;
    if (text == "unavailable")
        return Mode::kUnavailable;
    if (text == "fail")
        return Mode::kFail;
    return std::nullopt;
}

const char* RewardedVideoSimulator::modeName(Mode mode) {
    switch (mode) {
    case Mode::kAvailable:
        return "available";
    case Mode::kUnavailable:
        return "unavailable";
    case Mode::kFail:
        return "fail";
    }
    return "available";
}

RewardedVideoSimulator::RewardedVideoSimulator() = default;

RewardedVideoSimulator::~RewardedVideoSimulator() {
    // Expires the weak pointers held by queued requests, so show()'s lambda does not call play()
    // on a destroyed object.
    alive_.reset();
    if (card_) {
        // The card's close report would reach a host that is going away: it is taken down silently.
        eng::RefPtr<VideoCard> card = std::move(card_);
        card->detach();
    }
}

bool RewardedVideoSimulator::isReady(int) const {
    // kFail counts as ready: the game may ask, and play() then reports the failure.
    return mode_ != Mode::kUnavailable;
}

void RewardedVideoSimulator::show(int kind) {
    // A kit answers later, never inside the call that asked.
    eng::MainThreadQueue::shared().post([this, kind, alive = std::weak_ptr<bool>(alive_)] {
        if (alive.lock())
            play(kind);
    });
}

void RewardedVideoSimulator::play(int kind) {
    eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
    // The state is looked at when the request runs, not when show() was called. Of two requests
    // queued together, the second fails while the first one's card is up.
    if (mode_ != Mode::kAvailable || card_ || !scene) {
        eng::log("ads: no rewarded video of kind %d can play (%s)", kind,
                 card_ ? "one is playing" : !scene ? "no scene" : modeName(mode_));
        Java_com_kpqplay_ad_AdProvider_onRewardAdFailed(kind);
        return;
    }
    card_ = VideoCard::create({
        [kind] { Java_com_kpqplay_ad_AdProvider_onRewardAdCompleted(kind); },
        [this, kind](bool watched) {
            eng::log("ads: video of kind %d closed %s", kind, watched ? "after the end" : "early");
            // Cleared before the game hears of the closing; while it is set, play() reports a
            // failure.
            card_ = nullptr;
            Java_com_kpqplay_ad_AdProvider_onRewardAdClosed(kind);
        },
    });
    scene->addChild(card_.get(), VideoCard::kZOrder);
    Java_com_kpqplay_ad_AdProvider_onRewardAdStarted(kind);
}

} // namespace desktop
