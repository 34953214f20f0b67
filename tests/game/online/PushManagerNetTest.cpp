// Push token registration against a scripted game server: once per token and account, again after a
// sign-in with the new session, kept until the player is signed in, retried after a failure.
#include "game/base/Settings.h"
#include "game/online/AccountManager.h"
#include "game/online/PushManager.h"
#include "tests/support/GameServerFixture.h"

#include <gtest/gtest.h>

using namespace game;
using testsupport::LoopbackReply;
using testsupport::RecordedRequest;

namespace {

class PushManagerNetTest : public testsupport::GameServerFixture {
protected:
    void SetUp() override {
        GameServerFixture::SetUp();
        PushManager::getInstance().reset();
        Settings::set(Settings::kPushToken, std::string());
        server.on("POST", "/api/device/register",
                  [this](const RecordedRequest&) { return LoopbackReply::json(status_, "{}"); });
    }
    void TearDown() override {
        finishRequests();
        PushManager::getInstance().reset();
        Settings::set(Settings::kPushToken, std::string());
        GameServerFixture::TearDown();
    }
    // (session token, registered token) of every registration sent.
    std::vector<std::pair<std::string, std::string>> registrations() const {
        std::vector<std::pair<std::string, std::string>> seen;
        for (const RecordedRequest& request : server.requests())
            if (request.path == "/api/device/register") {
                nlohmann::json body = nlohmann::json::parse(request.body);
                EXPECT_EQ(body["plat"], 1);
                seen.emplace_back(request.header("X-KPQ-SESSION-TOKEN"), body["token"].get<std::string>());
            }
        return seen;
    }
    using Sent = std::vector<std::pair<std::string, std::string>>;
    int status_ = 200;
};

} // namespace

TEST_F(PushManagerNetTest, OneRegistrationPerTokenAndAccount) {
    signIn("session-1", 7);
    AccountManager::unload();
    PushManager& push = PushManager::getInstance();
    push.registerToken("T1");
    push.registerToken("T1"); // while the first is on its way
    finishRequests();
    push.registerToken("T1");
    finishRequests();
    EXPECT_EQ(registrations(), (Sent{{"session-1", "T1"}}));
    EXPECT_EQ(Settings::getString(Settings::kPushToken), "T1");

    // Another account signs in on the device: the stored token goes again, under the new session.
    AccountManager::getInstance()->saveAndNotify(R"({"user": {"id": 8, "token": "session-2"}})", false);
    finishRequests();
    EXPECT_EQ(registrations(), (Sent{{"session-1", "T1"}, {"session-2", "T1"}}));
    // A new token from the host replaces it.
    push.registerToken("T2");
    finishRequests();
    EXPECT_EQ(registrations().back(), (std::pair<std::string, std::string>{"session-2", "T2"}));
    EXPECT_EQ(Settings::getString(Settings::kPushToken), "T2");
}

TEST_F(PushManagerNetTest, ATokenBeforeTheSignInIsSentWithIt) {
    PushManager& push = PushManager::getInstance();
    push.registerToken("early"); // signed out: nothing to send it with
    push.registerToken("");
    finishRequests();
    EXPECT_TRUE(registrations().empty());
    AccountManager::getInstance()->saveAndNotify(R"({"user": {"id": 9, "token": "session-9"}})", false);
    finishRequests();
    EXPECT_EQ(registrations(), (Sent{{"session-9", "early"}}));
    EXPECT_EQ(Settings::getString(Settings::kPushToken), "early");
}

TEST_F(PushManagerNetTest, AFailedRegistrationIsTriedAgain) {
    signIn("session-1", 7);
    AccountManager::unload();
    status_ = 500;
    PushManager::getInstance().registerToken("T1");
    finishRequests();
    EXPECT_EQ(Settings::getString(Settings::kPushToken), "") << "the stored token stays";
    status_ = 200;
    PushManager::getInstance().registerToken("T1");
    finishRequests();
    EXPECT_EQ(registrations(), (Sent{{"session-1", "T1"}, {"session-1", "T1"}}));
    EXPECT_EQ(Settings::getString(Settings::kPushToken), "T1");
    // Nothing at all to register: nothing sent.
    Settings::set(Settings::kPushToken, std::string());
    PushManager::getInstance().reset();
    PushManager::getInstance().registerToken("");
    finishRequests();
    EXPECT_EQ(registrations().size(), 2u);
}
