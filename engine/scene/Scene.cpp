/*
 * Builds scenes in two steps, construction and then init, so that a failed init releases the
 * half-made object and the caller gets null.
 */
#include "engine/scene/Scene.h"

#include "engine/scene/Director.h"

namespace eng {

Scene* Scene::create() {
    auto* scene = new Scene();
    if (!scene->init()) {
        scene->release();
        return nullptr;
    }
    scene->autorelease();
    return scene;
}

bool Scene::init() {
    if (!Node::init())
        return false;
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint({0.5f, 0.5f});
    setContentSize(Director::getInstance()->getWinSize());
    return true;
}

} // namespace eng
