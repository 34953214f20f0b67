/*
 * Gives widget tests a headless engine that already runs one empty scene, with the sprite frames
 * of res/v2.plist loaded. Setup puts the search paths in place before it loads the frames.
 * Teardown drops the scene, drains the autorelease pool and then removes the frames.
 */
#pragma once

#include "engine/base/AutoreleasePool.h"
#include "engine/base/RefPtr.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/scene/Scene.h"
#include "engine/testing/HeadlessApp.h"
#include "tests/support/SavedSearchPaths.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace uitest {

// A running empty scene on the headless engine with the packaged UI art and fonts.
struct UiScene : testing::Test {
    void SetUp() override {
        searchPaths_.use();
        ASSERT_TRUE(eng::SpriteFrameCache::getInstance().addSpriteFramesWithFile("res/v2.plist"));
        scene = eng::Scene::create();
        app.runScene(scene.get());
        app.tick();
    }
    void TearDown() override {
        scene = nullptr;
        eng::AutoreleasePool::main().drain();
        eng::SpriteFrameCache::getInstance().removeSpriteFramesFromFile("res/v2.plist");
    }

    // The world position of a node's centre.
    static eng::Vec2 centreOf(const eng::Node* node) {
        eng::Size size = node->getContentSize();
        // The point is in the node's own space: an 80 x 40 node passes in (40, 20).
        return node->convertToWorldSpace({size.width * 0.5f, size.height * 0.5f});
    }
    void tapOn(const eng::Node* node) { app.tap(centreOf(node)); }

    eng::HeadlessApp app;
    // Declared after app, so it is destroyed before it.
    eng::RefPtr<eng::Scene> scene;

private:
    testsupport::SavedSearchPaths searchPaths_;
};

} // namespace uitest
