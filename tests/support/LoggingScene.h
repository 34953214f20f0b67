/*
 * Records the order of scene life-cycle callbacks as text, such as "A enter", so tests can compare
 * whole sequences. Entering callbacks log after the base class has run, leaving ones before it.
 */
#pragma once

#include "engine/scene/Scene.h"

#include <string>
#include <vector>

namespace testsupport {

// A scene that writes its life-cycle callbacks, prefixed with its name, to a shared log.
class LoggingScene : public eng::Scene {
public:
    using Log = std::vector<std::string>;

    // The log is borrowed and must be non-null and outlive the scene, as cleanup still writes to
    // it. The scene is autoreleased: a caller that keeps it has to retain it.
    static LoggingScene* create(const std::string& name, Log* log) {
        auto* scene = new LoggingScene();
        scene->init();
        scene->setName(name);
        scene->log_ = log;
        scene->autorelease();
        return scene;
    }
    void onEnter() override {
        Scene::onEnter();
        log_->push_back(getName() + " enter");
    }
    void onEnterTransitionDidFinish() override {
        Scene::onEnterTransitionDidFinish();
        log_->push_back(getName() + " did finish");
    }
    void onExitTransitionDidStart() override {
        log_->push_back(getName() + " did start");
        Scene::onExitTransitionDidStart();
    }
    void onExit() override {
        log_->push_back(getName() + " exit");
        Scene::onExit();
    }
    void cleanup() override {
        log_->push_back(getName() + " cleanup");
        Scene::cleanup();
    }

private:
    Log* log_ = nullptr;
};

} // namespace testsupport
