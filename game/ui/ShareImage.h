#pragma once

#include "engine/base/Geometry.h"

#include <functional>
#include <string>

namespace eng {
class Node;
}

namespace game {

// Draws `node` off screen into an image of `size` (whole points) and saves it without alpha as
// "share/tessaly.jpg" in the writable directory, replacing an earlier one; `callback` gets the file's
// full path, or an empty one when it could not be written. The node is kept until then.
void saveShareImage(eng::Node* node, eng::Size size, std::function<void(const std::string&)> callback);

// The share buttons' image and name for a platform.
std::string getPlatformIcon(int platform);
std::string getPlatformName(int platform);

} // namespace game
