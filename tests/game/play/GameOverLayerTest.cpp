// The result screen's formats and colours.
#include "game/play/GameOverLayer.h"

#include <gtest/gtest.h>

using namespace game;

// Zero and negative times count as no time and give dashes. A fraction is cut off before the call,
// so 59.9 becomes 59, and minutes run past 99 without hours: 6000 / 60 = 100.
TEST(GameOverLayerFormats, TimeIsMinutesAndSecondsWithoutALimit) {
    const struct {
        int seconds;
        const char* text;
    } cases[] = {{0, "--:--"}, {-3, "--:--"}, {int(59.9f), "00:59"}, {61, "01:01"}, {6000, "100:00"}};
    for (const auto& c : cases)
        EXPECT_EQ(formatTime(c.seconds), c.text) << c.seconds;
}

// An index of -1 falls back to the pair of index 0; both colours are compared, alpha included.
TEST(GameOverLayerFormats, BackgroundPairFollowsTheIndexInItsList) {
    const struct {
        int index;
        uint32_t start, end;
    } cases[] = {{-1, 0xFFB29BF1, 0xFF395AE4},
                 {0, 0xFFB29BF1, 0xFF395AE4},
                 {5, 0xFFF1A29B, 0xFFE439D7},
                 {6, 0xFFFEDD90, 0xFFFF5324},
                 {7, 0xFFB8E2E6, 0xFF73D0AB}};
    for (const auto& c : cases) {
        const auto pair = getGameOverBgColor(c.index);
        EXPECT_EQ(pair.first, eng::Color4B::fromArgb(c.start)) << c.index;
        EXPECT_EQ(pair.second, eng::Color4B::fromArgb(c.end)) << c.index;
    }
}
