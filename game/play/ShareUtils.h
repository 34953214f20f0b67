#pragma once

#include "engine/base/Geometry.h"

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

// Draws `node` off screen into an image of `size` (whole points) and saves it without alpha as
// "share/tessaly.jpg" in the writable directory, replacing an earlier one; `callback` gets the file's
// full path, or an empty one when it could not be written. The node is kept until then.
void saveShareImage(eng::Node* node, eng::Size size, std::function<void(const std::string&)> callback);

// The share buttons' image and name for a platform.
std::string getPlatformIcon(int platform);
std::string getPlatformName(int platform);

} // namespace game
