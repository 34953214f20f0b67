/*
 * Pins down how the desktop options choose the data and resource directories. The environment's
 * values and the program's directory are passed in as arguments, so the tests need not change the
 * real environment.
 */
#include "host/desktop/DesktopOptions.h"

#include <gtest/gtest.h>

#include <filesystem>

using desktop::DesktopOptions;

TEST(DesktopDirectories, DataDirectoryFollowsFlagThenXdgThenHome) {
    struct Case {
        std::string flag;
        const char* xdg;
        const char* home;
        std::string expected;
    };
    const Case cases[] = {
        {"/saves/", "/xdg", "/home/ann", "/saves/"},
        {"", "/xdg", "/home/ann", "/xdg/tessaly"},
        {"", nullptr, "/home/ann", "/home/ann/.local/share/tessaly"},
        {"", "relative/xdg", "/home/ann", "/home/ann/.local/share/tessaly"}, // XDG paths must be absolute
        {"", "", "/home/ann", "/home/ann/.local/share/tessaly"},
    };
    // The flag is used as it stands, final slash included. The other two choices get their tessaly
    // folder added.
    for (const auto& c : cases) {
        DesktopOptions options;
        options.dataDir = c.flag;
        EXPECT_EQ(options.dataDirectory(c.xdg, c.home), c.expected)
            << c.flag << " " << (c.xdg ? c.xdg : "null");
    }
}

TEST(DesktopDirectories, RelativeFlagsBecomeAbsolute) {
    DesktopOptions options;
    options.dataDir = "saves";
    options.resDir = "my/res";
    // Relative flags are resolved against the working directory: from /work, saves becomes
    // /work/saves.
    auto cwd = std::filesystem::current_path();
    EXPECT_EQ(options.dataDirectory(nullptr, "/h"), (cwd / "saves").string());
    EXPECT_EQ(options.resDirectory("/opt/tessaly/bin"), (cwd / "my/res").string());
    // With no flag, the resources are in res under the directory passed in.
    options.resDir.clear();
    EXPECT_EQ(options.resDirectory("/opt/tessaly/bin"), "/opt/tessaly/bin/res");
}
