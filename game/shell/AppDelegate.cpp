/*
 * Runs the game's start-up and passes background and foreground changes on to the director. Both
 * start-up paths install the wiring and set the design resolution before any screen is created,
 * since screens lay themselves out from the director's visible size. Each path ends by recording
 * the launch, which compares the present time with the one stored by the launch before.
 */
#include "game/shell/AppDelegate.h"

#include "game/shell/GameWiring.h"

#include "engine/base/Clock.h"
#include "engine/platform/FileUtils.h"
#include "engine/scene/Director.h"
#include "game/base/Settings.h"
#include "game/base/Sounds.h"
#include "game/bridge/Nimbo.h"
#include "game/shell/SplashScene.h"

namespace game {

namespace {

constexpr float kDesignWidth = 750.f;
constexpr float kDesignHeight = 1334.f;

} // namespace

eng::Size AppDelegate::designResolutionFor(eng::Size frame) {
    // An empty frame has no aspect to divide by, so it gets the plain design size.
    if (frame.width <= 0.f || frame.height <= 0.f)
        return {kDesignWidth, kDesignHeight};
    const float aspect = frame.width / frame.height;
    // 0.5622189 is 750 / 1334 to the precision the rule is stated in.
    if (aspect < 0.5622189f)
        return {kDesignWidth, kDesignWidth / aspect};
    return {kDesignHeight * aspect, kDesignHeight};
}

void AppDelegate::applicationDidFinishLaunching() {
    // Saves that were killed mid-write leave their temporary files behind.
    auto& files = eng::FileUtils::getInstance();
    if (!files.getWritablePath().empty())
        files.removeStaleTemporaryFiles(files.getWritablePath());
    installGameWiring();
    applyDesignResolution();
    Sounds::preloadEffects();
    eng::Director::getInstance()->runWithScene(SplashScene::create());
    recordLaunch();
}

void AppDelegate::startWithoutSplash() {
    installGameWiring();
    applyDesignResolution();
    Sounds::preloadEffects();
    SplashScene::loadSharedSheets();
    recordLaunch();
}

void AppDelegate::applicationDidEnterBackground() {
    eng::Director::getInstance()->pause();
    // The advertising manager's background hook joins here once rewarded videos exist.
}

void AppDelegate::applicationWillEnterForeground() {
    eng::Director::getInstance()->resume();
}

void AppDelegate::applyDesignResolution() {
    auto* director = eng::Director::getInstance();
    director->setDesignResolutionSize(designResolutionFor(director->getFrameSize()));
}

void AppDelegate::recordLaunch() {
    const int64_t now = eng::Clock::nowSeconds();
    // Read before the next line overwrites it; 0 means no launch has been recorded yet.
    const int64_t last = Settings::getInt(Settings::kLaunchTime, 0);
    Settings::set(Settings::kLaunchTime, int(now));
    if (last == 0) {
        Settings::set(Settings::kFirstLaunchTime, int(now));
        return;
    }
    const int64_t gap = now - last;
    // The longest gap is tested first so that one event at most is sent: 200000 s is past one day
    // but short of three, and reports only the 1-day event. A clock set back gives a negative gap
    // and reports nothing.
    if (gap >= kSevenDays)
        nimbo::onEvent("Inactive_user_7days");
    else if (gap >= kThreeDays)
        nimbo::onEvent("Inactive_user_3days");
    else if (gap >= kOneDay)
        nimbo::onEvent("Inactive_user_1day");
}

} // namespace game
