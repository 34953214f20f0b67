#pragma once

namespace game {

// The two decisions taken right after launch. Main thread.
class LaunchManager {
public:
    // The first-run tutorial is due: the pet has no name yet and no level has ever been finished.
    static bool needFirstWizard();
    // Runs once on the first home scene after start: the house advertisement when it is ready, then a
    // link or push message that arrived before the game was ready.
    static void onAppLaunch();
};

} // namespace game
