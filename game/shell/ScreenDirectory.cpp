#include "game/shell/ScreenDirectory.h"

#include "engine/base/Log.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scheduler.h"
#include "game/base/Sounds.h"
#include "game/big/BigEntry.h"
#include "game/daily/DailyEntry.h"
#include "game/editor/EditorEntry.h"
#include "game/gallery/GalleryEntry.h"
#include "game/online/AccountManager.h"
#include "game/pet/PetData.h"
#include "game/pethome/PetHomeEntry.h"
#include "game/play/PlayEntry.h"
#include "game/shell/AppDelegate.h"
#include "game/shell/HomeScene.h"
#include "game/shell/LaunchManager.h"
#include "game/shell/SplashScene.h"
#include "game/shop/ShopEntry.h"
#include "game/ui/SceneStack.h"
#include "game/tutorial/TutorialEntry.h"

#include <charconv>
#include <cstring>

namespace game {

namespace {

// The home scene as the splash hands over to it: the home music, the scene stack's home factory and the
// launch work a moment after it shows. The dog's home (tab 0) shows the tab bar as the player's data
// decides (a new dog's home hides it); any other tab is selected with the bar showing, except while the
// dog is back from a trip or its gift waits: then the home hides the bar on every tab, as it does when a
// player comes back to a tab just after the trip ended, with the return dialog over it.
HomeScene* openHome(int tab, std::string& error) {
    HomeScene* home = HomeScene::create();
    if (!home) {
        error = "cannot create the home scene";
        return nullptr;
    }
    Sounds::playBackgroundMusic(false);
    HomeScene::installHomeFactory();
    home->scheduleOnce([](float) { LaunchManager::onAppLaunch(); }, SplashScene::kLaunchWorkDelay, "launch");
    home->setTab(tab);
    const PetData::kState pet = PetData::load()->getState();
    if (tab != 0 && pet != PetData::kBack && pet != PetData::kGift)
        home->setTabHidden(false);
    SceneStack::replaceRunning(home);
    return home;
}

// The popular, own-levels and friends tabs list what the server holds for the player, who has been signed in
// by the splash by then: a device without an account signs in as the splash does, and the lists follow the
// account when the sign-in answers.
bool openHomeTab(int tab, std::string& error) {
    AccountManager* accounts = AccountManager::getInstance();
    if (tab != 0 && !accounts->isSignIn()) {
        accounts->signInAnonymously([](bool ok) {
            if (!ok)
                eng::logWarning("cannot sign in: the tab's lists wait for the server");
        });
    }
    return openHome(tab, error) != nullptr;
}

bool openPlayer(int number, bool solved, std::string& error) {
    if (openPlayerLevel(number, solved))
        return true;
    error = "there is no packaged level " + std::to_string(number);
    return false;
}

// The editor pushed over home once home runs, so that leaving it lands on the player's own levels.
bool openEditorOverHome(std::string& error) {
    HomeScene* home = openHome(2, error);
    if (!home)
        return false;
    home->scheduleOnce([](float) { openEditor(); }, 0.f, "open-editor");
    return true;
}

bool openAdmin(int page, int level, std::string& error) {
    if (!isAdminToolsAvailable()) {
        error = "the administrator's screen needs an administrator build (\"adminToken\" in tessaly.json)";
        return false;
    }
    HomeScene* home = openHome(0, error);
    if (!home)
        return false;
    home->scheduleOnce([page, level](float) { openAdminTools(page, level); }, 0.f, "open-admin");
    return true;
}

bool openDraft(int number, bool naming, std::string& error) {
    if (openDraftLevel(number, naming))
        return true;
    error = "there is no packaged level " + std::to_string(number);
    return false;
}

bool openPackaged(int number, bool solved, void (*then)(LevelData*), std::string& error) {
    if (openPackagedLevel(number, solved, then))
        return true;
    error = "there is no packaged level " + std::to_string(number);
    return false;
}

// One row per screen. A later screen adds its row here with the function that opens it; a row whose
// opener is null is listed as not built yet.
const std::vector<ScreenDirectory::Screen> kScreens = {
    {"home", "the home screen on its first tab (the dog's home)",
     [](int, std::string& error) { return openHomeTab(0, error); }},
    {"hot", "the home screen's popular tab", [](int, std::string& error) { return openHomeTab(1, error); }},
    {"mine", "the home screen's tab of the player's own levels",
     [](int, std::string& error) { return openHomeTab(2, error); }},
    {"friends", "the home screen's friends tab",
     [](int, std::string& error) { return openHomeTab(3, error); }},
    {"gallery", "the packaged levels' gallery",
     [](int, std::string& error) {
         if (!openHome(0, error))
             return false;
         openBuiltinGallery(); // over the home scene, as its play button does
         return true;
     }},
    {"play:N", "the puzzle screen of packaged level N (from 1)",
     [](int n, std::string& error) { return openPackaged(n, false, nullptr, error); }},
    {"result:N", "the result screen of packaged level N, solved",
     [](int n, std::string& error) { return openPackaged(n, true, nullptr, error); }},
    {"preview:N", "packaged level N shown large in the preview layer",
     [](int n, std::string& error) { return openPackaged(n, false, showPreview, error); }},
    {"player-play:N", "the puzzle screen of another player's level (packaged level N's picture)",
     [](int n, std::string& error) { return openPlayer(n, false, error); }},
    {"player-result:N", "the result screen of another player's level (packaged level N's picture)",
     [](int n, std::string& error) { return openPlayer(n, true, error); }},
    {"draft:N",
     "the result screen's draft menu of an editor drawing (packaged level N's picture); its naming "
     "dialog opens by itself 1.2 s later",
     [](int n, std::string& error) { return openDraft(n, false, error); }},
    {"naming:N",
     "the naming dialog that publishes an editor drawing (packaged level N's picture), over its "
     "draft menu",
     [](int n, std::string& error) { return openDraft(n, true, error); }},
    {"admin",
     "the administrator's lists: the official gallery, the review queue, the daily pool (an "
     "administrator build)",
     [](int, std::string& error) { return openAdmin(0, 0, error); }},
    {"admintools:N", "the administrator's tools for level N (from 1) of the official gallery",
     [](int n, std::string& error) { return openAdmin(0, n, error); }},
    {"adminreport:N", "the administrator's tools for reported level N (from 1) of the review queue",
     [](int n, std::string& error) { return openAdmin(1, n, error); }},
    {"reveal:N", "the finished picture of packaged level N in its dialog over the puzzle screen",
     [](int n, std::string& error) { return openPackaged(n, false, showReveal, error); }},
    {"comments:N", "the comments of packaged level N over its puzzle screen",
     [](int n, std::string& error) { return openPackaged(n, false, showComments, error); }},
    {"skins", "the dog's skin shop over its home",
     [](int, std::string& error) {
         HomeScene* home = openHome(0, error);
         if (!home)
             return false;
         home->scheduleOnce([](float) { openSkinShop(); }, 0.1f, "open");
         return true;
     }},
    {"petname", "the dog's name dialog over its home",
     [](int, std::string& error) {
         HomeScene* home = openHome(0, error);
         if (!home)
             return false;
         home->scheduleOnce([](float) { showPetNameDialog(); }, 0.1f, "open");
         return true;
     }},
    {"editor", "the pixel-art level editor (over the home screen's own-levels tab)",
     [](int, std::string& error) { return openEditorOverHome(error); }},
    {"daily", "the daily puzzle calendar (over the home screen)",
     [](int, std::string& error) {
         HomeScene* home = openHome(0, error);
         if (!home)
             return false;
         home->scheduleOnce([](float) { openDaily(); }, 0.f, "open-daily"); // pushed over home once it runs
         return true;
     }},
    {"dailydialog", "the invitation to today's daily puzzle over the home screen",
     [](int, std::string& error) {
         HomeScene* home = openHome(0, error);
         if (!home)
             return false;
         home->scheduleOnce([](float) { showDailyDialog(); }, 0.1f, "open");
         return true;
     }},
    {"shop", "the coin and hint shop",
     [](int, std::string& error) {
         if (!openHome(0, error))
             return false;
         openShop(); // over the home scene, as its coin badge does
         return true;
     }},
    {"checkin", "the daily check-in",
     [](int, std::string& error) {
         if (!openHome(0, error))
             return false;
         showCheckIn(); // over the home scene, as its gift box does
         return true;
     }},
    {"kitchen", "the dog's kitchen over its home",
     [](int, std::string& error) {
         HomeScene* home = openHome(0, error);
         if (!home)
             return false;
         home->scheduleOnce([](float) { openKitchen(); }, 0.1f, "open");
         return true;
     }},
    {"bus", "the dog's bus stop over its home (the goodbye, or the trip's count-down)",
     [](int, std::string& error) {
         HomeScene* home = openHome(0, error);
         if (!home)
             return false;
         home->scheduleOnce([](float) { showBusStation(); }, 0.1f, "open");
         return true;
     }},
    {"hungry", "the dog's hunger dialog over its home",
     [](int, std::string& error) {
         HomeScene* home = openHome(0, error);
         if (!home)
             return false;
         home->scheduleOnce([](float) { showHungryDialog(); }, 0.1f, "open");
         return true;
     }},
    {"photos", "the dog's photo book over its home (a fresh dog's book is all empty places)",
     [](int, std::string& error) {
         HomeScene* home = openHome(0, error);
         if (!home)
             return false;
         home->scheduleOnce([](float) { openPictureBook(); }, 0.1f, "open");
         return true;
     }},
    {"big:N", "the next slice of big puzzle N (from 1, in gallery order) over the gallery",
     [](int n, std::string& error) {
         if (n < 1 || n > 7 || !isBigPuzzleAvailable(n - 1)) {
             error = "there is no big puzzle " + std::to_string(n);
             return false;
         }
         if (!openHome(0, error))
             return false;
         openBuiltinGallery(); // over the home scene, as its play button does
         // Once the gallery is on screen, as a tap on its big-puzzle card would.
         static const int kTarget = 0;
         eng::Director::getInstance()->getScheduler()->scheduleOnce([n](float) { playBigPuzzle(n - 1); },
                                                                    &kTarget, 0.5f, false, "open-big");
         return true;
     }},
    {"bigview:N", "the whole of big puzzle N (from 1) as it stands, between slices",
     [](int n, std::string& error) {
         if (n < 1 || n > 7 || !showBigPuzzleOverview(n - 1)) {
             error = "there is no big puzzle " + std::to_string(n);
             return false;
         }
         return true;
     }},
    {"tutorial", "the first-run tutorial (whether or not it is due)",
     [](int, std::string& error) {
         eng::Scene* story = createTutorialScene();
         if (!story) {
             error = "cannot create the tutorial";
             return false;
         }
         Sounds::playBackgroundMusic(false);
         HomeScene::installHomeFactory(); // leaving it through a level returns home
         SceneStack::replaceRunning(story);
         return true;
     }},
};

// "big:N" -> "big"; an empty string for a name that takes no number.
std::string numberedPrefix(const char* name) {
    const size_t length = std::strlen(name);
    if (length > 2 && std::strcmp(name + length - 2, ":N") == 0)
        return std::string(name, length - 2);
    return {};
}

std::string joinNames(bool built) {
    std::string names;
    for (const auto& screen : kScreens) {
        if ((screen.open != nullptr) != built)
            continue;
        if (!names.empty())
            names += ", ";
        names += screen.name;
    }
    return names;
}

} // namespace

const std::vector<ScreenDirectory::Screen>& ScreenDirectory::screens() {
    return kScreens;
}

std::optional<ScreenDirectory::Request> ScreenDirectory::find(const std::string& name, std::string& error) {
    const std::string known = "the screens that open: " + availableNames();
    for (const auto& screen : kScreens) {
        Request request{&screen, 0};
        const std::string prefix = numberedPrefix(screen.name);
        if (prefix.empty()) {
            if (name != screen.name)
                continue;
        } else {
            if (name != prefix && name.rfind(prefix + ":", 0) != 0)
                continue;
            const char* begin = name.data() + prefix.size() + 1;
            const char* end = name.data() + name.size();
            auto [ptr, ec] = name.size() > prefix.size() + 1
                                 ? std::from_chars(begin, end, request.number)
                                 : std::from_chars_result{begin, std::errc::invalid_argument};
            if (ec != std::errc() || ptr != end || request.number < 1) {
                error = "screen '" + name + "' needs a number from 1, like " + prefix + ":1; " + known;
                return std::nullopt;
            }
        }
        if (!screen.open) {
            error = "screen '" + name + "' is not built yet; " + known;
            return std::nullopt;
        }
        return request;
    }
    error = "unknown screen '" + name + "'; " + known + " (not built yet: " + unbuiltNames() + ")";
    return std::nullopt;
}

bool ScreenDirectory::open(const Request& request, std::string& error) {
    if (!request.screen || !request.screen->open) {
        error = "no screen to open";
        return false;
    }
    AppDelegate::startWithoutSplash();
    if (!request.screen->open(request.number, error)) {
        eng::logError("cannot open the screen %s: %s", request.screen->name, error.c_str());
        return false;
    }
    return true;
}

std::string ScreenDirectory::availableNames() {
    return joinNames(true);
}

std::string ScreenDirectory::unbuiltNames() {
    return joinNames(false);
}

std::string ScreenDirectory::describe(const std::string& indent) {
    size_t width = 0;
    for (const auto& screen : kScreens)
        width = std::max(width, std::strlen(screen.name));
    std::string text;
    for (const auto& screen : kScreens) {
        text += indent + screen.name + std::string(width + 2 - std::strlen(screen.name), ' ') +
                screen.description + (screen.open ? "" : " (not built yet)") + "\n";
    }
    return text;
}

} // namespace game
