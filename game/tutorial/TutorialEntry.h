#pragma once

namespace eng {
class Scene;
}

namespace game {

// The first-run story (the box puzzle, the dog, its name and the player's birthday) as a new scene,
// autoreleased; null when its art is missing. It ends through the play button it points at.
eng::Scene* createTutorialScene();

} // namespace game
