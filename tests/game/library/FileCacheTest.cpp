/*
 * Checks the file caches for levels and images: where their files lie, how the quota is enforced
 * and how writing recovers from a missing directory. Writing alone does not trim a cache;
 * checkQuota does, deleting the files with the oldest change times until the rest fit. The order
 * and spacing of the writes therefore decide which files are expected to remain.
 */
#include "game/library/FileCache.h"

#include "tests/support/GameStorageFixture.h"

#include "engine/platform/FileUtils.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

using namespace game;

namespace {

class FileCacheTest : public testsupport::GameStorageFixture {
protected:
    // Writes the files in the order given, far enough apart that their change times differ.
    void writeInOrder(const std::vector<std::string>& names, size_t bytes) {
        for (const std::string& name : names) {
            ASSERT_TRUE(cache().write(name, std::string(bytes, 'x')));
            std::this_thread::sleep_for(std::chrono::milliseconds(15));
        }
    }
    // The result is compared with lists in name order, not in order of age.
    std::vector<std::string> remaining() const {
        return eng::FileUtils::getInstance().listDirectory(dir_.str() + "lvCache");
    }
    static FileCache& cache() { return *FileCache::getLevels(); }

    static constexpr size_t kHalfMiB = 512 * 1024;
};

TEST_F(FileCacheTest, NamesFilesInItsDirectory) {
    EXPECT_EQ(cache().getFullName("100042"), dir_.str() + "lvCache/100042");
    EXPECT_EQ(FileCache::getImages()->getFullName("a.png"), dir_.str() + "imgCache/a.png");
    // 20 * 1024 * 1024 bytes, that is 20 MiB.
    EXPECT_EQ(FileCache::getImages()->getQuota(), 20'971'520);
    EXPECT_FALSE(cache().isExists("100042"));
    ASSERT_TRUE(cache().write("100042", "{}"));
    EXPECT_TRUE(cache().isExists("100042"));
}

TEST_F(FileCacheTest, QuotaDeletesTheFilesChangedLongestAgo) {
    // 3 MiB in six files against a 2 MiB quota; "a" is rewritten last, so it is the newest.
    writeInOrder({"a", "b", "c", "d", "e", "f"}, kHalfMiB);
    // From oldest to newest the files are now b, c, d, e, f, a. Deleting b and c takes 3 MiB down
    // to exactly 2 MiB, which is within the quota.
    writeInOrder({"a"}, kHalfMiB);
    cache().checkQuota();
    EXPECT_EQ(remaining(), (std::vector<std::string>{"a", "d", "e", "f"}));
    cache().checkQuota(); // at the quota: nothing more goes
    EXPECT_EQ(remaining().size(), 4u);
}

TEST_F(FileCacheTest, QuotaKeepsTheNewestFileHoweverLarge) {
    // "old" is empty, so deleting it frees nothing, yet it goes because the total is over the
    // quota. "huge" alone is 3 MiB against 2 MiB and still stays, being the newest.
    writeInOrder({"old", "huge"}, 0);
    ASSERT_TRUE(cache().write("huge", std::string(3 * 1024 * 1024, 'x')));
    cache().checkQuota();
    EXPECT_EQ(remaining(), (std::vector<std::string>{"huge"}));
    cache().checkQuota();
    EXPECT_EQ(remaining(), (std::vector<std::string>{"huge"}));
}

TEST_F(FileCacheTest, WriteMakesTheDirectoryAgainWhenItHasGone) {
    // Removes the directory behind the cache's back: checkQuota must cope with its absence, and
    // the next write must create it.
    ASSERT_TRUE(eng::FileUtils::getInstance().remove(dir_.str() + "lvCache"));
    cache().checkQuota(); // nothing to list
    ASSERT_TRUE(cache().write("7", "{}"));
    EXPECT_EQ(eng::FileUtils::getInstance().readText(cache().getFullName("7")), "{}");
}

} // namespace
