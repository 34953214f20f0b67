#pragma once

#include <cstdint>

namespace game {

// Level ids: the packaged levels use 1..99,999; levels of the game server start at 100,000. 0 means a
// level that has no id yet (a fresh editor level).
constexpr int32_t kFirstBuiltinLevelId = 1;
constexpr int32_t kLastBuiltinLevelId = 99'999;
constexpr int32_t kFirstServerLevelId = 100'000;

constexpr bool isBuiltinLevelId(int32_t id) {
    return id >= kFirstBuiltinLevelId && id <= kLastBuiltinLevelId;
}
constexpr bool isServerLevelId(int32_t id) {
    return id >= kFirstServerLevelId;
}

} // namespace game
