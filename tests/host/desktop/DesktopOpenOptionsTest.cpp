/*
 * Checks the command line's --open option: which screen names it takes, what a refusal says, and
 * that it cannot be joined with another choice of first screen. Many expected texts are built from
 * game::ScreenDirectory, so they follow along when a screen there is built.
 */
#include "host/desktop/DesktopOptions.h"

#include "game/shell/ScreenDirectory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using desktop::DesktopOptions;

TEST(DesktopOpenOptions, NamesThatOpenAreTaken) {
    for (const char* name : {"home", "hot", "mine", "friends"}) {
        std::string error;
        // The second flag shows that parsing carries on after the screen's name.
        auto options = DesktopOptions::parse({"--open", name, "--frames", "5"}, error);
        ASSERT_TRUE(options) << name << ": " << error;
        EXPECT_EQ(options->open, name);
    }
}

// Every refusal names the problem and lists the screens that open.
TEST(DesktopOpenOptions, RefusalsSayWhyAndListTheScreensThatOpen) {
    struct Case {
        std::string name;
        std::string says;
    };
    // Names must match exactly, capitals included. A screen that takes a number says so when the
    // number is missing, zero or mixed with other text, while bigger shows that beginning with a
    // known name is not enough.
    std::vector<Case> cases = {
        {"nowhere", "unknown screen 'nowhere'"},
        {"Home", "unknown screen 'Home'"},
        {"", "unknown screen ''"},
        {"big", "needs a number from 1, like big:1"},
        {"big:", "needs a number from 1"},
        {"big:0", "needs a number from 1"},
        {"big:x", "needs a number from 1"},
        {"big:2x", "needs a number from 1"},
        {"bigger", "unknown screen 'bigger'"},
    };
    // Every screen of the directory that is not built yet says so, by its own name.
    for (const auto& screen : game::ScreenDirectory::screens()) {
        // A screen with no open function is one that is not built yet.
        if (screen.open)
            continue;
        std::string name = screen.name;
        // A name ending in :N takes a number, so the N becomes 2: abc:N is asked for as abc:2, and
        // the message must repeat that. The length check comes first because size() - 2 would wrap
        // round on a shorter name.
        if (name.size() > 2 && name.compare(name.size() - 2, 2, ":N") == 0)
            name.replace(name.size() - 1, 1, "2");
        cases.push_back({name, "screen '" + name + "' is not built yet"});
    }
    const std::string available = "the screens that open: " + game::ScreenDirectory::availableNames();
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(DesktopOptions::parse({"--open", c.name}, error)) << c.name;
        // The message is searched and not compared whole, since the reason and the list of screens
        // share it.
        EXPECT_NE(error.find(c.says), std::string::npos) << c.name << ": " << error;
        EXPECT_NE(error.find(available), std::string::npos) << c.name << ": " << error;
    }
    // An unknown name also lists the names that are coming.
    if (!game::ScreenDirectory::unbuiltNames().empty()) {
        std::string error;
        ASSERT_FALSE(DesktopOptions::parse({"--open", "nowhere"}, error));
        EXPECT_NE(error.find("not built yet: " + game::ScreenDirectory::unbuiltNames()), std::string::npos)
            << error;
    }
}

TEST(DesktopOpenOptions, OneFirstScreenAtATime) {
    std::string error;
    // Both flags choose what is shown first, so the pair is refused; --demo counts as such a
    // choice too.
    EXPECT_FALSE(DesktopOptions::parse({"--open", "home", "--level", "builtin:1"}, error));
    EXPECT_NE(error.find("give one of them"), std::string::npos) << error;
    EXPECT_FALSE(DesktopOptions::parse({"--demo", "--open", "hot"}, error));
    EXPECT_FALSE(DesktopOptions::parse({"--open"}, error));
    EXPECT_NE(error.find("--open needs a value"), std::string::npos) << error;
}

TEST(DesktopOpenOptions, HelpListsEveryScreen) {
    const std::string usage = DesktopOptions::usage();
    for (const auto& screen : game::ScreenDirectory::screens()) {
        // The blanks on both sides make the name match as a whole: home is not found inside a
        // longer name that begins with it.
        const std::string line = std::string("  ") + screen.name + " ";
        auto at = usage.find(line);
        ASSERT_NE(at, std::string::npos) << screen.name;
        // Cut at the end of the line, so that the note of a later screen is not taken for this
        // one's.
        const std::string rest = usage.substr(at, usage.find('\n', at) - at);
        // Checked both ways: the note must be there for an unbuilt screen and must be missing for
        // one that opens.
        EXPECT_EQ(rest.find("(not built yet)") != std::string::npos, screen.open == nullptr) << rest;
    }
}
