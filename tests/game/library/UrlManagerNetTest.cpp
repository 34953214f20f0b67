// Links as a table of inputs and outcomes, against a scripted game server: what opens, what is looked
// up, what goes to the browser and what is said in a toast. The screens are the UrlManager's hooks,
// recorded here; the host is a recording one.
#include "game/base/BuildConfig.h"
#include "game/base/ScreenHooks.h"
#include "game/base/StringTable.h"
#include "game/library/LevelData.h"
#include "game/library/UrlManager.h"
#include "game/online/User.h"
#include "tests/support/GameServerFixture.h"
#include "tests/support/RecordingHost.h"

#include "engine/base/AutoreleasePool.h"

#include <gtest/gtest.h>

using namespace game;
using testsupport::LoopbackReply;
using testsupport::RecordedRequest;
using Outcome = UrlManager::Outcome;

namespace {

// The hooks and screen handlers append to one list, so a test can compare the order of overlay,
// toast and screen across a whole lookup. The scripted server supplies the replies, and the
// recording host catches links sent to the browser.
class UrlManagerNetTest : public testsupport::GameServerFixture {
protected:
    // The base fixture starts first because the routes below are registered on its server. The
    // site addresses and handlers are process-wide, so their old values are kept for TearDown.
    void SetUp() override {
        GameServerFixture::SetUp();
        auto& config = nimbo::BuildConfig::shared();
        previousSite_ = config.webSiteUrl;
        previousAlt_ = config.webSiteAltUrl;
        config.webSiteUrl = "https://tessaly.example/";
        config.webSiteAltUrl = "https://www.tessaly.example/";
        // Installing returns the hooks that were replaced. The new ones capture this fixture, so
        // they must not stay installed after it is gone.
        previousHooks_ = UrlManager::installHooks({
            [this] { seen_.push_back("editor"); },
            [this](LevelData* level) {
                seen_.push_back("level " + std::to_string(level->id) + " " + level->getName() + " token=" +
                                level->helpToken);
            },
            [this](User* user) { seen_.push_back("player " + std::to_string(user->id)); },
            [this](const std::string& image, const std::string& action) {
                seen_.push_back("push " + image + " " + action);
            },
        });
        // The last handler runs its action immediately and ignores the text, so no test waits for
        // an answer from a player.
        previousScreen_ = ScreenHooks::install({[this] { seen_.push_back("wait"); },
                                                [this] { seen_.push_back("done"); },
                                                [this](const std::string& text) { seen_.push_back("toast " + text); },
                                                [](std::function<void()> action, const std::string&) { action(); }});
        // A reset manager holds links back as pending until openPendingUrl() is called. That call
        // comes at the end of the setup, once the hooks and routes are in place.
        UrlManager::getInstance().reset();
        server.on("GET", "/api/levels/code/AB12", [](const RecordedRequest&) {
            return LoopbackReply::json(
                200, R"({"id": 100044, "name": "Harbour", "shareCode": "AB12", "data": {"name": "Harbour",
                          "speed": 0.5, "shapes": [[[0, 0, 1]], [[1, 0, 2]], [[2, 0, 3]]]}})");
        });
        server.on("GET", "/api/levels/code/GONE", [](const RecordedRequest&) {
            return LoopbackReply::json(404, R"({"error": "not_found", "message": "no level has this code"})");
        });
        server.on("GET", "/api/user/code/U7", [](const RecordedRequest&) {
            return LoopbackReply::json(200, R"({"id": 1007, "name": "Bo"})");
        });
        server.on("GET", "/api/user/code/NOBODY", [](const RecordedRequest&) {
            return LoopbackReply::json(404, R"({"error": "not_found"})");
        });
        // A 500 must end in the network toast, whereas the not_found replies above lead to a toast
        // about the missing level or player.
        server.on("GET", "/api/levels/code/BROKEN", [](const RecordedRequest&) {
            return LoopbackReply::json(500, R"({"error": "internal"})");
        });
        UrlManager::getInstance().openPendingUrl(); // ready
    }
    void TearDown() override {
        // Outstanding replies are finished while the recording hooks still exist; a later one
        // would otherwise reach restored handlers. The base fixture is torn down last, after
        // everything that was set up on top of it.
        finishRequests();
        UrlManager::getInstance().reset();
        UrlManager::installHooks(std::move(previousHooks_));
        ScreenHooks::install(std::move(previousScreen_));
        auto& config = nimbo::BuildConfig::shared();
        config.webSiteUrl = previousSite_;
        config.webSiteAltUrl = previousAlt_;
        GameServerFixture::TearDown();
    }

    std::vector<std::string> seen_;
    testsupport::RecordingHost host_;
    eng::AutoreleasePool pool_;
    UrlManager::Hooks previousHooks_;
    ScreenHooks::Handlers previousScreen_;
    std::string previousSite_, previousAlt_;
};

} // namespace

