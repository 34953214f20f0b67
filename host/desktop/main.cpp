#include "host/desktop/DemoScene.h"
#include "host/desktop/DesktopConfig.h"
#include "host/desktop/DesktopHost.h"
#include "host/desktop/DesktopOptions.h"
#include "host/desktop/LinkSocket.h"

#include "engine/app/Application.h"
#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Services.h"
#include "engine/render/Renderer.h"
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

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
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

// The frame loop without a window: `frames` frames of 1/60 s as fast as they run, or, for -1, frames
// paced at 60 per second until SIGINT or SIGTERM.
int runHeadless(int frames, const FirstScene& first) {
    std::signal(SIGINT, [](int) { stopRequested = 1; });
    std::signal(SIGTERM, [](int) { stopRequested = 1; });
    eng::Director* director = eng::Director::getInstance();
    eng::Renderer renderer; // the null backend: the same visit, nothing drawn
    director->setRenderer(&renderer);
    if (!startFirstScene(first)) {
        director->reset();
        return 1;
    }
    constexpr int64_t kFrameNanos = 1'000'000'000 / 60;
    int64_t last = eng::Clock::monotonicNanos();
    for (int frame = 0; (frames < 0 || frame < frames) && !stopRequested; ++frame) {
        linkSocket.poll();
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

// The window: the design resolution follows the window's aspect at launch (AppDelegate), so the whole
// design area fills it; later resizes letterbox it. Closing the window leaves the game the way its exit
// confirmation does, through the host's exit.
int runWindowed(const desktop::DesktopOptions& options, const std::string& dataDir,
                desktop::DesktopHost& host, const FirstScene& first) {
    eng::Application app;
    eng::Application::Config config;
    config.windowWidth = options.windowWidth;
    config.windowHeight = options.windowHeight;
    config.screenshotDirectory = dataDir + "screenshots";
    config.vsync = options.screenshot.empty();
    if (!app.init(config))
        return 1;
    int pixelWidth = 0, pixelHeight = 0;
    app.drawableSize(pixelWidth, pixelHeight);
    eng::Director* director = eng::Director::getInstance();
    director->setFrameSize(eng::Size(float(pixelWidth), float(pixelHeight)));
    app.setDesignSize(game::AppDelegate::designResolutionFor(director->getFrameSize()));
    director->setRenderer(&app.renderer());
    host.setExitHandler([&app] { app.quit(); });

    eng::Application::Hooks hooks;
    hooks.frame = [director](float dt) {
        linkSocket.poll();
        director->tick(dt);
    };
    hooks.touch = [director](eng::Application::TouchPhase phase, eng::Vec2 point) {
        eng::EventDispatcher* events = director->getEventDispatcher();
        switch (phase) {
        case eng::Application::TouchPhase::kBegan:
            events->touchBegan(0, point);
            break;
        case eng::Application::TouchPhase::kMoved:
            events->touchMoved(0, point);
            break;
        case eng::Application::TouchPhase::kEnded:
            events->touchEnded(0, point);
            break;
        case eng::Application::TouchPhase::kCancelled:
            events->touchCancelled(0);
            break;
        }
    };
    hooks.back = [director] {
        director->getEventDispatcher()->keyPressed(eng::KeyCode::kBack);
        director->getEventDispatcher()->keyReleased(eng::KeyCode::kBack);
    };
    hooks.undoKey = [director](bool redo) {
        const eng::KeyCode key = redo ? eng::KeyCode::kRedo : eng::KeyCode::kUndo;
        director->getEventDispatcher()->keyPressed(key);
        director->getEventDispatcher()->keyReleased(key);
    };
    hooks.fileDropped = [](const std::string& path) { Java_com_kpqplay_nimbo_Nimbo_onFileDropped(path.c_str()); };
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
    hooks.textInput = [&textInput](const std::string& text) { textInput.insertText(text); };
    hooks.textEditing = [&textInput](const std::string& text) { textInput.setCompositionText(text); };
    hooks.textKey = [&textInput](eng::Application::TextKey key) {
        using K = eng::Application::TextKey;
        using E = eng::TextEditKey;
        const std::pair<K, E> keys[] = {{K::kBackspace, E::kBackspace}, {K::kDelete, E::kDelete},
                                        {K::kLeft, E::kLeft},           {K::kRight, E::kRight},
                                        {K::kHome, E::kHome},           {K::kEnd, E::kEnd},
                                        {K::kReturn, E::kReturn},       {K::kEscape, E::kEscape}};
        for (auto [from, to] : keys)
            if (from == key)
                textInput.editKey(to);
    };
    app.setHooks(std::move(hooks));

    if (!options.screenshot.empty() && options.frames < 1) {
        std::fprintf(stderr, "tessaly: --screenshot needs --frames N\n");
        textInput.setKeyboard({});
        host.setExitHandler({});
        return 2;
    }
    int status = startFirstScene(first) ? app.run(options.frames, options.screenshot) : 1;
    director->reset();
    textInput.setKeyboard({});
    host.setExitHandler({});
    return status;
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
    // A run without a window makes no sound either, unless the caller picked an audio driver.
    if (options->headless)
        setenv("SDL_AUDIODRIVER", "dummy", 0);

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
    if (!options->demo)
        linkSocket.listen(files.getWritablePath(), deliverLink);
    if (!options->open.empty())
        first.screen = game::ScreenDirectory::find(options->open, error); // checked by the parser

    int status = 0;
    if (options->headless && !options->screenshot.empty()) {
        std::fprintf(
            stderr,
            "tessaly: --screenshot needs a window (use SDL_VIDEODRIVER=offscreen without a display)\n");
        status = 2;
    } else if (options->headless) {
        status = runHeadless(options->frames, first);
    } else {
        status = runWindowed(*options, files.getWritablePath(), host, first);
    }

    linkSocket.close();
    eng::Services::shutdown();
    return status;
}
