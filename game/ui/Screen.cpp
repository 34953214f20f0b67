/*
 * Answers layout questions from the director's visible size, read anew on each call, and finds the
 * scene to which new nodes should be added.
 */
#include "game/ui/Screen.h"

#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/TransitionScene.h"

namespace game {

eng::Size getScreenSize() {
    return eng::Director::getInstance()->getVisibleSize();
}

float getTop() {
    return getScreenSize().height;
}

float getSafeBottom() {
    return 0.f;
}

bool hasTopNotch() {
    // The comparison is strict: 750 x 1500 gives false, 750 x 1624 gives true.
    eng::Size size = getScreenSize();
    return size.height > size.width * 2.f;
}

eng::Vec2 getCenter() {
    eng::Size size = getScreenSize();
    return {size.width * 0.5f, size.height * 0.5f};
}

eng::Vec2 getCenter(const eng::Node* node) {
    eng::Size size = node->getContentSize();
    return {size.width * 0.5f, size.height * 0.5f};
}

eng::Scene* getCurrentScene() {
    eng::Director* director = eng::Director::getInstance();
    // A loop, so a transition nested in another is unwrapped too; a null scene fails the cast and
    // is returned.
    eng::Scene* scene = director->getNextScene() ? director->getNextScene() : director->getRunningScene();
    // A transition hands over to its incoming scene: what is added to the transition itself goes with it.
    while (auto* transition = dynamic_cast<eng::TransitionScene*>(scene))
        scene = transition->getInScene();
    return scene;
}

} // namespace game
