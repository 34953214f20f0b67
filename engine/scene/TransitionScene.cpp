/*
 * Holds the outgoing and incoming scenes while a switch runs and passes drawing and lifecycle
 * calls on to both, as neither is added as a child. finish marks the hand-over and asks the
 * director to put the incoming scene in place; onExit and cleanup read that mark to decide whether
 * the incoming scene lives on or leaves with the transition.
 */
#include "engine/scene/TransitionScene.h"

#include "engine/scene/Director.h"
#include "engine/scene/EventDispatcher.h"

namespace eng {

TransitionScene* TransitionScene::create(float duration, Scene* incoming) {
    auto* transition = new TransitionScene();
    if (!transition->initWithDuration(duration, incoming)) {
        transition->release();
        return nullptr;
    }
    transition->autorelease();
    return transition;
}

bool TransitionScene::initWithDuration(float duration, Scene* incoming) {
    if (!incoming || !Scene::init())
        return false;
    duration_ = duration;
    inScene_ = incoming;
    outScene_ = Director::getInstance()->getRunningScene();
    // With nothing running, the transition still gives the incoming scene the usual callbacks.
    if (!outScene_)
        outScene_ = Scene::create();
    // A scene cannot replace itself; create then returns null.
    return outScene_ != inScene_;
}

void TransitionScene::finish() {
    if (finished_)
        return;
    // Set before the director is asked for the switch, because onExit and cleanup choose by it.
    finished_ = true;
    for (Scene* scene : {inScene_.get(), outScene_.get()}) {
        scene->setVisible(true);
        scene->setPosition(Vec2());
        scene->setScale(1.f);
        scene->setRotation(0.f);
        scene->setOpacity(255);
    }
    outScene_->setVisible(false);
    Director::getInstance()->replaceScene(inScene_);
}

void TransitionScene::visit(Renderer& renderer, const AffineTransform& parentToWorld, uint32_t parentFlags) {
    Scene::visit(renderer, parentToWorld, parentFlags);
    Scene* bottom = isInSceneOnTop() ? outScene_.get() : inScene_.get();
    Scene* top = isInSceneOnTop() ? inScene_.get() : outScene_.get();
    bottom->visit(renderer, parentToWorld, parentFlags);
    top->visit(renderer, parentToWorld, parentFlags);
}

void TransitionScene::onEnter() {
    Scene::onEnter();
    Director::getInstance()->getEventDispatcher()->setEnabled(false);
    outScene_->onExitTransitionDidStart();
    inScene_->onEnter();
}

void TransitionScene::onExit() {
    Scene::onExit();
    Director::getInstance()->getEventDispatcher()->setEnabled(true);
    // The empty scene made when nothing was running was never entered, so it gets no onExit.
    if (outScene_->isRunning())
        outScene_->onExit();
    if (finished_)
        inScene_->onEnterTransitionDidFinish();
    else if (inScene_->isRunning())
        inScene_->onExit();
}

void TransitionScene::cleanup() {
    Scene::cleanup();
    outScene_->cleanup();
    // After finish the incoming scene goes on running and must keep what cleanup would take away.
    if (!finished_)
        inScene_->cleanup();
}

} // namespace eng
