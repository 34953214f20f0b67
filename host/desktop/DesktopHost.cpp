/*
 * Answers the game's bridge calls on a desktop: events go to the analytics log, device facts come
 * from the environment and the system, and actions go through SDL, a launched program or files in
 * the data directory. Starting programs and quitting are held as callable members, set to the
 * helpers below. One mutex guards the clipboard copy, the notifications and the advertising
 * identifier; it is released before anything is logged or sent to SDL. What the desktop lacks gets
 * a fixed answer or a log line.
 */
#include "host/desktop/DesktopHost.h"

#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "game/bridge/Nimbo.h"
#include "host/desktop/ZipArchive.h"

#include <SDL.h>

#include <spawn.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <thread>

extern char** environ;

#ifndef TESSALY_PACKAGE_NAME
// This and the next two are fallbacks, used when the build does not define the values.
#define TESSALY_PACKAGE_NAME "tessaly"
#endif
#ifndef TESSALY_VERSION
#define TESSALY_VERSION "0.0.0"
#endif
#ifndef TESSALY_BUILD_NUMBER
#define TESSALY_BUILD_NUMBER "0"
#endif

namespace desktop {
namespace {

// Runs the program found on PATH with `argv`, without a shell, and reaps it in the background.
bool spawnProgram(const std::vector<std::string>& argv) {
    if (argv.empty())
        return false;
    // The pointers refer to the strings in argv, which outlive the call. The array must end in a
    // null pointer, and the cast is needed because posix_spawnp takes non-const arguments.
    std::vector<char*> args;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    // Success means only that the program was started; its exit status is not reported to the
    // caller.
    if (posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0)
        return false;
    // waitpid blocks until the program ends, so it gets a thread of its own. Without the wait the
    // ended child would stay behind as a zombie.
    std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
    return true;
}

// While SDL's events are up, posts a quit event so that the main loop can end in its usual way.
// Otherwise no loop would see the event, and the process exits at once.
void quitApplication() {
    if (SDL_WasInit(SDL_INIT_EVENTS)) {
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
        return;
    }
    std::exit(0);
}

std::string newAdvertisingId() {
    std::random_device device;
    std::uniform_int_distribution<int> nibble(0, 15);
    const char* hex = "0123456789abcdef";
    std::string id;
    for (int i = 0; i < 32; ++i) {
        // i counts hex digits and not characters, which gives groups of 8, 4, 4, 4 and 12.
        if (i == 8 || i == 12 || i == 16 || i == 20)
            id += '-';
        int v = nibble(device);
        if (i == 12)
            v = 4; // version 4: random
        if (i == 16)
            v = 8 | (v & 3); // RFC 4122 variant
        id += hex[v];
    }
    return id;
}

// Checks the shape only, not the version digit. Positions here include the dashes, hence 13, 18
// and 23 where newAdvertisingId has 12, 16 and 20.
bool isAdvertisingId(const std::string& text) {
    if (text.size() != 36)
        return false;
    for (size_t i = 0; i < text.size(); ++i) {
        bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? text[i] != '-' : !std::isxdigit(static_cast<unsigned char>(text[i])))
            return false;
    }
    return true;
}

// Reads the list as key, value, key, value. A last key without a value gets an empty text: a, 1, b
// gives a = 1 and b empty. When a key comes twice the later value wins.
nlohmann::json pairsToObject(const std::vector<std::string>& pairs) {
    nlohmann::json params = nlohmann::json::object();
    for (size_t i = 0; i < pairs.size(); i += 2)
        params[pairs[i]] = i + 1 < pairs.size() ? pairs[i + 1] : std::string();
    return params;
}

} // namespace

// The log's path is built from the member dataDir_, as the parameter has been moved from, so
// dataDir_ must be declared before analytics_. File names are appended directly, so the directory
// must end in a slash.
DesktopHost::DesktopHost(std::string dataDir, nimbo::BuildConfig config, bool verbose)
    : dataDir_(std::move(dataDir)), config_(std::move(config)),
      analytics_(dataDir_ + "analytics.log", verbose), launcher_(spawnProgram),
      exitHandler_(quitApplication) {}

DesktopHost::~DesktopHost() {
    // Unregisters only itself; a host that was set later stays in place.
    if (nimbo::getHost() == this)
        nimbo::setHost(nullptr);
}

bool DesktopHost::isWebLink(const std::string& url) {
    std::string lower;
    // Eight characters are enough for the longer of the two prefixes.
    for (char c : url.substr(0, 8))
        lower += char(std::tolower(static_cast<unsigned char>(c)));
    if (lower.rfind("http://", 0) != 0 && lower.rfind("https://", 0) != 0)
        return false;
    for (char c : url)
        if (static_cast<unsigned char>(c) < 0x21 || c == 0x7f)
            return false; // no spaces or control characters
    // The fifth character tells the schemes apart, and something must follow the prefix: a bare
    // one of 7 or 8 characters is refused.
    return url.size() > (lower[4] == 's' ? 8u : 7u);
}

// --- analytics -----------------------------------------------------------------------------------

