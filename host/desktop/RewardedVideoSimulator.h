#pragma once

namespace desktop {

// The desktop's stand-in for an advertising kit's rewarded videos. It has no video to show yet, so it
// is never ready, and a request to show one is answered at once (on the next frame, as a kit would
// answer) with the "failed" callback, which the game treats as a video that could not be played.
class RewardedVideoSimulator {
public:
    bool isReady(int kind) const;
    void show(int kind);
};

} // namespace desktop
