#include "host/desktop/DemoScene.h"
#include "host/desktop/DesktopConfig.h"
#include "host/desktop/DesktopHost.h"
#include "host/desktop/DesktopOptions.h"
#include "host/desktop/LinkSocket.h"
#include "host/desktop/GameInput.h"
#include "host/desktop/RecordingFile.h"
#include "host/desktop/RunRecorder.h"
#include "host/desktop/RunReplayer.h"
#include "host/desktop/DrawBreakdown.h"
#include "host/desktop/Timedemo.h"

#include "engine/app/Application.h"
#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/MemoryUsage.h"
#include "engine/platform/Services.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Event.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/Scene.h"
#include "engine/ui/TextInput.h"
#include "game/bridge/HostCallbacks.h"
#include "game/bridge/Nimbo.h"
#include "game/library/LevelData.h"
#include "game/play/LevelLauncher.h"
#include "game/shell/AppDelegate.h"
#include "game/shell/GameWiring.h"
#include "game/shell/ScreenDirectory.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <thread>

namespace {

volatile std::sig_atomic_t stopRequested = 0;

// What the run starts on: the game from its splash screen, the level of --level straight away, the
// screen of --open, or the engine's demo scene with --demo.
struct FirstScene {
    bool demo = false;
    game::LevelData* level = nullptr;
    std::optional<game::ScreenDirectory::Request> screen;
    std::string url; // --url: handed to the game once it has started, as the host's open-link call
};

// Links of later launches (`tessaly --url`) reach the game through the data directory's socket.
desktop::LinkSocket linkSocket;

void deliverLink(const std::string& url) {
    Java_com_kpqplay_nimbo_Nimbo_openUrl(url.c_str());
}

bool startScene(const FirstScene& first);

// False when the screen of --open could not be opened.
bool startFirstScene(const FirstScene& first) {
    if (!startScene(first))
        return false;
    if (!first.url.empty())
        deliverLink(first.url);
    return true;
}

bool startScene(const FirstScene& first) {
    if (first.screen) {
        std::string error;
        if (!game::ScreenDirectory::open(*first.screen, error)) {
            std::fprintf(stderr, "tessaly: --open: %s\n", error.c_str());
            return false;
        }
        return true;
    }
    if (game::LevelData* level = first.level) {
        game::installGameWiring();
        game::AppDelegate::applyDesignResolution();
        eng::Director::getInstance()->runWithScene(game::LevelLauncher::createScene(level));
        return true;
    }
    if (first.demo) {
        game::AppDelegate::applyDesignResolution();
        eng::Director::getInstance()->runWithScene(desktop::DemoScene::create());
        return true;
    }
    game::AppDelegate::applicationDidFinishLaunching();
    return true;
}

// A recorded or replayed run around the frames (either may be null): the clock moves before each tick,
// the recorded input and replies reach the game, and the input of the window goes through the recorder.
struct Session {
    desktop::RunRecorder* recorder = nullptr;
    desktop::RunReplayer* replayer = nullptr;
    desktop::Timedemo* timedemo = nullptr;
    // Called once the director has its frame (in pixels), right before the first scene; false stops the
    // run.
    std::function<bool(eng::Size frame)> begin;

