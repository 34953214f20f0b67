#pragma once

#include "engine/base/RefPtr.h"

#include <memory>
#include <optional>
#include <string>

namespace desktop {

class VideoCard;

// The desktop's stand-in for an advertising kit's rewarded videos, answering through the host callbacks
// as a kit would. What it does is chosen by the `rewardedVideos` setting:
//
// - "available" (the default): every kind is ready; a video is a full-window card with a five-second
//   countdown (VideoCard). The kit reports it started, completed when the countdown ends, and closed when
//   the card goes, so closing it early gives nothing.
// - "unavailable": nothing is ready, and a request is answered on the next frame with "failed".
// - "fail": every kind claims to be ready, but a request still fails on the next frame (a kit whose
//   video cannot load).
//
// Main thread.
class RewardedVideoSimulator {
public:
    enum class Mode { kAvailable, kUnavailable, kFail };

    // "available", "unavailable" or "fail"; nothing for any other text.
    static std::optional<Mode> parseMode(const std::string& text);
    static const char* modeName(Mode mode);

    RewardedVideoSimulator();
    ~RewardedVideoSimulator();

    void setMode(Mode mode) { mode_ = mode; }
    Mode getMode() const { return mode_; }

    bool isReady(int kind) const;
    void show(int kind);
    // The card on screen, if any.
    VideoCard* getCard() const { return card_.get(); }

private:
    void play(int kind);

    Mode mode_ = Mode::kAvailable;
    // Answers still queued when the simulator goes are dropped.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    eng::RefPtr<VideoCard> card_;
};

} // namespace desktop
