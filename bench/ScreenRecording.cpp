// `tessaly_bench --make-screen-recording NAME FILE`: opens a screen by name on the headless engine, as
// `tessaly --open` does, plays a short script on it as a player would (touches placed on the screen's own
// nodes) and records the run with the desktop host's recorder, so `tessaly --replay FILE --timedemo`
// times the real screen. Remake a recording when its screen's layout changes (a replay that no longer
// fits says where it diverged).

#include "bench/ScreenRecording.h"


#include "engine/base/BackgroundWork.h"
#include "engine/base/Clock.h"
#include "engine/platform/FileUtils.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/testing/HeadlessApp.h"
#include "game/base/BuildConfig.h"
#include "game/base/Settings.h"
#include "game/bridge/Nimbo.h"
#include "game/daily/DailyScene.h"
#include "game/daily/MonthPageView.h"
#include "game/editor/EditorCanvas.h"
#include "game/editor/EditorScene.h"
#include "game/model/IVec2.h"
#include "game/gallery/BuiltinGallery.h"
#include "game/gallery/BuiltinGalleryView.h"
#include "game/library/PackStore.h"
#include "game/online/Account.h"
#include "game/online/AccountManager.h"
#include "game/pet/PetData.h"
#include "game/pethome/Pet.h"
#include "game/shell/ScreenDirectory.h"
#include "game/storage/EncryptedFile.h"
#include "host/desktop/DesktopConfig.h"
#include "host/desktop/DesktopHost.h"
#include "host/desktop/DrawBreakdown.h"
#include "host/desktop/RunRecorder.h"

#include <cstdio>
#include <ctime>
#include <functional>
#include <typeinfo>
#include <optional>
#include <vector>

namespace {

constexpr float kWidth = 750.f;
constexpr float kHeight = 1334.f;

// What a script does: touches and frames, through the recorder.
class Player {
public:
    explicit Player(desktop::RunRecorder& recorder) : recorder_(recorder) {}

