#pragma once

// The puzzle screen, its result screen and their dialogs against a scripted game server: player 7
// signed in, the level lists started afresh, the packaged sheets those screens draw from, a headless
// app and a recording host, and an empty scene for home (homeShown says whether one was asked for).
// A test class derives from it, runs its scene on app_ and drops its own nodes before TearDown:
//
//   scene_ = GameScene::create(level);
//   app_.runScene(scene_.get());
//   tap(findButton(scene_.get(), "DELETE"));
//   EXPECT_EQ(sent("DELETE", "/api/levels/100009"), 1u);
#include "tests/support/GameServerFixture.h"
#include "tests/support/RecordingHost.h"
#include "tests/support/SavedSearchPaths.h"

#include "engine/testing/HeadlessApp.h"

#include <cstddef>
#include <string>
#include <vector>

namespace eng {
class Node;
}

namespace testsupport {

class PlayNetFixture : public GameServerFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // Taps the middle of a node's box; fails the test when there is no node.
    void tap(const eng::Node* node);
    // How many requests of that method went to that target (path and query).
    size_t sent(const std::string& method, const std::string& target) const;

    eng::HeadlessApp app_;
    RecordingHost host_;
    bool homeShown_ = false;

private:
    testsupport::SavedSearchPaths searchPaths_;
};

} // namespace testsupport