void DesktopHost::onEvent(const std::string& name) {
    analytics_.write("onEvent", {{"name", name}});
}

void DesktopHost::onEvent(const std::string& name, const std::string& key, const std::string& value) {
    // The extra braces make params an object with one member; with one pair fewer it would become
    // an array of two texts.
    analytics_.write("onEvent", {{"name", name}, {"params", {{key, value}}}});
}

void DesktopHost::onEvent(const std::string& name, const std::vector<std::string>& pairs) {
    analytics_.write("onEvent", {{"name", name}, {"params", pairsToObject(pairs)}});
}

void DesktopHost::onScreenView(const std::string& name) {
    analytics_.write("onScreenView", {{"name", name}});
}
void DesktopHost::beginLevel(int id) {
    analytics_.write("beginLevel", {{"level", id}});
}
void DesktopHost::finishLevel(int id) {
    analytics_.write("finishLevel", {{"level", id}});
}
void DesktopHost::failLevel(int id) {
    analytics_.write("failLevel", {{"level", id}});
}

void DesktopHost::useItem(const std::string& name, int count, int price) {
    analytics_.write("useItem", {{"name", name}, {"count", count}, {"price", price}});
}

// --- device facts --------------------------------------------------------------------------------

std::pair<std::string, std::string> DesktopHost::localeParts() const {
    // The usual POSIX precedence: LC_ALL overrides LC_MESSAGES, which overrides LANG. The C and
    // POSIX locales name no language, so they are passed over and the next variable is tried.
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        std::string locale = value ? value : "";
        if (locale.empty() || locale == "C" || locale == "POSIX" || locale.rfind("C.", 0) == 0)
            continue;
        // Cuts off the encoding and the modifier: pt_BR.UTF-8 becomes pt_BR, then pt and BR. A
        // plain de has no country, which is returned empty.
        locale = locale.substr(0, locale.find_first_of(".@"));
        size_t underscore = locale.find('_');
        std::string language = locale.substr(0, underscore);
        std::string country = underscore == std::string::npos ? "" : locale.substr(underscore + 1);
        for (char& c : language)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        for (char& c : country)
            c = char(std::toupper(static_cast<unsigned char>(c)));
        return {language, country};
    }
    return {"en", ""};
}

std::string DesktopHost::getCountry() {
    return localeParts().second;
}
std::string DesktopHost::getLanguage() {
    return localeParts().first;
}

std::string DesktopHost::getTimeZone() {
    // POSIX allows a colon before the zone name; it is dropped.
    if (const char* tz = std::getenv("TZ"); tz && *tz)
        return *tz == ':' ? tz + 1 : tz;
    std::error_code error;
    // The link usually points into the zoneinfo tree, and what follows those 9 characters is the
    // zone's name, such as Europe/Paris. If the file is not a link the call sets the error, and
    // the text file below is tried.
    std::string target = std::filesystem::read_symlink("/etc/localtime", error).string();
    if (size_t at = target.find("zoneinfo/"); !error && at != std::string::npos)
        return target.substr(at + 9);
    if (auto text = eng::FileUtils::getInstance().readText("/etc/timezone")) {
        std::string zone = text->substr(0, text->find_first_of("\r\n"));
        if (!zone.empty())
            return zone;
    }
    return "UTC";
}

std::string DesktopHost::getModel() {
    utsname name{};
    if (uname(&name) != 0)
        return "Desktop";
    return std::string(name.sysname) + " " + name.machine;
}

std::string DesktopHost::getOsVersion() {
    utsname name{};
    return uname(&name) == 0 ? std::string(name.release) : std::string();
}

std::string DesktopHost::getPackage() {
    return TESSALY_PACKAGE_NAME;
}
std::string DesktopHost::getVersion() {
    return TESSALY_VERSION;
}
std::string DesktopHost::getBuild() {
    return TESSALY_BUILD_NUMBER;
}
std::string DesktopHost::getChannel() {
    return "desktop";
}

std::string DesktopHost::getIdfa() {
    // Held across the reading and writing of the file, so two threads asking for the first time
    // cannot each make an identifier of their own.
    std::lock_guard lock(mutex_);
    if (!advertisingId_.empty())
        return advertisingId_;
    // Stable per installation: made once and kept in the data directory.
    auto& files = eng::FileUtils::getInstance();
    const std::string path = dataDir_ + "advertising_id";
    std::string stored = files.readText(path).value_or("");
    stored = stored.substr(0, stored.find_first_of("\r\n"));
    // A missing, empty or damaged file fails the check and is replaced with a new identifier.
    if (isAdvertisingId(stored)) {
        advertisingId_ = stored;
    } else {
        advertisingId_ = newAdvertisingId();
        files.writeText(path, advertisingId_ + "\n");
    }
    return advertisingId_;
}

int DesktopHost::getIntConfig(const std::string& key, int fallback) {
    auto it = config_.intConfig.find(key);
    // The fallback stands in for a missing key only; a stored zero is returned as it is.
    return it == config_.intConfig.end() ? fallback : it->second;
}

// --- actions -------------------------------------------------------------------------------------

