#pragma once

namespace game {

// Told after a rewarded video of any unit was watched to the end and its own reward (if any) granted.
class AdListener {
public:
    virtual ~AdListener() = default;
    virtual void onRewardReceived(int unit) = 0;
    // Told when the video of `unit` closed before its end (`failed` false) or could not be shown (`failed`
    // true): nothing was granted.
    virtual void onRewardMissed(int /*unit*/, bool /*failed*/) {}
};

} // namespace game
