/*
 * Checks the design resolution picked for a window size, and the launch times and inactivity
 * events that recordLaunch leaves behind. Settings are read back through the storage fixture,
 * while the recording host collects the reported events. The gap test moves the engine's clock
 * itself, so the time between two launches is exact to the second.
 */
#include "game/shell/AppDelegate.h"

#include "engine/base/Clock.h"
#include "engine/scene/Director.h"
#include "game/base/Settings.h"

#include "tests/support/GameStorageFixture.h"
#include "tests/support/RecordingHost.h"

using namespace game;

namespace {

struct AppDelegateTest : testsupport::GameStorageFixture {
    testsupport::RecordingHost host;
};

} // namespace

TEST_F(AppDelegateTest, DesignResolutionKeepsTheWholeDesignAreaVisible) {
    struct Case {
        eng::Size frame;
        eng::Size design;
    };
    // A frame narrower than 750:1334 keeps the width and grows in height: 1080x2340 gives 2340 *
    // 750 / 1080 = 1625. A wider one keeps the height: 1536x2048 gives 1334 * 1536 / 2048 =
    // 1000.5. An empty frame gets the plain 750x1334.
    const Case cases[] = {
        {{750, 1334}, {750, 1334}},  {{1080, 2340}, {750, 1625}},    {{1536, 2048}, {1000.5f, 1334}},
        {{1125, 2436}, {750, 1624}}, {{1334, 750}, {2372.7f, 1334}}, {{0, 0}, {750, 1334}},
    };
    for (const Case& c : cases) {
        eng::Size design = AppDelegate::designResolutionFor(c.frame);
        EXPECT_NEAR(design.width, c.design.width, 0.1f) << c.frame.width << "x" << c.frame.height;
        EXPECT_NEAR(design.height, c.design.height, 0.1f) << c.frame.width << "x" << c.frame.height;
    }
}

TEST_F(AppDelegateTest, FirstLaunchSetsBothTimesAndReportsNothing) {
    const int64_t now = eng::Clock::nowSeconds();
    AppDelegate::recordLaunch();
    EXPECT_EQ(Settings::getInt(Settings::kLaunchTime, 0), now);
    EXPECT_EQ(Settings::getInt(Settings::kFirstLaunchTime, 0), now);
    EXPECT_TRUE(host.events().empty());
}

TEST_F(AppDelegateTest, ReturnAfterInactivityIsReportedOnce) {
    const int64_t day = AppDelegate::kOneDay;
    // Each gap counts from the launch before it, not from the first one. Only the highest step
    // reached is reported, so 400 days still gives the single 7 day event.
    const std::pair<int64_t, const char*> gaps[] = {
        {day - 1, nullptr},
        {day, "Inactive_user_1day"},
        {3 * day - 1, "Inactive_user_1day"},
        {3 * day + 1, "Inactive_user_3days"},
        {7 * day - 1, "Inactive_user_3days"},
        {7 * day, "Inactive_user_7days"},
        {400 * day, "Inactive_user_7days"},
    };
    AppDelegate::recordLaunch();
    const int first = Settings::getInt(Settings::kFirstLaunchTime, 0);
    for (auto [gap, event] : gaps) {
        host.clear();
        eng::Clock::advance(double(gap));
        AppDelegate::recordLaunch();
        std::vector<std::string> expected;
        if (event)
            expected.push_back(event);
        EXPECT_EQ(host.events(), expected) << gap;
        EXPECT_EQ(Settings::getInt(Settings::kLaunchTime, 0), eng::Clock::nowSeconds());
        EXPECT_EQ(Settings::getInt(Settings::kFirstLaunchTime, 0), first) << "the first launch stays";
    }
}
