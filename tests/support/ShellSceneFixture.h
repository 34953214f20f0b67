#pragma once

#include "engine/base/Geometry.h"
#include "engine/testing/HeadlessApp.h"
#include "game/shell/SplashScene.h"

#include "tests/support/GameStorageFixture.h"
#include "tests/support/RecordingHost.h"
#include "tests/support/SavedSearchPaths.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace eng {
class Node;
}

namespace testsupport {

// An account whose sign-in answers when the test says so.
struct ScriptedAccount {
    bool signedIn = false;
    bool signedInBy3rdParty = false;
    int signInCalls = 0;
    std::function<void(bool)> pending;

    game::SplashScene::Account hooks();
    // Answers the sign-in in progress; false when none is.
    bool answer(bool ok);
};

// The packaged resources on the search path with none of the sprite sheets loaded, as at launch; the
// search path comes back when it goes.
class PackagedResources {
public:
    PackagedResources();
    ~PackagedResources();
    PackagedResources(const PackagedResources&) = delete;
    PackagedResources& operator=(const PackagedResources&) = delete;

private:
    SavedSearchPaths searchPaths_;
};

// The game's screens on the headless engine with the packaged resources: a fresh install (settings, save
// files, no sprite sheets loaded), an empty navigation history, a recording host, a scripted account, and
// a game server that cannot be reached.
class ShellSceneFixture : public GameStorageFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // Taps the middle of a node's box.
    void tapNode(const eng::Node* node);
    // Packaged levels 1 and 2 in the built-in archive, each a picture of three two-cell pieces (enough
    // for a drawing's result screen over its board).
    void packageTwoSmallLevels();

    std::optional<PackagedResources> resources;
    std::optional<eng::HeadlessApp> app;
    RecordingHost host;
    ScriptedAccount account;

private:
    std::string previousApiBase_;
};

// Taps the middle of a node's box.
void tapNode(eng::HeadlessApp& app, const eng::Node* node);

// Starts on the screen the directory names `name` (`--open NAME`); a failure says which screen and why.
testing::AssertionResult openScreen(const std::string& name);

} // namespace testsupport
