/*
 * Turns a level source into its text by using the value as an index into a table kept in the
 * enumeration's order.
 */
#include "game/model/LevelDataSourceType.h"

namespace game {

std::string getDataSourceName(LevelDataSourceType type) {
    static const char* const kNames[] = {"Unknown", "Mine", "Liked", "Builtin", "Trending", "Recent",
                                         "User",    "Spam", "Admin", "Daily",   "Special",  "Legacy"};
    const int value = int(type);
    return value >= 0 && value < int(std::size(kNames)) ? kNames[value] : "";
}

} // namespace game
