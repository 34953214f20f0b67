#pragma once

#include <cstdint>
#include <string>

namespace game {

// Where a level came from: the kind of list that delivered it.
enum class LevelDataSourceType : int32_t {
    Unknown = 0,
    Mine = 1,
    Liked = 2,
    Builtin = 3,
    Trending = 4,
    Recent = 5,
    User = 6,
    Spam = 7,
    Admin = 8,
    Daily = 9,
    Special = 10,
    Legacy = 11,
};

// "Unknown", "Mine", ... ; empty for a value outside the enumeration.
std::string getDataSourceName(LevelDataSourceType type);

} // namespace game