    void frames(int count) {
        for (int i = 0; i < count; ++i) {
            // What the workers were given lands before the next frame, as on a machine fast enough.
            eng::BackgroundWork::waitForAll();
            recorder_.beginFrame();
            eng::Director::getInstance()->tick(1.f / 60.f);
            recorder_.endFrame();
        }
    }
    void tap(eng::Vec2 point) {
        recorder_.touch("began", point);
        frames(6);
        recorder_.touch("ended", point);
        frames(1);
    }
    // A finger from `from` to `to` in `steps` frames, then lifted.
    void drag(eng::Vec2 from, eng::Vec2 to, int steps) {
        recorder_.touch("began", from);
        frames(1);
        for (int step = 1; step <= steps; ++step) {
            recorder_.touch("moved", from + (to - from) * (float(step) / float(steps)));
            frames(1);
        }
        recorder_.touch("ended", to);
        frames(1);
    }

private:
    desktop::RunRecorder& recorder_;
};

template <typename T>
T* findNode(eng::Node* node) {
    if (!node)
        return nullptr;
    if (auto* found = dynamic_cast<T*>(node))
        return found;
    for (const auto& child : node->getChildren())
        if (T* found = findNode<T>(child.get()))
            return found;
    return nullptr;
}

template <typename T>
T* findOnScreen() {
    return findNode<T>(eng::Director::getInstance()->getRunningScene());
}

// The node of type T once the running scene holds it (a screen pushed over another arrives through a
// transition), after at most `limit` frames.
template <typename T>
T* waitFor(Player& player, int limit = 300) {
    for (int i = 0; i < limit; ++i) {
        if (T* node = findOnScreen<T>())
            return node;
        player.frames(1);
    }
    if (eng::Scene* scene = eng::Director::getInstance()->getRunningScene())
        std::fprintf(stderr, "on screen: %s\n", typeid(*scene).name());
    return nullptr;
}

eng::Vec2 centreOf(const eng::Node* node) {
    const eng::Size size = node->getContentSize();
    return node->convertToWorldSpace({size.width / 2, size.height / 2});
}

bool writeDog(const nlohmann::json& record) {
    return game::EncryptedFile::writeObject(game::PetData::kFileName, nimbo::BuildConfig::shared().petKey, record);
}

// The daily calendar's archive as an earlier run kept it: this month and the three before, each with its
// list of levels (day d of month m of year y is level yymm00 + d).
bool writeDailyArchive() {
    auto& files = eng::FileUtils::getInstance();
    const std::time_t now = std::time_t(eng::Clock::nowSeconds());
    std::tm local{};
    localtime_r(&now, &local);
    nlohmann::json archives = nlohmann::json::array();
    int year = local.tm_year + 1900, month = local.tm_mon + 1;
    for (int i = 0; i < 4; ++i) {
        static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
        const int count = i == 0 ? local.tm_mday : kDays[month - 1];
        char key[16];
        std::snprintf(key, sizeof key, "%04d-%02d", year, month);
        archives.push_back({{"month", key}, {"count", count}});
        nlohmann::json levels = nlohmann::json::array();
        for (int day = count; day >= 1; --day)
            levels.push_back({{"id", (year % 100) * 10000 + month * 100 + day}});
        if (!files.writeText(files.getWritablePath() + key, nlohmann::json{{"levels", levels}}.dump()))
            return false;
        if (--month == 0) {
            month = 12;
            --year;
        }
    }
    return files.writeText(files.getWritablePath() + game::PackStore::kArchiveFile,
                           nlohmann::json{{"archives", archives}}.dump());
}

struct Script {
    const char* name;
    const char* open;  // the screen, as --open names it
    const char* about; // what the run does
    // Writes what the data directory holds at the start (copied beside the recording, which replays
    // from it); null for a fresh data directory.
    std::function<bool(int64_t now)> seed;
    // Plays the script; false with a message when the screen is not as expected.
    std::function<bool(Player&, std::string& error)> play;
};

const std::vector<Script>& scripts() {
    static const std::vector<Script> kScripts = {
        {"home-idle", "home",
         "the home on the dog's tab for 600 frames, nothing touched, for a dog of level 3 (so the tab bar "
         "shows)",
         [](int64_t now) { return writeDog({{"lv", 3}, {"feed", now}, {"drink", now}}); },
         [](Player& player, std::string&) {
             player.frames(600);
             return true;
         }},
        {"home-pet", "home", "a new dog at home, tapped five times a second and a half apart",
         nullptr,
         [](Player& player, std::string& error) {
             player.frames(60);
             game::Pet* dog = findOnScreen<game::Pet>();
             if (!dog) {
                 error = "no dog on the home screen";
                 return false;
             }
             for (int i = 0; i < 5; ++i) {
                 player.tap(centreOf(dog));
                 player.frames(83);
             }
             player.frames(60);
             return true;
         }},
        {"gallery-scroll", "gallery", "the packaged levels' gallery dragged up a long way and back down",
         nullptr,
         [](Player& player, std::string& error) {
             player.frames(60);
             if (!findOnScreen<game::BuiltinGalleryView>()) {
                 error = "no gallery list on screen";
                 return false;
             }
             for (int i = 0; i < 3; ++i) { // up: further down the list
                 player.drag({kWidth / 2, 300.f}, {kWidth / 2, 1000.f}, 24);
                 player.frames(30);
             }
             player.frames(60);
             for (int i = 0; i < 3; ++i) { // and back
                 player.drag({kWidth / 2, 1000.f}, {kWidth / 2, 300.f}, 24);
                 player.frames(30);
             }
             player.frames(90);
             return true;
         }},
        {"editor-draw", "editor",
         "the level editor (for a player who has chosen a name and has seen its first-use tips), eight "
         "strokes drawn across the canvas",
         [](int64_t) {
             game::Account account;
             account.name = "Ann";
             // Without, the tips cover the canvas and take the first strokes.
             game::Settings::set(game::Settings::kEditHelp1, true);
             return game::EncryptedFile::writeObject(game::AccountManager::kFileName,
                                                     nimbo::BuildConfig::shared().accountKey,
                                                     nlohmann::json(account));
         },
         [](Player& player, std::string& error) {
             auto* editor = waitFor<game::EditorScene>(player);
             player.frames(60);
             if (!editor || !editor->getBlocksNode()) {
                 error = "the editor is not on screen";
                 return false;
             }
             // The cells' node has its origin at the canvas's lower left corner.
             const eng::Node* blocks = editor->getBlocksNode();
             const eng::Size size(float(game::EditorCanvas::kWidth) * game::kGridWidth,
                                  float(game::EditorCanvas::kHeight) * game::kGridWidth);
             auto at = [&](float fx, float fy) {
                 return blocks->convertToWorldSpace({size.width * fx, size.height * fy});
             };
             for (int i = 0; i < 8; ++i) {
                 const float f = 0.15f + 0.1f * float(i);
                 if (i % 2 == 0)
                     player.drag(at(0.1f, f), at(0.9f, f), 40);
                 else
                     player.drag(at(f, 0.1f), at(f, 0.9f), 40);
                 player.frames(20);
             }
             player.frames(60);
             return true;
         }},
        {"daily-calendar", "daily",
         "the daily calendar with four months kept from an earlier run (no server), paged back three "
         "months and forward again",
         [](int64_t) { return writeDailyArchive(); },
         [](Player& player, std::string& error) {
             auto* daily = waitFor<game::DailyScene>(player);
             player.frames(60);
             if (!daily || !daily->getPages()) {
                 error = "the daily calendar is not on screen";
                 return false;
             }
             const eng::Vec2 middle = centreOf(daily->getPages());
             for (int i = 0; i < 3; ++i) { // a swipe to the right shows the month before
                 player.drag(middle - eng::Vec2(250.f, 0.f), middle + eng::Vec2(250.f, 0.f), 16);
                 player.frames(50);
             }
             for (int i = 0; i < 3; ++i) {
                 player.drag(middle + eng::Vec2(250.f, 0.f), middle - eng::Vec2(250.f, 0.f), 16);
                 player.frames(50);
             }
             player.frames(60);
             return true;
         }},
    };
    return kScripts;
}

} // namespace

