#pragma once

#include "engine/base/Geometry.h"

#include <cstdint>

namespace game {

// What the game does when the engine has finished launching (the design resolution, the sound effects,
// the splash scene and the launch bookkeeping) and when the app leaves for the background and comes back.
class AppDelegate {
public:
    // Call once the director has its frame size (and renderer, if any).
    static void applicationDidFinishLaunching();
    // The same start-up for a run that opens a named screen instead of the splash: the wiring, the design
    // resolution, the sound effects, the splash's sprite sheets loaded at once, the launch recorded. The
    // caller then runs its first scene.
    static void startWithoutSplash();
    // Stops the frame loop's game time (timers and actions); music goes on.
    static void applicationDidEnterBackground();
    static void applicationWillEnterForeground();

    // 750 x 1334 adapted to the frame's aspect a = width / height: a tall frame (a below 750 / 1334)
    // keeps the width, (750, 750 / a); any other keeps the height, (1334 a, 1334).
    static eng::Size designResolutionFor(eng::Size frame);
    // Sets the director's design resolution for its frame size.
    static void applyDesignResolution();

    // Records this launch in the settings ("launch" = now; "ftime" on the very first launch) and reports
    // a return after 1, 3 or 7 days of inactivity ("Inactive_user_1day", "_3days", "_7days").
    static void recordLaunch();

    static constexpr int64_t kOneDay = 86400;
    static constexpr int64_t kThreeDays = 3 * kOneDay;
    static constexpr int64_t kSevenDays = 7 * kOneDay;
};

} // namespace game