void DesktopHost::openLink(const std::string& url) {
    // xdg-open also opens local files and other schemes, so the check must come before the launch.
    if (!isWebLink(url)) {
        eng::logWarning("openLink: only http and https links are opened");
        return;
    }
    if (!launcher_({"xdg-open", url}))
        eng::logWarning("openLink: cannot start xdg-open");
}

void DesktopHost::sendFeedback() {
    eng::log("sendFeedback: not available on the desktop");
}
void DesktopHost::rateApp() {
    eng::log("rateApp: not available on the desktop");
}

void DesktopHost::exit() {
    // Written first, because the handler may end the process and not return.
    analytics_.write("exit", nlohmann::json::object());
    if (exitHandler_)
        exitHandler_();
}

void DesktopHost::copyToClipboard(const std::string& text) {
    {
        std::lock_guard lock(mutex_);
        // A copy is kept here so that clipboardText also answers when SDL's video is not running.
        clipboard_ = text;
    }
    if (SDL_WasInit(SDL_INIT_VIDEO) && SDL_SetClipboardText(text.c_str()) != 0)
        eng::logWarning("clipboard: %s", SDL_GetError());
}

std::string DesktopHost::clipboardText() const {
    std::lock_guard lock(mutex_);
    return clipboard_;
}

void DesktopHost::scheduleNotification(int id, int delaySeconds, const std::string& title,
                                       const std::string& body) {
    // The delay becomes an absolute time: 60 seconds from 1000 is due at 1060. Scheduling an id
    // again replaces its earlier entry.
    ScheduledNotification notification{id, eng::Clock::nowSeconds() + delaySeconds, title, body};
    {
        std::lock_guard lock(mutex_);
        notifications_[id] = notification;
    }
    eng::log("notification %d due at %lld: %s", id, (long long)notification.due, title.c_str());
    analytics_.write("scheduleNotification",
                     {{"id", id}, {"due", notification.due}, {"title", title}, {"body", body}});
}

void DesktopHost::cancelNotification(int id) {
    {
        std::lock_guard lock(mutex_);
        // Erasing an unknown id does nothing, but the cancellation is still logged and recorded.
        notifications_.erase(id);
    }
    eng::log("notification %d cancelled", id);
    analytics_.write("cancelNotification", {{"id", id}});
}

std::map<int, DesktopHost::ScheduledNotification> DesktopHost::scheduledNotifications() const {
    std::lock_guard lock(mutex_);
    return notifications_;
}

// --- sharing and log-in --------------------------------------------------------------------------

std::vector<int> DesktopHost::getSharePlatforms() {
    return {99};
}

void DesktopHost::share(int platform, const std::string& title, const std::string& message,
                        const std::string& imagePath, const std::string& link) {
    auto& files = eng::FileUtils::getInstance();
    const std::string dir = dataDir_ + "share/";
    nlohmann::json record = {{"platform", platform}, {"title", title}, {"message", message},
                             {"image", imagePath},   {"link", link},   {"time", eng::Clock::nowSeconds()}};
    const std::string text = record.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    // The text is written only if the directory could be made. The name is fixed, so each share
    // replaces the one before.
    if (!files.createDirectory(dir) || !files.writeText(dir + "last.json", text))
        eng::logWarning("share: cannot write %slast.json", dir.c_str());
    if (!link.empty())
        copyToClipboard(link);
    // Only the platform and the link go to analytics; title, message and image stay in the file.
    analytics_.write("share", {{"platform", platform}, {"link", link}});
}

int DesktopHost::getLoginPlatform() {
    return 99;
}
bool DesktopHost::isFacebookEnabled() {
    return false;
}
void DesktopHost::loginFacebook() {
    eng::log("loginFacebook: social log-in is not available on the desktop");
}
void DesktopHost::loginQQ() {
    eng::log("loginQQ: social log-in is not available on the desktop");
}

// --- archive -------------------------------------------------------------------------------------

std::vector<uint8_t> DesktopHost::readZipEntry(const std::string& archive, const std::string& entry) {
    const std::string path = eng::FileUtils::getInstance().fullPathForFilename(archive);
    if (path.empty()) {
        eng::logWarning("zip: archive %s not found", archive.c_str());
        return {};
    }
    // A missing entry gives an empty result, just as a missing archive or an entry without content
    // does, so callers cannot tell these apart.
    return ZipArchive::readEntry(path, entry).value_or(std::vector<uint8_t>());
}

// --- ads -----------------------------------------------------------------------------------------

void DesktopHost::initAd() {
    eng::logDebug("ads: rewarded videos are simulated on the desktop (%s)",
                  RewardedVideoSimulator::modeName(videos_.getMode()));
}
bool DesktopHost::isAdReady(int kind) {
    return videos_.isReady(kind);
}
void DesktopHost::showAd(int kind) {
    videos_.show(kind);
}
// The banner calls agree with one another: not enabled, nothing to show or hide, and a height of
// zero.
bool DesktopHost::isBannerEnabled() {
    return false;
}
void DesktopHost::showBannerAd() {}
void DesktopHost::hideBannerAd() {}
float DesktopHost::getBannerHeight() {
    return 0.f;
}

} // namespace desktop
