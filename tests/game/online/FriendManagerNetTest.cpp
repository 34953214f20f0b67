/*
 * Runs the friend manager against a scripted loopback server and watches three results: its lists,
 * the notifications its listener hears and what it remembers across a restart. Each step scripts a
 * reply, starts a request and calls finishRequests() before looking at the outcome, because
 * results arrive asynchronously. Dropping the singleton and fetching it again stands for a new
 * start of the game, so whatever is still known afterwards came from storage.
 */
#include "game/online/FriendManager.h"

#include "game/online/UserCache.h"
#include "tests/support/GameServerFixture.h"
#include "tests/support/RecordingHost.h"

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Clock.h"
#include "engine/platform/AsyncTaskPool.h"
#include "engine/platform/FileUtils.h"

#include <gtest/gtest.h>

using namespace game;
using nlohmann::json;
using testsupport::LoopbackReply;
using testsupport::RecordedRequest;

namespace {

// Counts the notifications by kind, so tests can tell a silent change from an announced one, and a
// single call from a repeated one.
struct Heard : FriendListener {
    int friends = 0, fans = 0, recommendations = 0;
    size_t lastRecommended = 0;
    void onFriendsChanged() override { ++friends; }
    void onFansChanged() override { ++fans; }
    void onNewRecommendation(const std::vector<eng::RefPtr<User>>& users) override {
        ++recommendations;
        lastRecommended = users.size();
    }
};

// Builds the body of a list reply. people({5}) gives one user with id 5, name "P5" and
// created_count 0, wrapped in a "users" array.
std::string people(std::initializer_list<int> ids, int created = 0) {
    json users = json::array();
    for (int id : ids)
        users.push_back({{"id", id}, {"name", "P" + std::to_string(id)}, {"created_count", created}});
    return json{{"users", users}}.dump();
}

// Keeps the order of the list, so a comparison also checks where a user was inserted.
std::vector<uint32_t> idsOf(const std::vector<eng::RefPtr<User>>& users) {
    std::vector<uint32_t> ids;
    for (const auto& user : users)
        ids.push_back(user->id);
    return ids;
}

class FriendManagerNetTest : public testsupport::GameServerFixture {
protected:
    // The manager is dropped after the sign-in, so the listener is attached to a fresh instance
    // that starts out with this account.
    void SetUp() override {
        GameServerFixture::SetUp();
        signIn("tok", 1);
        FriendManager::unload();
        FriendManager::getInstance().addListener(&heard);
    }
    // Open requests finish first, while the listener is still attached and alive. It is then
    // removed before the instance goes, and the clock is released because one test sets it by
    // hand.
    void TearDown() override {
        finishRequests();
        FriendManager::getInstance().removeListener(&heard);
        FriendManager::unload();
        eng::Clock::useSystemTime();
        GameServerFixture::TearDown();
    }
    // Scripting the same method and path again replaces the earlier reply. Status and body are
    // captured by value because the handler runs after this call has returned.
    void reply(const std::string& method, const std::string& path, int status, const std::string& body) {
        server.on(method, path, [status, body](const RecordedRequest&) { return LoopbackReply::json(status, body); });
    }
    // Listeners belong to the instance, so ours has to be added again. Tests fetch the manager
    // anew after this call instead of using an earlier reference.
    void restart() {
        FriendManager::getInstance().removeListener(&heard);
        FriendManager::unload();
        FriendManager::getInstance().addListener(&heard);
    }