TEST_F(UrlManagerNetTest, EachLinkHasItsOutcome) {
    // The expected toasts come from the string table, so the test does not depend on the wording
    // or language.
    const std::string missing = "toast " + L_STR(705);
    const std::string cannot = "toast " + L_STR(704);
    const std::string network = "toast " + L_STR(121);
    // Some rows turn on decoding. The token t%2B1 must arrive as t+1, decoded once. The code
    // ..%2F..%2Fadmin decodes to ../../admin and is encoded again with its dots and slashes
    // escaped, so it cannot climb out of the code path. Host names match regardless of case but
    // must match whole, so tessaly.example.evil goes to the browser.
    const struct {
        const char* url;
        Outcome outcome;
        std::vector<std::string> seen; // hooks, overlay and toasts, in order
        const char* request;           // the server path asked, or none
        bool browser;                  // handed to the host's browser
    } cases[] = {
        {"kpqplay://cobalith/edit", Outcome::kEditor, {"editor"}, nullptr, false},
        {"https://tessaly.example/share?code=AB12", Outcome::kShareLookup,
         {"wait", "done", "level 100044 Harbour token="}, "/api/levels/code/AB12", false},
        {"https://www.tessaly.example/share?code=AB12&token=t%2B1", Outcome::kShareLookup,
         {"wait", "done", "level 100044 Harbour token=t+1"}, "/api/levels/code/AB12", false},
        {"https://TESSALY.example/game/?code=AB12", Outcome::kShareLookup,
         {"wait", "done", "level 100044 Harbour token="}, "/api/levels/code/AB12", false},
        // A code of a level that no longer exists, and a server failure.
        {"https://tessaly.example/share?code=GONE", Outcome::kShareLookup, {"wait", "done", missing},
         "/api/levels/code/GONE", false},
        {"https://tessaly.example/share?code=BROKEN", Outcome::kShareLookup, {"wait", "done", network},
         "/api/levels/code/BROKEN", false},
        // A malformed code stays one path segment.
        {"https://tessaly.example/share?code=..%2F..%2Fadmin", Outcome::kShareLookup, {"wait", "done", network},
         "/api/levels/code/%2E%2E%2F%2E%2E%2Fadmin", false},
        {"https://tessaly.example/invite?user=U7", Outcome::kInviteLookup, {"wait", "done", "player 1007"},
         "/api/user/code/U7", false},
        {"https://tessaly.example/app/invite.html?user=NOBODY", Outcome::kInviteLookup,
         {"wait", "done", "toast " + L_STR(706)}, "/api/user/code/NOBODY", false},
        // Without its code, on another path or on another host: the browser.
        {"https://tessaly.example/share", Outcome::kBrowser, {}, nullptr, true},
        {"https://tessaly.example/invite?user=", Outcome::kBrowser, {}, nullptr, true},
        {"https://tessaly.example/about.html?code=AB12", Outcome::kBrowser, {}, nullptr, true},
        {"https://elsewhere.example/share?code=AB12", Outcome::kBrowser, {}, nullptr, true},
        {"http://tessaly.example.evil/share?code=AB12", Outcome::kBrowser, {}, nullptr, true},
        // Nothing a browser opens: said so.
        {"kpqplay://cobalith/other", Outcome::kRefused, {cannot}, nullptr, false},
        {"ftp://tessaly.example/share?code=AB12", Outcome::kRefused, {cannot}, nullptr, false},
        {"not a link", Outcome::kRefused, {cannot}, nullptr, false},
        {"", Outcome::kRefused, {cannot}, nullptr, false},
    };
    for (const auto& c : cases) {
        // The cases share one fixture, so the records are emptied before each link.
        seen_.clear();
        host_.clear();
        // The server's request list keeps growing over the cases, so each one is judged by the
        // difference from this count.
        const size_t before = server.requests().size();
        // The outcome is returned before the reply arrives: a lookup reports that it started, not
        // that it found anything. What was found shows in the recorded calls after
        // finishRequests().
        EXPECT_EQ(UrlManager::getInstance().open(c.url), c.outcome) << c.url;
        finishRequests();
        EXPECT_EQ(seen_, c.seen) << c.url;
        const auto requests = server.requests();
        if (c.request) {
            // A fatal check, because the next line reads the last request.
            ASSERT_EQ(requests.size(), before + 1) << c.url;
            EXPECT_EQ(requests.back().target, c.request) << c.url;
        } else {
            EXPECT_EQ(requests.size(), before) << c.url;
        }
        const auto links = host_.callsNamed("openLink");
        if (c.browser) {
            ASSERT_EQ(links.size(), 1u) << c.url;
            // The browser gets the link exactly as it was passed in.
            EXPECT_EQ(links[0].args, std::vector<std::string>{c.url});
        } else {
            EXPECT_TRUE(links.empty()) << c.url;
        }
    }
}

