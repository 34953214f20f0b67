/*
 * Tests the desktop host mostly through the nimbo functions, with its outside effects caught: a
 * launcher that records takes the links, a counter takes the exits, and files go to a temporary
 * directory under a stopped clock. The fixture installs a new host before each of its tests and
 * destroys it afterwards, so what a test sends through nimbo can be read back from the host or its
 * files. The plain tests at the end cover the layered configuration and the server flags, and need
 * no host.
 */
#include "host/desktop/DesktopHost.h"
#include "host/desktop/DesktopConfig.h"
#include "host/desktop/DesktopOptions.h"

#include "engine/base/Clock.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/platform/FileUtils.h"
#include "game/bridge/HostCallbacks.h"
#include "game/bridge/Nimbo.h"
#include "tests/support/SavedSearchPaths.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

using desktop::DesktopHost;

namespace {

// Reads one JSON value from each line. A line that does not parse throws, which fails the test. A
// file that cannot be opened gives an empty list, so callers check the size before they index.
std::vector<nlohmann::json> readLines(const std::string& path) {
    std::ifstream in(path);
    std::vector<nlohmann::json> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(nlohmann::json::parse(line));
    return lines;
}

class DesktopHostTest : public testing::Test {
protected:
    void SetUp() override {
        // The clock stands still, so the logged times and due times can be compared exactly.
        eng::Clock::setManual(1'700'000'000.0);
        config_.intConfig["video_coins"] = 30;
        host_ = std::make_unique<DesktopHost>(dir_.str(), config_, false);
        // Records the command and reports success without starting a program.
        host_->setLauncher([this](const std::vector<std::string>& argv) {
            launched_.push_back(argv);
            return true;
        });
        host_->setExitHandler([this] { ++exits_; });
        // A plain pointer is handed over; the fixture stays the owner.
        nimbo::setHost(host_.get());
    }
    void TearDown() override {
        // Destroyed here and not with the members: launched_ and exits_ are declared after host_
        // and would go first, while the host's callbacks still refer to them.
        host_.reset();
        eng::Clock::useSystemTime();
    }

    testsupport::TempDir dir_;
    nimbo::BuildConfig config_;
    std::unique_ptr<DesktopHost> host_;
    std::vector<std::vector<std::string>> launched_;
    int exits_ = 0;
};

} // namespace

TEST_F(DesktopHostTest, AnalyticsAreJsonLinesInTheDataDirectory) {
    nimbo::onEvent("Game_Enter");
    nimbo::onEvent("Level_Like", "id", "42");
    // The list alternates names and values. The last name has no partner, so it is logged with an
    // empty string.
    nimbo::onEvent("Shop", {"item", "hint", "odd"});
    nimbo::beginLevel(7);
    nimbo::useHint("hint");
    auto lines = readLines(dir_.str() + "analytics.log");
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0],
              nlohmann::json({{"call", "onEvent"}, {"name", "Game_Enter"}, {"time", 1'700'000'000}}));
    EXPECT_EQ(lines[1]["params"], nlohmann::json({{"id", "42"}}));
    EXPECT_EQ(lines[2]["params"], nlohmann::json({{"item", "hint"}, {"odd", ""}}));
    EXPECT_EQ(lines[3]["level"], 7);
    // A hint is logged as the more general useItem call, with a count of 1 and a price of 50
    // filled in.
    EXPECT_EQ(
        lines[4],
        nlohmann::json(
            {{"call", "useItem"}, {"name", "hint"}, {"count", 1}, {"price", 50}, {"time", 1'700'000'000}}));
}

TEST_F(DesktopHostTest, OnlyWebLinksAreOpenedAsAnArgumentVector) {
    const std::pair<const char*, bool> cases[] = {
        {"https://tessaly.example/s/abc", true},
        {"HTTP://tessaly.example/", true},
        {"http://x/a?b=1&c=$(id);ls", true}, // one argument: nothing is interpreted
        {"file:///etc/passwd", false},
        {"kpqplay://cobalith/edit", false},
        {"javascript:alert(1)", false},
        {"-https://x", false},
        {"https://", false},
        {"https://x y", false},
        {"https://x\n--help", false},
        {"", false},
    };
    for (auto [url, opens] : cases) {
        // Emptied for each case, so that a refused link is not judged by the launch before it.
        launched_.clear();
        nimbo::openLink(url);
        if (opens)
            EXPECT_EQ(launched_, (std::vector<std::vector<std::string>>{{"xdg-open", url}})) << url;
        else
            EXPECT_TRUE(launched_.empty()) << url;
    }
}

TEST_F(DesktopHostTest, ShareWritesTheRecordAndCopiesTheLink) {
    // The link goes to two places, the record in share/last.json and the clipboard, where the
    // later copy replaces it.
    nimbo::share(99, "My level", "Look at this", "/tmp/share.png", "https://tessaly.example/s/xyz");
    auto text = eng::FileUtils::getInstance().readText(dir_.str() + "share/last.json");
    ASSERT_TRUE(text);
    auto record = nlohmann::json::parse(*text);
    EXPECT_EQ(record["message"], "Look at this");
    EXPECT_EQ(record["link"], "https://tessaly.example/s/xyz");
    EXPECT_EQ(record["image"], "/tmp/share.png");
    EXPECT_EQ(record["platform"], 99);
    EXPECT_EQ(host_->clipboardText(), "https://tessaly.example/s/xyz");
    nimbo::copyToClipboard("copied");
    EXPECT_EQ(host_->clipboardText(), "copied");
}

TEST_F(DesktopHostTest, DeviceFactsAndConfiguration) {
    // LC_ALL is asked first. The encoding and the modifier are cut off, which leaves de for the
    // language and AT for the country. These variables belong to the whole process, so the test
    // unsets them when it is done.
    setenv("LC_ALL", "de_AT.UTF-8@euro", 1);
    EXPECT_EQ(nimbo::getCountry(), "AT");
    EXPECT_EQ(nimbo::getLanguage(), "de");
    // C names neither a language nor a country, and an empty LC_MESSAGES counts as not set, so the
    // search goes on to LANG. Its country comes back in capitals, br as BR.
    setenv("LC_ALL", "C", 1);
    setenv("LC_MESSAGES", "", 1);
    setenv("LANG", "pt_br", 1);
    EXPECT_EQ(nimbo::getCountry(), "BR");
    EXPECT_EQ(nimbo::getLanguage(), "pt");
    unsetenv("LC_ALL");
    unsetenv("LC_MESSAGES");
    unsetenv("LANG");
    EXPECT_EQ(nimbo::getLanguage(), "en");
    setenv("TZ", "Europe/Vienna", 1);
    EXPECT_EQ(nimbo::getTimeZone(), "Europe/Vienna");
    unsetenv("TZ");
    // Without TZ the answer depends on the machine, so the test asks just for some name.
    EXPECT_FALSE(nimbo::getTimeZone().empty());

    EXPECT_EQ(nimbo::getPackage(), "tessaly");
    EXPECT_FALSE(nimbo::getVersion().empty());
    EXPECT_FALSE(nimbo::getOsVersion().empty());
    // The configured 30 wins over the fallback of 5; the next key is not configured and gives the
    // fallback.
    EXPECT_EQ(nimbo::getIntConfig("video_coins", 5), 30);
    EXPECT_EQ(nimbo::getIntConfig("other", 5), 5);
    EXPECT_EQ(nimbo::getSharePlatforms(), std::vector<int>{99});
    EXPECT_EQ(nimbo::getLoginPlatform(), 99);
    EXPECT_FALSE(nimbo::isFacebookEnabled());
}

TEST_F(DesktopHostTest, AdvertisingIdIsStablePerInstallation) {
    const std::string id = nimbo::getIdfa();
    // The length of a UUID written as text. Hyphens stand at 8, 13, 18 and 23, so index 14 is the
    // version digit, and 4 means a random one.
    EXPECT_EQ(id.size(), 36u);
    EXPECT_EQ(id[14], '4');
    EXPECT_EQ(nimbo::getIdfa(), id);
    // A second host on the same directory gives the same id, so the id is kept with the data and
    // not just in memory. Another directory gets another id.
    DesktopHost again(dir_.str(), config_, false);
    EXPECT_EQ(again.getIdfa(), id);
    testsupport::TempDir other;
    EXPECT_NE(DesktopHost(other.str(), config_, false).getIdfa(), id);
}

TEST_F(DesktopHostTest, NotificationsAreRecordedWithTheirDueTime) {
    nimbo::scheduleNotification(3, 3600, "Dog", "is hungry");
    nimbo::scheduleNotification(4, 60, "Trip", "is over");
    // Cancelling goes by id: 4 disappears and 3 stays.
    nimbo::cancelNotification(4);
    auto scheduled = host_->scheduledNotifications();
    ASSERT_EQ(scheduled.size(), 1u);
    // The stopped clock's 1'700'000'000 plus the delay of 3600 seconds.
    EXPECT_EQ(scheduled.at(3).due, 1'700'003'600);
    EXPECT_EQ(scheduled.at(3).body, "is hungry");
}

TEST_F(DesktopHostTest, ExitAndRewardedVideos) {
    nimbo::exit();
    EXPECT_EQ(exits_, 1);

    std::vector<int> failed;
    // A copy of the shared callbacks, put back at the end. Without that, the handler set next
    // would outlive the list it captures by reference.
    const nimbo::HostCallbacks game = nimbo::HostCallbacks::shared();
    nimbo::HostCallbacks::shared().onRewardAdFailed = [&](int kind) { failed.push_back(kind); };
    // Empties the queue of earlier work, so the drain after showAd() delivers the answer to that
    // call.
    eng::MainThreadQueue::shared().drain();
    EXPECT_TRUE(nimbo::isAdReady(1)) << "videos are available by default";
    host_->setVideoMode(desktop::RewardedVideoSimulator::Mode::kUnavailable);
    EXPECT_FALSE(nimbo::isAdReady(1));
    // With no video available the call still gets an answer, the failure callback with the same
    // kind, but not until the queue is drained.
    nimbo::showAd(1);
    EXPECT_TRUE(failed.empty()); // answered on the next frame, like a kit
    eng::MainThreadQueue::shared().drain();
    EXPECT_EQ(failed, std::vector<int>{1});
    nimbo::HostCallbacks::shared() = game;
}

TEST_F(DesktopHostTest, ReadsArchivesFromTheResources) {
    // The archive is a packaged resource found through the search paths; a missing one gives nothing.
    testsupport::TempDir res;
    int error = 0;
    zip_t* archive = zip_open((res.str() + "builtin.dat").c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(archive, nullptr);
    static const char kIndex[] = "index bytes";
    // libzip reads the buffer when the archive is closed, so the bytes must live until then, and
    // the 0 passed with them tells it not to free them. The size leaves out the terminating zero:
    // 12 - 1 is 11 bytes.
    zip_file_add(archive, "index", zip_source_buffer(archive, kIndex, sizeof kIndex - 1, 0), 0);
    // Closing is what writes the archive to disk, so it must come before the first read.
    ASSERT_EQ(zip_close(archive), 0);

    testsupport::SavedSearchPaths searchPaths;
    // Put in front, so that builtin.dat is found here before one in any other search path.
    searchPaths.putFirst(res.str());
    EXPECT_EQ(nimbo::readZipEntry("builtin.dat", "index"),
              std::vector<uint8_t>(kIndex, kIndex + sizeof kIndex - 1));
    // A missing entry and a missing archive look the same to the caller: both give an empty
    // vector.
    EXPECT_TRUE(nimbo::readZipEntry("builtin.dat", "17").empty());
    EXPECT_TRUE(nimbo::readZipEntry("no-such-archive.dat", "index").empty());
}

TEST(DesktopConfig, DataDirectoryFileAndServerFlagsOverrideTheDefaults) {
    testsupport::TempDir dir;
    auto& files = eng::FileUtils::getInstance();
    ASSERT_TRUE(files.writeText(dir.str() + "config.json", R"({"apiBaseUrl": "https://api.example/api/",
        "webSiteUrl": "https://example/", "adminToken": "", "accountKey": "K1", "intConfig": {"a": 1, "b": 2}})"));
    // The second layer. It changes some keys, leaves out apiBaseUrl, and has a number for
    // accountKey and a text for c, where the types do not fit.
    ASSERT_TRUE(files.writeText(dir.str() + "tessaly.json", R"({"webSiteUrl": "https://mine/",
        "adminToken": "secret", "accountKey": 5, "intConfig": {"b": 3, "c": "x"}})"));

    nimbo::BuildConfig config =
        desktop::DesktopConfig::load(dir.str() + "config.json", dir.str() + "tessaly.json", "");
    EXPECT_EQ(config.apiBaseUrl, "https://api.example/api/");
    EXPECT_EQ(config.webSiteUrl, "https://mine/");
    EXPECT_EQ(config.adminToken, "secret");
    EXPECT_EQ(config.accountKey, "K1"); // ill-typed override ignored
    // The numbers are merged key by key: a keeps 1, b goes from 2 to 3, and c is dropped because
    // its value is not a number.
    EXPECT_EQ(config.intConfig, (std::map<std::string, int>{{"a", 1}, {"b", 3}}));

    // An absent second file is no error, and the defaults stand. The two server addresses replace
    // the configured ones and gain the final slash they lack here.
    config = desktop::DesktopConfig::load(dir.str() + "config.json", dir.str() + "absent.json",
                                          "http://127.0.0.1:8080/api", "http://127.0.0.1:8080/promo");
    EXPECT_EQ(config.apiBaseUrl, "http://127.0.0.1:8080/api/");
    EXPECT_EQ(config.promotionServerUrl, "http://127.0.0.1:8080/promo/");
    EXPECT_EQ(config.webSiteUrl, "https://example/");

    ASSERT_TRUE(files.writeText(dir.str() + "broken.json", "{nope"));
    config = desktop::DesktopConfig::load(dir.str() + "config.json", dir.str() + "broken.json", "");
    EXPECT_EQ(config.webSiteUrl, "https://example/");

    // A file nested too deeply is refused whole, before a value is built, as a malformed one is.
    std::string deep = R"({"webSiteUrl": "https://deep/", "rewardedVideos": "fail", "intConfig": {"a": 9, "x": )";
    for (int i = 0; i < 100; ++i)
        deep += R"({"x": )";
    // Closes the 100 inner objects, then intConfig and the outer one. The text is well formed, so
    // its depth of 102 is the one ground for refusing it.
    deep += "1" + std::string(100, '}') + "}}";
    ASSERT_TRUE(files.writeText(dir.str() + "deep.json", deep));
    config = desktop::DesktopConfig::load(dir.str() + "config.json", dir.str() + "deep.json", "");
    EXPECT_EQ(config.webSiteUrl, "https://example/");
    // The a of 9 stands before the deep part and is still not taken, which shows that nothing is
    // kept from a refused file.
    EXPECT_EQ(config.intConfig, (std::map<std::string, int>{{"a", 1}, {"b", 2}}));
    // The video mode is read by a separate function, which must refuse the same file: its fail is
    // ignored.
    EXPECT_EQ(desktop::DesktopConfig::loadVideoMode(dir.str() + "config.json", dir.str() + "deep.json"),
              desktop::RewardedVideoSimulator::Mode::kAvailable);
}

TEST(DesktopConfig, PackagedDefaultsHoldEveryKey) {
    // Read by its path in the source tree, so the test does not depend on the search paths.
    auto text =
        eng::FileUtils::getInstance().readText(std::string(TESSALY_SOURCE_DIR) + "/assets/config.json");
    ASSERT_TRUE(text);
    auto object = nlohmann::json::parse(*text);
    for (const char* key : {"apiBaseUrl", "webSiteUrl", "promotionServerUrl", "adminToken",
                            "secureSettingsKey", "accountKey", "petKey", "intConfig"})
        EXPECT_TRUE(object.contains(key)) << key;
    EXPECT_EQ(object["adminToken"], "");
    // The keys are compared as exact text, so a change to the packaged file has to be made here as
    // well.
    EXPECT_EQ(object["secureSettingsKey"], "Ny5kRd2UfJ8sWq4E");
    EXPECT_EQ(object["accountKey"], "Wq3mPv8LxT2nBc6H");
    EXPECT_EQ(object["petKey"], "Wq3mPv8LxT2nBc6H");
}

TEST(DesktopOptions, ServerFlagsTakeAWebUrl) {
    std::string error;
    auto options = desktop::DesktopOptions::parse(
        {"--server", "http://127.0.0.1:9000/api/", "--promo-server", "https://promo.example/"}, error);
    ASSERT_TRUE(options);
    // Both addresses are kept just as they were typed.
    EXPECT_EQ(options->server, "http://127.0.0.1:9000/api/");
    EXPECT_EQ(options->promoServer, "https://promo.example/");
    // Both flags refuse a scheme that is not a web one, with an error that names the flag, and
    // both refuse to stand without a value.
    for (const char* flag : {"--server", "--promo-server"}) {
        EXPECT_FALSE(desktop::DesktopOptions::parse({flag, "ftp://x/"}, error)) << flag;
        EXPECT_NE(error.find(flag), std::string::npos) << error;
        EXPECT_FALSE(desktop::DesktopOptions::parse({flag}, error)) << flag;
    }
}