    eng::AutoreleasePool pool_;
    testsupport::RecordingHost host_;
    Heard heard;
};

TEST_F(FriendManagerNetTest, TheFirstFansAreNotNewAndLaterOnesAreUntilTheFansScreenIsSeen) {
    auto& manager = FriendManager::getInstance();
    reply("GET", "/api/user/fans", 200, people({11, 12, 13}));
    manager.loadFans();
    finishRequests();
    EXPECT_EQ(idsOf(manager.getFans()), (std::vector<uint32_t>{11, 12, 13}));
    // The first list only sets the baseline; counting it would announce all existing fans as new.
    EXPECT_TRUE(manager.getNewFans().empty());
    EXPECT_EQ(heard.fans, 1);

    reply("GET", "/api/user/fans", 200, people({14, 11, 12, 15, 13}));
    manager.loadFans();
    finishRequests();
    // New fans are found by id and not by position: 14 stands in front and 15 in the middle, and
    // both are reported in the server's order.
    EXPECT_EQ(idsOf(manager.getNewFans()), (std::vector<uint32_t>{14, 15}));
    EXPECT_TRUE(manager.hasNew());

    // Still new after a restart, until the fans screen acknowledges them.
    restart();
    FriendManager::getInstance().loadFans();
    finishRequests();
    EXPECT_EQ(idsOf(FriendManager::getInstance().getNewFans()), (std::vector<uint32_t>{14, 15}));
    FriendManager::getInstance().clearNewFans();
    EXPECT_FALSE(FriendManager::getInstance().hasNew());
    // Lets background work end before the restart, so that the next instance finds the
    // acknowledged state and not an older one.
    eng::AsyncTaskPool::getInstance().waitUntilIdle();
    restart();
    FriendManager::getInstance().loadFans();
    finishRequests();
    EXPECT_TRUE(FriendManager::getInstance().getNewFans().empty());
}

TEST_F(FriendManagerNetTest, FailedOrUnreadableListsChangeNothing) {
    auto& manager = FriendManager::getInstance();
    reply("GET", "/api/user/following", 200, people({5}));
    manager.loadFollowing();
    finishRequests();
    // One round fails by status with a well-formed body, the other by body with a good status.
    // Both have to be treated as failures.
    for (auto [status, body] : {std::pair{500, std::string("{}")}, std::pair{200, std::string("<html>")}}) {
        reply("GET", "/api/user/following", status, body);
        reply("GET", "/api/user/fans", status, body);
        // Starts as true so that the check below also fails if the callback never runs.
        bool ok = true;
        manager.loadFollowing([&](bool result) { ok = result; });
        manager.loadFans();
        finishRequests();
        EXPECT_FALSE(ok);
        EXPECT_EQ(idsOf(manager.getFollowing()), (std::vector<uint32_t>{5}));
        EXPECT_TRUE(manager.getFans().empty());
    }
    // The single call comes from the first, successful load; the four failed loads told nobody.
    EXPECT_EQ(heard.friends, 1);
    EXPECT_EQ(heard.fans, 0);
}

TEST_F(FriendManagerNetTest, FollowAndUnfollowChangeTheListOnlyOnSuccessAndAlwaysTell) {
    auto& manager = FriendManager::getInstance();
    reply("GET", "/api/user/following", 200, people({5}));
    manager.loadFollowing();
    finishRequests();
    reply("POST", "/api/user/follow", 200, "{}");
    reply("POST", "/api/user/unfollow", 500, "{}");
    eng::RefPtr<User> ana(User::fromJson({{"id", 9}, {"name", "Ana"}}));
    std::vector<bool> results;
    manager.followUser(ana.get(), [&](bool ok) { results.push_back(ok); });
    finishRequests();
    // A newly followed player goes to the front of the list, before 5.
    EXPECT_EQ(idsOf(manager.getFollowing()), (std::vector<uint32_t>{9, 5}));
    EXPECT_TRUE(ana->isFollowing());
    manager.unfollowUser(ana.get(), [&](bool ok) { results.push_back(ok); });
    finishRequests();
    EXPECT_EQ(results, (std::vector<bool>{true, false}));
    EXPECT_EQ(idsOf(manager.getFollowing()), (std::vector<uint32_t>{9, 5}));
    // One call for the load, one for the follow and one for the failed unfollow: listeners hear of
    // the attempt even when the list stays as it was.
    EXPECT_EQ(heard.friends, 3);
    reply("POST", "/api/user/unfollow", 200, "{}");
    manager.unfollowUser(ana.get(), [&](bool ok) { results.push_back(ok); });
    finishRequests();
    EXPECT_EQ(idsOf(manager.getFollowing()), (std::vector<uint32_t>{5}));
    const auto requests = server.requests();
    // Request 0 was the GET for the list, so the follow is request 1. The id travels as a number.
    EXPECT_EQ(json::parse(requests[1].body), (json{{"userId", 9}}));
    const auto events = host_.events();
    EXPECT_NE(std::find(events.begin(), events.end(), "Friends_following_deleted"), events.end());
}

TEST_F(FriendManagerNetTest, NewCreationsOfFollowedPlayersUntilTheirPageIsVisited) {
    auto& manager = FriendManager::getInstance();
    reply("GET", "/api/user/following", 200,
          json{{"users", {{{"id", 5}, {"created_count", 5}}, {{"id", 6}, {"created_count", 0}}}}}.dump());
    manager.loadFollowing();
    finishRequests();
    User* five = manager.getFollowing()[0].get();
    User* none = manager.getFollowing()[1].get();
    EXPECT_EQ(manager.getNewCreationCount(five), 5); // never visited: all of them
    EXPECT_EQ(manager.getNewCreationCount(none), 0);
    manager.markVisited(five);
    EXPECT_EQ(manager.getNewCreationCount(five), 0);
    // Stands in for a later list with more creations: 7 made minus 5 seen leaves 2.
    five->createdCount = 7;
    EXPECT_EQ(manager.getNewCreationCount(five), 2);
    EXPECT_EQ(manager.getAllNewCreateCount(), 2);
    // There are no fans in this test, so new creations alone are enough to make hasNew() true.
    EXPECT_TRUE(manager.hasNew());

    // The file holds the seen count: 5 for id 5.
    auto bytes = eng::FileUtils::getInstance().readBytes(pathOf("fc_cache"));
    ASSERT_TRUE(bytes);
    // One visited player makes a file of 16 bytes, with id and seen count at offsets 8 and 12.
    // These checks pin the layout, so a change to it shows up here.
    ASSERT_EQ(bytes->size(), 16u);
    EXPECT_EQ((*bytes)[0], 0x00);
    EXPECT_EQ((*bytes)[3], 0xCA);
    EXPECT_EQ((*bytes)[8], 5);
    EXPECT_EQ((*bytes)[12], 5);
    restart();
    EXPECT_EQ(FriendManager::getInstance().getNewCreationCount(five), 2); // 7 made, 5 seen

    // A damaged file is the empty state.
    ASSERT_TRUE(eng::FileUtils::getInstance().writeBytes(pathOf("fc_cache"), {1, 2, 3, 4, 5, 6}));
    restart();
    // With no seen count left, the player counts as never visited and all 7 creations are new
    // again.
    EXPECT_EQ(FriendManager::getInstance().getNewCreationCount(five), 7);
}

TEST_F(FriendManagerNetTest, RecommendationsWithinAMinuteComeFromMemory) {
    // A clock set by hand makes the one-minute limit exact and spares the test from waiting.
    eng::Clock::setManual(1'700'000'000.0);
    reply("GET", "/api/user/re", 200, people({21, 22}));
    auto& manager = FriendManager::getInstance();
    manager.loadRecommendation();
    finishRequests();
    eng::Clock::advance(30);
    manager.loadRecommendation();
    finishRequests();
    EXPECT_EQ(server.requestCount(), 1u);
    // The second call is answered from memory but still reaches the listener, with the same two
    // users.
    EXPECT_EQ(heard.recommendations, 2);
    EXPECT_EQ(heard.lastRecommended, 2u);
    // Now 30 + 31 = 61 seconds have passed since the reply was fetched, just over the minute, so
    // the server is asked again.
    eng::Clock::advance(31);
    manager.loadRecommendation();
    finishRequests();
    EXPECT_EQ(server.requestCount(), 2u);
}

TEST(ObserableTest, AListenerRemovedDuringANotificationIsNotCalled) {
    struct L : FriendListener {
        std::function<void()> onFriends;
        int calls = 0;
        void onFriendsChanged() override {
            ++calls;
            if (onFriends)
                onFriends();
        }
    } first, second;
    Obserable<FriendListener> list;
    list.addListener(&first);
    list.addListener(&second);
    // The first listener removes the second while the loop is running, so the loop has to notice
    // removals of entries it has not reached yet.
    first.onFriends = [&] { list.removeListener(&second); };
    list.notify([](FriendListener* l) { l->onFriendsChanged(); });
    EXPECT_EQ(first.calls, 1);
    EXPECT_EQ(second.calls, 0);
}

} // namespace
