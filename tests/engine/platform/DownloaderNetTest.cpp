/*
 * Checks that a download either lands complete at its path or leaves the disk as it was. Requests
 * go to a loopback server whose replies are scripted for each target, and the downloader's worker
 * writes into a temporary directory. Results come back through the main-thread queue, so a test
 * must wait for the work and then drain before it looks at them.
 */
#include "engine/platform/Downloader.h"

#include "engine/base/BackgroundWork.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/platform/FileUtils.h"

#include "tests/support/LoopbackServer.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

using namespace eng;
using testsupport::LoopbackReply;
using testsupport::LoopbackServer;
using testsupport::RecordedRequest;

namespace {

struct DownloaderNetTest : testing::Test {
    testsupport::TempDir dir;
    LoopbackServer server;
    Downloader downloader;
    std::vector<DownloadResult> results;
    FileUtils& files = FileUtils::getInstance();

    // Runs one download from start to finish. It expects exactly one callback and clears the list
    // afterwards, so it can be called repeatedly in a test. If no callback came, the check fails
    // and a default result is returned instead of reading an empty vector.
    DownloadResult fetch(const std::string& target, const std::string& path) {
        downloader.download(server.url(target), path,
                            [this](const DownloadResult& r) { results.push_back(r); });
        BackgroundWork::waitForAll();
        MainThreadQueue::shared().drain();
        EXPECT_EQ(results.size(), 1u);
        DownloadResult last = results.empty() ? DownloadResult() : results.back();
        results.clear();
        return last;
    }
};

} // namespace

TEST_F(DownloaderNetTest, DownloadLandsWhole) {
    const std::string image(300 * 1024, '\x89');
    server.on("GET", "/avatar.png", [&](const RecordedRequest&) { return LoopbackReply::text(200, image); });
    // Nothing here creates imgCache, so the download has to make the missing directory itself.
    const std::string path = dir.str() + "imgCache/0cc175b9c0f1b6a831c399e269772661";
    auto result = fetch("/avatar.png", path);
    EXPECT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.status, 200);
    EXPECT_EQ(result.path, path);
    EXPECT_EQ(files.readText(path), image);
    EXPECT_EQ(files.listDirectory(dir.str() + "imgCache").size(), 1u) << "no temporary file left";
}

TEST_F(DownloaderNetTest, FailedDownloadLeavesNoFileAndKeepsAnOlderOne) {
    server.on("GET", "/missing", [](const RecordedRequest&) { return LoopbackReply::text(404, "not here"); });
    server.on("GET", "/cut", [](const RecordedRequest&) {
        auto reply = LoopbackReply::text(200, std::string(200 * 1024, 'p'));
        // Cuts the connection after 50 KiB of a 200 KiB body. The reply began as a 200, yet the
        // result must report status 0.
        reply.cutAfterBytes = 50 * 1024;
        return reply;
    });
    server.on("GET", "/stall", [](const RecordedRequest&) {
        LoopbackReply reply;
        reply.stall = true;
        return reply;
    });
    HttpSettings settings = downloader.getSettings();
    // Ends the /stall case after 0.3 s. Only this field changes, as the rest comes from the
    // current settings.
    settings.totalTimeout = 0.3;
    downloader.setSettings(settings);

    const std::pair<const char*, int> cases[] = {{"/missing", 404}, {"/cut", 0}, {"/stall", 0}};
    for (auto [target, status] : cases) {
        SCOPED_TRACE(target);
        auto result = fetch(target, dir.str() + "new");
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.status, status);
        EXPECT_FALSE(result.error.empty());

        // Second half of each case: the target already exists, and its contents must survive the
        // failure. The listing below also proves that the first half left no "new" behind.
        ASSERT_TRUE(files.writeText(dir.str() + "old", "previous image"));
        result = fetch(target, dir.str() + "old");
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(files.readText(dir.str() + "old"), "previous image");
        EXPECT_EQ(files.listDirectory(dir.str()), std::vector<std::string>{"old"})
            << "no file, no partial file";
    }
}

TEST_F(DownloaderNetTest, RefusedUrlFailsWithoutAFile) {
    // Plain http to a host that is not loopback is refused. The failure still arrives through the
    // callback, like that of any other download.
    downloader.download("http://example.com/a.png", dir.str() + "a",
                        [this](const DownloadResult& r) { results.push_back(r); });
    downloader.waitUntilIdle();
    MainThreadQueue::shared().drain();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_FALSE(results[0].ok);
    EXPECT_TRUE(files.listDirectory(dir.str()).empty());
}
