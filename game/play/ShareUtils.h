#pragma once

#include "game/ui/ShareImage.h"

#include <functional>
#include <string>

namespace eng {
class Node;
}

namespace game {

class LevelData;

// Shares the level's link through a social platform (a kSocialPlatform value) with a message in the
// player's language (Chinese for the Chinese platforms): the player's own level invites others to solve
// it; any other level brags about it, in Chinese with the player's recorded time.
void shareLevel(LevelData* level, int platform);
// The message shareLevel sends.
std::string getShareMessage(const LevelData* level, int platform);

} // namespace game
