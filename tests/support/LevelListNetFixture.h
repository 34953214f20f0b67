#pragma once

// Level lists and their screens against a scripted game server: the packaged sheets the galleries draw
// from, a headless app running an empty scene, the level and friend managers started afresh, and opened
// levels collected instead of played. A test class derives from it and signs the player in its own way
// (signInPlayer), before the managers start:
//
//   reply("GET", "/api/levels/recent", 200, body);
//   auto* gallery = add(LevelGallery::create({750, 1000}, LevelManager::getInstance().getRecents()));
//   settle();
#include "tests/support/GameServerFixture.h"
#include "tests/support/RecordingHost.h"
#include "tests/support/SavedSearchPaths.h"

#include "engine/base/AutoreleasePool.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/Scene.h"
#include "engine/testing/HeadlessApp.h"

#include <optional>
#include <string>
#include <vector>

namespace testsupport {

class LevelListNetFixture : public GameServerFixture {
protected:
    void SetUp() override;
    void TearDown() override;
    // Signs the player in (GameServerFixture::signIn) for the test class.
    virtual void signInPlayer() = 0;

    // Every request of that method and path answered with `status` and the JSON `body`.
    void reply(const std::string& method, const std::string& path, int status, const std::string& body);
    // Requests answered and the frames after them run.
    void settle();
    template <typename T>
    T* add(T* node) {
        scene_->addChild(node);
        return node;
    }

    eng::AutoreleasePool pool_;
    RecordingHost host_;
    std::optional<eng::HeadlessApp> app_;
    eng::RefPtr<eng::Scene> scene_;
    testsupport::SavedSearchPaths searchPaths_;
    std::vector<int> opened; // ids of the levels opened, in order
};

} // namespace testsupport
