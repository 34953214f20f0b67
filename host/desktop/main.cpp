#include "host/desktop/DesktopConfig.h"
#include "host/desktop/DesktopHost.h"
#include "host/desktop/DesktopOptions.h"

#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Services.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "game/bridge/Nimbo.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace {

volatile std::sig_atomic_t stopRequested = 0;

// The frame loop without a window: `frames` frames of 1/60 s as fast as they run, or, for -1, frames
// paced at 60 per second until SIGINT or SIGTERM.
int runHeadless(int frames) {
    std::signal(SIGINT, [](int) { stopRequested = 1; });
    std::signal(SIGTERM, [](int) { stopRequested = 1; });
    eng::Director* director = eng::Director::getInstance();
    director->runWithScene(eng::Scene::create());
    constexpr int64_t kFrameNanos = 1'000'000'000 / 60;
    int64_t last = eng::Clock::monotonicNanos();
    for (int frame = 0; (frames < 0 || frame < frames) && !stopRequested; ++frame) {
        if (frames >= 0) {
            director->tick(1.f / 60.f);
            continue;
        }
        int64_t now = eng::Clock::monotonicNanos();
        director->tick(float(now - last) / 1e9f);
        last = now;
        std::this_thread::sleep_for(
            std::chrono::nanoseconds(kFrameNanos - (eng::Clock::monotonicNanos() - now)));
    }
    director->reset();
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    std::string error;
    auto options = desktop::DesktopOptions::parse({argv + 1, argv + argc}, error);
    if (!options) {
        std::fprintf(stderr, "tessaly: %s\n\n%s", error.c_str(), desktop::DesktopOptions::usage().c_str());
        return 2;
    }
    if (options->help) {
        std::fputs(desktop::DesktopOptions::usage().c_str(), stdout);
        return 0;
    }
    eng::setVerboseLogging(options->verbose);

    auto& files = eng::FileUtils::getInstance();
    std::error_code ignored;
    auto executableDir = std::filesystem::read_symlink("/proc/self/exe", ignored).parent_path().string();
    files.addSearchPath(options->resDirectory(executableDir));
    std::string dataDir = options->dataDirectory(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
    if (!files.createDirectory(dataDir)) {
        std::fprintf(stderr, "tessaly: cannot create the data directory %s\n", dataDir.c_str());
        return 1;
    }
    files.setWritablePath(dataDir);

    nimbo::BuildConfig::shared() = desktop::DesktopConfig::load(
        "config.json", files.getWritablePath() + "tessaly.json", options->server);
    desktop::DesktopHost host(files.getWritablePath(), nimbo::BuildConfig::shared(), options->verbose);
    nimbo::setHost(&host);

    int status = 0;
    if (options->headless)
        status = runHeadless(options->frames);

    eng::Services::shutdown();
    return status;
}