TEST_F(UrlManagerNetTest, LinksBeforeTheGameIsReadyWaitAndOnlyTheLastOpens) {
    UrlManager& links = UrlManager::getInstance();
    links.reset();
    EXPECT_EQ(links.open("https://tessaly.example/share?code=GONE"), Outcome::kPending);
    EXPECT_EQ(links.open("https://tessaly.example/share?code=AB12"), Outcome::kPending);
    // Gives a wrongly sent request the chance to arrive before the list is checked for emptiness.
    finishRequests();
    EXPECT_TRUE(server.requests().empty());
    // Opening the pending link also makes the manager ready. Only AB12 is requested, since the
    // second link replaced GONE.
    EXPECT_TRUE(links.openPendingUrl());
    finishRequests();
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].target, "/api/levels/code/AB12");
    EXPECT_EQ(seen_.back(), "level 100044 Harbour token=");
    EXPECT_FALSE(links.openPendingUrl()) << "nothing left";
}

// A message needs to be a JSON object with a non-empty img. An empty picture, text that is not
// JSON and a JSON array are each dropped without a toast, so the first message alone is recorded.
// Its action is handed to the hook as text.
TEST_F(UrlManagerNetTest, PushMessagesShowTheirPictureOrAreIgnored) {
    UrlManager& links = UrlManager::getInstance();
    links.handlePushMsg(R"({"type": "news", "img": "https://img.example/p.png", "action": "https://tessaly.example/share?code=AB12"})");
    links.handlePushMsg(R"({"type": "news", "img": ""})");
    links.handlePushMsg("not json");
    links.handlePushMsg("[1, 2]");
    EXPECT_EQ(seen_, std::vector<std::string>{"push https://img.example/p.png https://tessaly.example/share?code=AB12"});

    // Before the game is ready a message waits and wins over a waiting link (which stays).
    links.reset();
    links.open("https://tessaly.example/share?code=AB12");
    links.handlePushMsg(R"({"img": "https://img.example/q.png"})");
    // Removes the entry left by the first half of the test.
    seen_.clear();
    EXPECT_TRUE(links.openPendingUrl());
    // The message has no action, so the hook gets an empty string and the entry ends in a space.
    // It has no type either, which does not stop it from being shown.
    EXPECT_EQ(seen_, std::vector<std::string>{"push https://img.example/q.png "});
    EXPECT_EQ(links.getPendingUrl(), "https://tessaly.example/share?code=AB12");
}

// This test has no fixture, so it saves and restores the shared site address itself.
TEST(UrlManagerShareUrl, ShareLinksAreTheSitesSharePageAndReadBack) {
    auto& config = nimbo::BuildConfig::shared();
    const std::string previous = config.webSiteUrl;
    config.webSiteUrl = "https://tessaly.example/";
    const std::string url = UrlManager::getShareUrl("a b&c");
    // The ampersand must be escaped, or reading the link back would end the code at "a b".
    EXPECT_EQ(url, "https://tessaly.example/share?code=a%20b%26c");
    EXPECT_EQ(UrlManager::getQuery(url, "code"), "a b&c");
    // With a repeated key the first value wins. A missing key and text that is no link both give
    // an empty string.
    EXPECT_EQ(UrlManager::getQuery("https://x.example/?a=1&code=2&code=3", "code"), "2");
    EXPECT_EQ(UrlManager::getQuery("https://x.example/?a=1", "code"), "");
    EXPECT_EQ(UrlManager::getQuery("garbage", "code"), "");
    config.webSiteUrl = previous;
}