    bool fixedStep() const { return recorder || replayer; }
    void beginFrame() const {
        if (recorder)
            recorder->beginFrame();
        if (replayer)
            replayer->beginFrame();
    }
    void endFrame() const {
        if (recorder)
            recorder->endFrame();
        if (replayer)
            replayer->endFrame();
    }
    // The frames to run: a replay's own count, cut short by --frames N.
    int frames(int requested) const {
        if (!replayer)
            return requested;
        return requested < 0 ? replayer->frameCount() : std::min(requested, replayer->frameCount());
    }
};

// Real time for pacing, whatever the engine's clock does (recorded and replayed runs move it by hand).
int64_t pacingNanos() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The frame loop without a window: `frames` frames of 1/60 s as fast as they run (or, `paced`, at 60 per
// second of wall time), or, for -1, frames paced at 60 per second until SIGINT or SIGTERM.
int runHeadless(int frames, bool paced, const FirstScene& first, const Session& session) {
    std::signal(SIGINT, [](int) { stopRequested = 1; });
    std::signal(SIGTERM, [](int) { stopRequested = 1; });
    eng::Director* director = eng::Director::getInstance();
    eng::Renderer renderer; // the null backend: the same visit, nothing drawn
    director->setRenderer(&renderer);
    if ((session.begin && !session.begin(director->getFrameSize())) || !startFirstScene(first)) {
        director->reset();
        return 1;
    }
    constexpr int64_t kFrameNanos = 1'000'000'000 / 60;
    frames = session.frames(frames);
    paced = paced || frames < 0;
    int64_t last = eng::Clock::monotonicNanos();
    int64_t deadline = pacingNanos() + kFrameNanos;
    for (int frame = 0; (frames < 0 || frame < frames) && !stopRequested; ++frame) {
        linkSocket.poll();
        session.beginFrame();
        if (frames >= 0 || session.fixedStep()) {
            director->tick(1.f / 60.f);
        } else {
            int64_t now = eng::Clock::monotonicNanos();
            director->tick(float(now - last) / 1e9f);
            last = now;
        }
        session.endFrame();
        if (!paced)
            continue;
        const int64_t now = pacingNanos();
        if (now < deadline) {
            std::this_thread::sleep_for(std::chrono::nanoseconds(deadline - now));
            deadline += kFrameNanos;
        } else {
            deadline = now + kFrameNanos;
        }
    }
    director->reset();
    return 0;
}

// The window: the design resolution follows the window's aspect at launch (AppDelegate), so the whole
// design area fills it; later resizes letterbox it. Closing the window leaves the game the way its exit
// confirmation does, through the host's exit. A replay ignores the window's own input.
int runWindowed(const desktop::DesktopOptions& options, const std::string& dataDir,
                desktop::DesktopHost& host, const FirstScene& first, const Session& session) {
    eng::Application app;
    eng::Application::Config config;
    config.windowWidth = options.windowWidth;
    config.windowHeight = options.windowHeight;
    config.screenshotDirectory = dataDir + "screenshots";
    config.vsync = options.screenshot.empty() && !session.timedemo;
    config.paced = !session.timedemo;
    if (!app.init(config))
        return 1;
    int pixelWidth = 0, pixelHeight = 0;
    app.drawableSize(pixelWidth, pixelHeight);
    eng::Director* director = eng::Director::getInstance();
    director->setFrameSize(eng::Size(float(pixelWidth), float(pixelHeight)));
    app.setDesignSize(game::AppDelegate::designResolutionFor(director->getFrameSize()));
    director->setRenderer(&app.renderer());
    host.setExitHandler([&app] { app.quit(); });

    using desktop::GameInput;
    desktop::RunRecorder* recorder = session.recorder;
    const bool windowInput = session.replayer == nullptr;
    eng::Application::Hooks hooks;
    app.renderer().setOpaqueDrawsUnblended(!options.blendEverything);
    app.renderer().backend().setNearestWhereTexelExact(!options.ownFilters);
    if (session.timedemo) {
        // Every frame waits for the GPU, so its time is the whole frame's.
        app.renderer().setTimingEnabled(true);
        app.renderer().setTimingSource(&pacingNanos); // the replay's clock is manual
        app.renderer().setPixelCountingEnabled(true);
    }
    hooks.frame = [director, session, &app, breakdownAt = options.drawBreakdown, frame = 0](float dt) mutable {
        const int64_t start = pacingNanos();
        linkSocket.poll();
        session.beginFrame();
        director->tick(session.fixedStep() ? 1.f / 60.f : dt);
        session.endFrame();
        if (session.timedemo)
            session.timedemo->addFrame(double(pacingNanos() - start) / 1e6, app.lastFrameStats());
        if (frame++ == breakdownAt && director->getRunningScene())
            std::printf("draw breakdown after frame %d:\n%s", breakdownAt,
                        desktop::drawBreakdown(*director->getRunningScene(), app.renderer()).c_str());
    };
    if (windowInput) {
        hooks.touch = [recorder](eng::Application::TouchPhase phase, eng::Vec2 point) {
            using P = eng::Application::TouchPhase;
            const char* name = phase == P::kBegan   ? "began"
                               : phase == P::kMoved ? "moved"
                               : phase == P::kEnded ? "ended"
                                                    : "cancelled";
            if (recorder)
                recorder->touch(name, point);
            else
                GameInput::touch(name, point);
        };
        hooks.back = [recorder] {
            if (recorder)
                recorder->back();
            else
                GameInput::back();
        };
        // The puzzle's keys act when pressed: a recording keeps the press, which a replay (and the
        // window alike) hands on as a press and a release.
        hooks.key = [recorder](eng::KeyCode key, bool pressed) {
            const std::string name = GameInput::keyName(key);
            if (!pressed || name.empty())
                return;
            recorder ? recorder->key(name) : void(GameInput::key(name));
        };
        hooks.undoKey = [recorder](bool redo) {
            recorder ? recorder->key(redo ? "redo" : "undo") : void(GameInput::key(redo ? "redo" : "undo"));
        };
        hooks.fileDropped = [recorder](const std::string& path) {
            recorder ? recorder->fileDropped(path) : GameInput::fileDropped(path);
        };
    }
    hooks.enterBackground = [] { game::AppDelegate::applicationDidEnterBackground(); };
    hooks.enterForeground = [] { game::AppDelegate::applicationWillEnterForeground(); };
    hooks.close = [] { nimbo::exit(); };
    hooks.resized = [director](int width, int height) {
        director->setFrameSize(eng::Size(float(width), float(height)));
    };
    // Text fields type through SDL's text input while they have the focus.
    eng::TextInput& textInput = eng::TextInput::getInstance();
    textInput.setKeyboard(
        {[&app](const eng::Rect& box) { app.startTextInput(box); }, [&app] { app.stopTextInput(); }});
    if (windowInput) {
        hooks.textInput = [recorder](const std::string& text) {
            recorder ? recorder->text(text) : GameInput::text(text);
        };
        hooks.textEditing = [recorder](const std::string& text) {
            recorder ? recorder->editing(text) : GameInput::editing(text);
        };
        hooks.textKey = [recorder](eng::Application::TextKey key) {
            using K = eng::Application::TextKey;
            const std::pair<K, const char*> keys[] = {{K::kBackspace, "backspace"}, {K::kDelete, "delete"},
                                                      {K::kLeft, "left"},           {K::kRight, "right"},
                                                      {K::kHome, "home"},           {K::kEnd, "end"},
                                                      {K::kReturn, "return"},       {K::kEscape, "escape"}};
            for (auto [from, name] : keys)
                if (from == key)
                    recorder ? recorder->textKey(name) : void(GameInput::textKey(name));
        };
    }
    app.setHooks(std::move(hooks));

    const int frames = session.frames(options.frames);
    if (!options.screenshot.empty() && frames < 1) {
        std::fprintf(stderr, "tessaly: --screenshot needs --frames N or --replay\n");
        textInput.setKeyboard({});
        host.setExitHandler({});
        return 2;
    }
    const bool started =
        (!session.begin || session.begin(director->getFrameSize())) && startFirstScene(first);
    app.setFrameHashPath(options.frameHashes);
    int status = started ? app.run(frames, options.screenshot) : 1;
    if (session.timedemo) // while the window, its context and the textures are still there
        session.timedemo->setMemory(eng::MemoryUsage::read(), eng::TextureCache::getInstance().memoryBytes(),
                                    eng::TextureCache::getInstance().entries());
    director->reset();
    textInput.setKeyboard({});
    host.setExitHandler({});
    return status;
}

// A fresh data directory for a replay: --data-dir when given (it must be empty or not exist yet), else a
// new temporary one; the recording's own data directory, kept beside it, copied in. Empty on failure.
std::string replayDataDirectory(const desktop::DesktopOptions& options, const std::string& recordingPath,
                                const desktop::RecordingFile& recording, std::string& error) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path dir;
    if (!options.dataDir.empty()) {
        dir = fs::absolute(options.dataDir);
        if (fs::exists(dir, ec) && !fs::is_empty(dir, ec)) {
            error = "the replay's data directory " + dir.string() + " is not empty";
            return {};
        }
        fs::create_directories(dir, ec);
    } else {
        std::string pattern = (fs::temp_directory_path(ec) / "tessaly-replay-XXXXXX").string();
        if (!mkdtemp(pattern.data())) {
            error = "cannot make a temporary data directory";
            return {};
        }
        dir = pattern;
    }
    if (!recording.start.dataDir.empty()) {
        const fs::path from = fs::path(recordingPath).parent_path() / recording.start.dataDir;
        fs::copy(from, dir, fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
        if (ec) {
            error = "cannot copy the recording's data directory " + from.string() + ": " + ec.message();
            return {};
        }
    }
    return dir.lexically_normal().string();
}

constexpr size_t kLargeAllocationBytes = 256 * 1024;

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
    // Decoded images and the driver's copies of textures (megabytes each) are given back when freed.
    eng::setLargeAllocationThreshold(kLargeAllocationBytes);
    // A run without a window makes no sound either, unless the caller picked an audio driver.
    if (options->headless)
        setenv("SDL_AUDIODRIVER", "dummy", 0);

    std::optional<desktop::RecordingFile> recording;
    if (!options->replay.empty()) {
        recording = desktop::RecordingFile::load(options->replay, error);
        if (!recording) {
            std::fprintf(stderr, "tessaly: --replay: %s\n", error.c_str());
            return 2;
        }
        // The recording names the first screen and the window.
        options->open = recording->start.open;
        options->level = recording->start.level;
        options->demo = recording->start.demo;
        options->server = recording->start.server;
        options->promoServer = recording->start.promoServer;
        if (!options->open.empty() && !game::ScreenDirectory::find(options->open, error)) {
            std::fprintf(stderr, "tessaly: --replay: %s\n", error.c_str());
            return 2;
        }
        if (options->windowWidth == 0 && recording->start.windowWidth > 0) {
            options->windowWidth = recording->start.windowWidth;
            options->windowHeight = recording->start.windowHeight;
        }
    }

    auto& files = eng::FileUtils::getInstance();
    std::error_code ignored;
    auto executableDir = std::filesystem::read_symlink("/proc/self/exe", ignored).parent_path().string();
    files.addSearchPath(options->resDirectory(executableDir));
    std::string dataDir = options->dataDirectory(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
    if (recording) {
        dataDir = replayDataDirectory(*options, options->replay, *recording, error);
        if (dataDir.empty()) {
            std::fprintf(stderr, "tessaly: --replay: %s\n", error.c_str());
            return 1;
        }
    }
    if (!files.createDirectory(dataDir)) {
        std::fprintf(stderr, "tessaly: cannot create the data directory %s\n", dataDir.c_str());
        return 1;
    }
    files.setWritablePath(dataDir);

    // A link for a game already running on this data directory goes to that game.
    if (!options->url.empty() && !options->demo) {
        switch (desktop::LinkSocket::sendToRunningGame(files.getWritablePath(), options->url)) {
        case desktop::LinkSocket::Handoff::kDelivered:
            std::printf("tessaly: the link went to the game already running\n");
            return 0;
        case desktop::LinkSocket::Handoff::kFailed:
            std::fprintf(stderr, "tessaly: --url: the running game could not be reached\n");
            return 1;
        case desktop::LinkSocket::Handoff::kNoGame:
            break;
        }
    }

    nimbo::BuildConfig::shared() = desktop::DesktopConfig::load(
        "config.json", files.getWritablePath() + "tessaly.json", options->server, options->promoServer);
    desktop::DesktopHost host(files.getWritablePath(), nimbo::BuildConfig::shared(), options->verbose);
    host.setVideoMode(
        desktop::DesktopConfig::loadVideoMode("config.json", files.getWritablePath() + "tessaly.json"));
    nimbo::setHost(&host);

    eng::RefPtr<game::LevelData> level;
    if (!options->level.empty()) {
        level = game::LevelLauncher::loadLevel(options->level, error);
        if (!level) {
            std::fprintf(stderr, "tessaly: --level: %s\n", error.c_str());
            eng::Services::shutdown();
            return 2;
        }
    }

    FirstScene first{options->demo, level.get(), std::nullopt, options->url};
    // Recorded and replayed runs take no links from outside: a replay must meet only what was recorded.
    if (!options->demo && options->record.empty() && options->replay.empty())
        linkSocket.listen(files.getWritablePath(), deliverLink);
    if (!options->open.empty())
        first.screen = game::ScreenDirectory::find(options->open, error); // checked by the parser

    // A recording or a replay starts before the first scene, so the clock is manual from the start.
    desktop::RunRecorder recorder;
    std::optional<desktop::RunReplayer> replayer;
    Session session;
    if (!options->record.empty()) {
        session.recorder = &recorder;
        session.begin = [&](eng::Size frame) {
            desktop::RecordingFile::Start start;
            start.frameWidth = int(frame.width);
            start.frameHeight = int(frame.height);
            start.windowWidth = options->headless ? 0 : start.frameWidth;
            start.windowHeight = options->headless ? 0 : start.frameHeight;
            start.open = options->open;
            start.level = options->level;
            start.demo = options->demo;
            start.server = options->server;
            start.promoServer = options->promoServer;
            std::string failure;
            if (!recorder.begin(options->record, start, files.getWritablePath(), failure)) {
                std::fprintf(stderr, "tessaly: --record: %s\n", failure.c_str());
                return false;
            }
            host.setAnalyticsObserver([&recorder](const nlohmann::json& line) { recorder.analytics(line); });
            return true;
        };
    }
    if (recording) {
        if (options->headless && recording->start.frameWidth > 0)
            eng::Director::getInstance()->setFrameSize(
                eng::Size(float(recording->start.frameWidth), float(recording->start.frameHeight)));
        replayer.emplace(std::move(*recording));
        replayer->begin();
        host.setAnalyticsObserver([&replayer](const nlohmann::json& line) { replayer->analytics(line); });
        session.replayer = &*replayer;
    }
    desktop::Timedemo timedemo;
    if (options->timedemo)
        session.timedemo = &timedemo;

    int status = 0;
    if (options->headless && (!options->screenshot.empty() || !options->frameHashes.empty())) {
        std::fprintf(stderr, "tessaly: %s needs a window (use SDL_VIDEODRIVER=offscreen without a display)\n",
                     options->screenshot.empty() ? "--frame-hashes" : "--screenshot");
        status = 2;
    } else if (options->headless) {
        status = runHeadless(options->frames, options->paced, first, session);
    } else {
        status = runWindowed(*options, files.getWritablePath(), host, first, session);
    }

    host.setAnalyticsObserver({});
    recorder.finish();
    if (replayer) {
        replayer->finish();
        if (replayer->diverged()) {
            std::fprintf(stderr, "tessaly: the replay diverged from its recording at %s\n",
                         replayer->divergence().c_str());
            if (status == 0)
                status = 3;
        } else {
            std::fprintf(stderr, "tessaly: replayed %d frames as recorded\n", replayer->frame());
        }
    }
    if (options->timedemo) {
        const char* threads = std::getenv("LP_NUM_THREADS");
        std::printf("%s", timedemo
                              .report(options->replay + " at " + std::to_string(options->windowWidth) + "x" +
                                      std::to_string(options->windowHeight) +
                                      ", LP_NUM_THREADS=" + (threads ? threads : "(all)"))
                              .c_str());
        if (!options->frameLog.empty() && !timedemo.writeFrameLog(options->frameLog)) {
            std::fprintf(stderr, "tessaly: cannot write the frame log %s\n", options->frameLog.c_str());
            if (status == 0)
                status = 1;
        }
    }
    linkSocket.close();
    eng::Services::shutdown();
    return status;
}
