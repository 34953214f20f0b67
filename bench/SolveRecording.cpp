// `tessaly_bench --make-solve-recording builtin:N FILE`: plays the packaged level N to the end on the
// headless engine, as a player would (each piece dragged from the tray onto its place), and records the
// run with the desktop host's recorder, so `tessaly --replay FILE --timedemo` times the real play screen.

#include "bench/SolveRecording.h"

#include "engine/base/BackgroundWork.h"
#include "engine/platform/FileUtils.h"
#include "engine/scene/Director.h"
#include "engine/testing/HeadlessApp.h"
#include "game/base/BuildConfig.h"
#include "game/bridge/Nimbo.h"
#include "game/library/LevelData.h"
#include "game/model/IVec2.h"
#include "game/play/BasicGame.h"
#include "game/play/GameScene.h"
#include "game/play/LevelLauncher.h"
#include "game/play/Shape.h"
#include "game/shell/AppDelegate.h"
#include "game/shell/GameWiring.h"
#include "host/desktop/DesktopConfig.h"
#include "host/desktop/DesktopHost.h"
#include "host/desktop/RunRecorder.h"

#include <cstdio>

int makeSolveRecording(const std::string& levelName, const std::string& path) {
    eng::HeadlessApp app({750.f, 1334.f});
    auto& files = eng::FileUtils::getInstance();
    const std::vector<std::string> savedPaths = files.getSearchPaths();
    files.setSearchPaths({});
    files.addSearchPath(TESSALY_RES_DIR);
    // Recorded from a fresh data directory, as a replay starts.
    desktop::RunRecorder recorder;
    desktop::RecordingFile::Start start;
    start.windowWidth = start.frameWidth = 750;
    start.windowHeight = start.frameHeight = 1334;
    start.level = levelName;
    std::string error;
    if (!recorder.begin(path, start, app.writablePath(), error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        files.setSearchPaths(savedPaths);
        return 1;
    }
    // The configuration the desktop host reads.
    nimbo::BuildConfig::shared() =
        desktop::DesktopConfig::load("config.json", app.writablePath() + "tessaly.json", "", "");
    desktop::DesktopHost host(app.writablePath(), nimbo::BuildConfig::shared(), false);
    nimbo::setHost(&host);
    auto done = [&](int status) {
        host.setAnalyticsObserver({});
        nimbo::setHost(nullptr);
        files.setSearchPaths(savedPaths);
        return status;
    };

    eng::RefPtr<game::LevelData> level(game::LevelLauncher::loadLevel(levelName, error));
    if (!level) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return done(2);
    }
    host.setAnalyticsObserver([&recorder](const nlohmann::json& line) { recorder.analytics(line); });

    // As the desktop host starts a --level run.
    game::installGameWiring();
    game::AppDelegate::applyDesignResolution();
    eng::Director& director = app.director();
    director.runWithScene(game::LevelLauncher::createScene(level.get()));
    auto frames = [&](int count) {
        for (int i = 0; i < count; ++i) {
            // What the workers were given lands before the next frame, as on a machine fast enough.
            eng::BackgroundWork::waitForAll();
            recorder.beginFrame();
            director.tick(1.f / 60.f);
            recorder.endFrame();
        }
    };
    frames(90); // the puzzle comes on screen
    auto* puzzle = dynamic_cast<game::GameScene*>(game::BasicGame::getCurrent());
    if (!puzzle) {
        std::fprintf(stderr, "the puzzle did not open\n");
        return done(1);
    }
    const eng::Rect screen(0.f, 0.f, 750.f, 1334.f);
    for (int moves = 0; !puzzle->isGameOver() && moves < 200; ++moves) {
        game::Shape* next = nullptr;
        eng::Vec2 grab;
        for (const auto& shape : puzzle->getAllShapes()) {
            if (!shape->isInDrawer())
                continue;
            const game::BlockData& first = shape->getData()->blocks.front();
            grab = shape->convertToWorldSpace({(first.x + 0.5f) * game::kGridWidth, (first.y + 0.5f) * game::kGridWidth});
            if (screen.containsPoint(grab)) {
                next = shape.get();
                break;
            }
        }
        if (!next) {
            std::fprintf(stderr, "no piece left in reach of the tray\n");
            return done(1);
        }
        recorder.touch("began", grab);
        frames(9); // lifted, at full scale
        const eng::Vec2 delta = next->boardPosition(next->getData()->offset) - next->getWorldPosition();
        // Carried over in steps, as a finger moves.
        for (int step = 1; step <= 12; ++step) {
            recorder.touch("moved", grab + delta * (float(step) / 12.f));
            frames(1);
        }
        recorder.touch("ended", grab + delta);
        frames(18);
    }
    frames(240); // the finish
    const bool solved = puzzle->isGameOver();
    recorder.finish();
    std::printf("%s: %s, %d frames, %s\n", path.c_str(), levelName.c_str(), recorder.frame(),
                solved ? "solved" : "NOT solved");
    return done(solved ? 0 : 1);
}
