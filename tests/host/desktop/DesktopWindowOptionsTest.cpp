/*
 * Checks how DesktopOptions::parse reads the window size, the screenshot path and the
 * draw-breakdown frame, and that a bad or missing value gives empty options.
 */
#include "host/desktop/DesktopOptions.h"

#include <gtest/gtest.h>

using desktop::DesktopOptions;

TEST(DesktopWindowOptions, WindowSizeAndScreenshotPath) {
    std::string error;
    auto options =
        DesktopOptions::parse({"--window", "375x667", "--frames", "30", "--screenshot", "shot.png"}, error);
    ASSERT_TRUE(options) << error;
    EXPECT_EQ(options->windowWidth, 375);
    EXPECT_EQ(options->windowHeight, 667);
    EXPECT_EQ(options->screenshot, "shot.png");
    // Each value breaks the WIDTHxHEIGHT form in its own way: no x, a zero width, no digits, no
    // height, a negative width, trailing letters.
    for (const char* bad : {"375", "0x10", "x", "10x", "-3x4", "12xy"}) {
        EXPECT_FALSE(DesktopOptions::parse({"--window", bad}, error)) << bad;
        EXPECT_NE(error.find("--window"), std::string::npos) << bad;
    }
    EXPECT_FALSE(DesktopOptions::parse({"--screenshot"}, error));
}

TEST(DesktopWindowOptions, DrawBreakdownTakesAFrameAndAWindow) {
    std::string error;
    auto options = DesktopOptions::parse({"--replay", "run.jsonl", "--draw-breakdown", "120"}, error);
    ASSERT_TRUE(options) << error;
    EXPECT_EQ(options->drawBreakdown, 120);
    // Without the flag the field stays at -1, which is no frame number, so it means no breakdown
    // was asked for.
    EXPECT_EQ(DesktopOptions::parse({}, error)->drawBreakdown, -1);
    // In the last list the number itself is good; it is the pairing with --headless that gets it
    // refused.
    for (const std::vector<std::string>& bad :
         {std::vector<std::string>{"--draw-breakdown", "x"}, {"--draw-breakdown", "-2"}, {"--draw-breakdown"},
          {"--headless", "--draw-breakdown", "5"}}) {
        EXPECT_FALSE(DesktopOptions::parse(bad, error)) << bad.back();
        EXPECT_NE(error.find("--draw-breakdown"), std::string::npos) << bad.back() << ": " << error;
    }
}
