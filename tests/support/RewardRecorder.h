#pragma once

#include "game/economy/VirtualItem.h"

#include <utility>
#include <vector>

namespace testsupport {

// Records every celebrated gain (type and count) instead of the installed reward animation while it
// lives, and puts that animation back afterwards.
class RewardRecorder {
public:
    RewardRecorder() {
        previous_ = game::RewardCelebration::install(
            [this](game::VirtualItemType type, int count) { shown.emplace_back(type, count); });
    }
    ~RewardRecorder() { game::RewardCelebration::install(std::move(previous_)); }
    RewardRecorder(const RewardRecorder&) = delete;
    RewardRecorder& operator=(const RewardRecorder&) = delete;

    std::vector<std::pair<game::VirtualItemType, int>> shown;

private:
    game::RewardCelebration::Handler previous_;
};

} // namespace testsupport