std::string screenRecordingNames() {
    std::string names;
    for (const Script& script : scripts())
        names += (names.empty() ? "" : ", ") + std::string(script.name);
    return names;
}

int makeScreenRecording(const std::string& name, const std::string& path, bool breakdown) {
    const Script* script = nullptr;
    for (const Script& candidate : scripts())
        if (name == candidate.name)
            script = &candidate;
    if (!script) {
        std::fprintf(stderr, "no screen recording '%s'; the recordings: %s\n", name.c_str(),
                     screenRecordingNames().c_str());
        return 2;
    }
    eng::HeadlessApp app({kWidth, kHeight});
    auto& files = eng::FileUtils::getInstance();
    const std::vector<std::string> savedPaths = files.getSearchPaths();
    files.setSearchPaths({});
    files.addSearchPath(TESSALY_RES_DIR);
    // The configuration the desktop host reads.
    nimbo::BuildConfig::shared() =
        desktop::DesktopConfig::load("config.json", app.writablePath() + "tessaly.json", "", "");
    if (script->seed) {
        // Saved before the recording starts, so it is copied beside the recording and replayed from.
        if (!script->seed(eng::Clock::nowSeconds())) {
            std::fprintf(stderr, "cannot write the data directory's files\n");
            files.setSearchPaths(savedPaths);
            return 1;
        }
        game::PetData::unload();
    }
    desktop::RunRecorder recorder;
    desktop::RecordingFile::Start start;
    start.windowWidth = start.frameWidth = int(kWidth);
    start.windowHeight = start.frameHeight = int(kHeight);
    start.open = script->open;
    std::string error;
    if (!recorder.begin(path, start, app.writablePath(), error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        files.setSearchPaths(savedPaths);
        return 1;
    }
    desktop::DesktopHost host(app.writablePath(), nimbo::BuildConfig::shared(), false);
    nimbo::setHost(&host);
    host.setAnalyticsObserver([&recorder](const nlohmann::json& line) { recorder.analytics(line); });
    auto done = [&](int status) {
        host.setAnalyticsObserver({});
        nimbo::setHost(nullptr);
        files.setSearchPaths(savedPaths);
        return status;
    };

    // As the desktop host starts an --open run.
    std::optional<game::ScreenDirectory::Request> request = game::ScreenDirectory::find(script->open, error);
    if (!request || !game::ScreenDirectory::open(*request, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return done(1);
    }
    Player player(recorder);
    const bool played = script->play(player, error);
    recorder.finish();
    if (!played) {
        std::fprintf(stderr, "%s: %s\n", name.c_str(), error.c_str());
        return done(1);
    }
    std::printf("%s: %s (%s), %d frames\n", path.c_str(), name.c_str(), script->about, recorder.frame());
    if (breakdown)
        if (eng::Scene* scene = eng::Director::getInstance()->getRunningScene())
            std::fputs(desktop::drawBreakdown(*scene, app.renderer()).c_str(), stdout);
    return done(0);
}
