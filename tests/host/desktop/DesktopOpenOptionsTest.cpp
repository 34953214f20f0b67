#include "host/desktop/DesktopOptions.h"

#include "game/shell/ScreenDirectory.h"

#include <gtest/gtest.h>

using desktop::DesktopOptions;

TEST(DesktopOpenOptions, NamesThatOpenAreTaken) {
    for (const char* name : {"home", "hot", "mine", "friends"}) {
        std::string error;
        auto options = DesktopOptions::parse({"--open", name, "--frames", "5"}, error);
        ASSERT_TRUE(options) << name << ": " << error;
        EXPECT_EQ(options->open, name);
    }
}

// Every refusal names the problem and lists the screens that open.
TEST(DesktopOpenOptions, RefusalsSayWhyAndListTheScreensThatOpen) {
    const struct {
        const char* name;
        const char* says;
    } cases[] = {
        {"nowhere", "unknown screen 'nowhere'"},
        {"Home", "unknown screen 'Home'"},
        {"", "unknown screen ''"},
        {"editor", "screen 'editor' is not built yet"},
        {"tutorial", "screen 'tutorial' is not built yet"},
        {"big:2", "screen 'big:2' is not built yet"},
        {"big", "needs a number from 1, like big:1"},
        {"big:", "needs a number from 1"},
        {"big:0", "needs a number from 1"},
        {"big:x", "needs a number from 1"},
        {"big:2x", "needs a number from 1"},
        {"bigger", "unknown screen 'bigger'"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(DesktopOptions::parse({"--open", c.name}, error)) << c.name;
        EXPECT_NE(error.find(c.says), std::string::npos) << c.name << ": " << error;
        EXPECT_NE(error.find("the screens that open: home, hot, mine, friends"), std::string::npos)
            << c.name << ": " << error;
    }
    // An unknown name also lists the names that are coming.
    std::string error;
    ASSERT_FALSE(DesktopOptions::parse({"--open", "nowhere"}, error));
    EXPECT_NE(error.find("not built yet: editor, daily"), std::string::npos) << error;
}

TEST(DesktopOpenOptions, OneFirstScreenAtATime) {
    std::string error;
    EXPECT_FALSE(DesktopOptions::parse({"--open", "home", "--level", "builtin:1"}, error));
    EXPECT_NE(error.find("give one of them"), std::string::npos) << error;
    EXPECT_FALSE(DesktopOptions::parse({"--demo", "--open", "hot"}, error));
    EXPECT_FALSE(DesktopOptions::parse({"--open"}, error));
    EXPECT_NE(error.find("--open needs a value"), std::string::npos) << error;
}

TEST(DesktopOpenOptions, HelpListsEveryScreen) {
    const std::string usage = DesktopOptions::usage();
    for (const auto& screen : game::ScreenDirectory::screens())
        EXPECT_NE(usage.find(std::string("  ") + screen.name + " "), std::string::npos) << screen.name;
    EXPECT_NE(usage.find("the daily puzzle calendar (not built yet)"), std::string::npos) << usage;
    EXPECT_EQ(usage.find("the home screen's popular tab (not built yet)"), std::string::npos) << usage;
}
