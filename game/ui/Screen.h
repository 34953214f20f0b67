#pragma once

#include "engine/base/Geometry.h"

namespace eng {
class Node;
class Scene;
} // namespace eng

namespace game {

// The visible screen in design points, for laying out widgets. The origin is the lower-left corner.
eng::Size getScreenSize();
// The screen height.
float getTop();
// The margin kept free at the bottom edge (0: no banner is shown).
float getSafeBottom();
// Whether the screen is as tall as the phones with a notch at the top (taller than 2 : 1), whose top
// bars leave room for it.
bool hasTopNotch();
// The screen centre.
eng::Vec2 getCenter();
// The centre of a node's own box, in its own space.
eng::Vec2 getCenter(const eng::Node* node);
// The scene that is on screen now or about to be: a scene handed to replaceScene in this frame wins over
// the running one, and of a transition its incoming scene. Null before the first scene runs.
eng::Scene* getCurrentScene();

} // namespace game
