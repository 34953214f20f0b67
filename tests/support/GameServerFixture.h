#pragma once

// A fresh install talking to a scripted game server: the storage fixture's writable directory and keys,
// plus a LoopbackServer whose "/api/" is the API base URL, no administrator token, and a signed-out
// account. Net tests of anything that talks to the game server derive from it:
//
//   server.on("GET", "/api/levels/hot", [](auto&) { return LoopbackReply::json(200, R"({"levels":[]})"); });
//   signIn("tok", 7);
//   ...issue requests...
//   finishRequests();   // every reply handled on the main thread
//   auto seen = server.requests();

#include "tests/support/GameStorageFixture.h"
#include "tests/support/LoopbackServer.h"

#include <cstdint>
#include <string>

namespace testsupport {

class GameServerFixture : public GameStorageFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // Stores an account with this session token and id in the account file, as a signed-in player has,
    // without telling anyone (the manager reads it on next use).
    void signIn(const std::string& token, uint32_t id = 1, bool thirdParty = false);
    // Waits until the HTTP worker (and every other worker) is idle, then runs the main-thread queue, so
    // every completion of the requests issued so far has run. Repeats while completions issue more.
    void finishRequests();
    // The API base URL the game uses: the server's "/api/".
    std::string apiBase() const { return server.url("/api/"); }

    LoopbackServer server;

private:
    std::string previousApiBase_;
    std::string previousAdminToken_;
};

} // namespace testsupport
