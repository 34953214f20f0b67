/*
 * Checks a key-value store kept as JSON: typed reads with fallbacks, dirty tracking and what
 * reaches the disk. Nearly all tests build a store on a path in the fixture's temporary directory,
 * change it or the file beneath, and often open a second store on that path to see what was saved.
 * The last one uses the shared instance, which follows FileUtils' writable path, so it puts that
 * global setting back when done.
 */
#include "engine/platform/UserDefault.h"

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <limits>

using namespace eng;

namespace {

struct UserDefaultTest : testing::Test {
    testsupport::TempDir dir;
    std::string path() const { return dir.str() + "UserDefault.json"; }
};

} // namespace

TEST_F(UserDefaultTest, ValuesSurviveARestart) {
    {
        UserDefault store(path());
        store.setBool("music", false);
        store.setInt("launch", 1766448000);
        store.setInt("lang", -1);
        // 0.35 has no exact binary form, and the value is compared exactly after reopening, so the
        // saved text must carry enough digits to give back the same float.
        store.setFloat("volume", 0.35f);
        store.setString("token", "push \"token\" é");
        EXPECT_TRUE(store.isDirty());
        EXPECT_FALSE(FileUtils::getInstance().isFileExist(path())) << "nothing is written before a flush";
        ASSERT_TRUE(store.flush());
        EXPECT_FALSE(store.isDirty());
    }
    UserDefault reopened(path());
    EXPECT_FALSE(reopened.getBool("music", true));
    EXPECT_EQ(reopened.getInt("launch"), 1766448000);
    EXPECT_EQ(reopened.getInt("lang", 7), -1);
    EXPECT_EQ(reopened.getFloat("volume"), 0.35f);
    EXPECT_EQ(reopened.getString("token"), "push \"token\" é");
    EXPECT_FALSE(reopened.isDirty());
}

TEST_F(UserDefaultTest, MissingKeysAndOtherTypesReadAsTheDefault) {
    UserDefault store(path());
    store.setString("name", "12");
    store.setInt("count", 3);
    store.setBool("on", true);
    EXPECT_TRUE(store.getBool("absent", true));
    EXPECT_EQ(store.getInt("name", -5), -5);
    EXPECT_EQ(store.getString("count", "none"), "none");
    EXPECT_EQ(store.getInt("on", 9), 9);
    EXPECT_EQ(store.getFloat("count"), 3.f) << "an integer reads as a float";
    EXPECT_TRUE(store.hasKey("count"));
    store.removeKey("count");
    EXPECT_FALSE(store.hasKey("count"));
    store.setFloat("bad", std::numeric_limits<float>::infinity());
    EXPECT_FALSE(store.hasKey("bad"));
}

TEST_F(UserDefaultTest, OutOfRangeIntegersReadAsTheDefault) {
    // 4294967296 is 2^32, whose low 32 bits are zero: narrowing it without a range check would
    // typically give 0, not the default 1. The temporary stream closes at the end of this
    // statement, so the file is complete before the store opens it.
    std::ofstream(path()) << R"({"big": 4294967296, "small": -4294967296, "max": 2147483647})";
    UserDefault store(path());
    EXPECT_EQ(store.getInt("big", 1), 1);
    EXPECT_EQ(store.getInt("small", 1), 1);
    EXPECT_EQ(store.getInt("max"), 2147483647);
}

TEST_F(UserDefaultTest, FloatsBeyondAFloatsRangeReadAsItsEnds) {
    std::ofstream(path()) << R"({"huge": 1e300, "tiny": -1e300, "big": 18446744073709551615})";
    UserDefault store(path());
    EXPECT_EQ(store.getFloat("huge"), std::numeric_limits<float>::max());
    EXPECT_EQ(store.getFloat("tiny"), -std::numeric_limits<float>::max());
    EXPECT_EQ(store.getFloat("big"), 18446744073709551615.f);
}

TEST_F(UserDefaultTest, SettingTheSameValueLeavesTheStoreClean) {
    UserDefault store(path());
    store.setInt("launch", 5);
    ASSERT_TRUE(store.flush());
    store.setInt("launch", 5);
    EXPECT_FALSE(store.isDirty());
    store.setInt("launch", 6);
    EXPECT_TRUE(store.isDirty());
}

TEST_F(UserDefaultTest, DamagedFileStartsEmptyWithOneLogLine) {
    const char* damaged[] = {"{\"music\": tru", "[1, 2]", "\x01\x02garbage", ""};
    for (const char* contents : damaged) {
        std::ofstream(path(), std::ios::trunc) << contents;
        std::vector<std::string> lines;
        setLogSink([&](LogLevel, const std::string& line) { lines.push_back(line); });
        {
            // No flush is called in this scope: the false read back below depends on the store
            // saving itself when the scope ends, while the log sink is still counting.
            UserDefault store(path());
            EXPECT_TRUE(store.getBool("music", true)) << contents;
            store.setBool("music", false);
        }
        // The sink holds a reference to lines, which dies with this iteration, so it has to be
        // replaced first.
        setLogSink({});
        EXPECT_EQ(lines.size(), 1u) << contents;
        UserDefault repaired(path());
        EXPECT_FALSE(repaired.getBool("music", true)) << "the next flush writes a well-formed file";
    }
}

TEST_F(UserDefaultTest, SharedStoreLivesInTheWritableDirectory) {
    auto& files = FileUtils::getInstance();
    auto previous = files.getWritablePath();
    files.setWritablePath(dir.str());
    UserDefault& store = UserDefault::getInstance();
    EXPECT_EQ(&store, &UserDefault::getInstance());
    EXPECT_EQ(store.filePath(), path());
    store.setInt("ftime", 42);
    UserDefault::flushAll();
    EXPECT_TRUE(files.isFileExist(path()));

    testsupport::TempDir other;
    // getInstance() picks the store by the current writable path, so the same call now yields one
    // without ftime.
    files.setWritablePath(other.str());
    EXPECT_EQ(UserDefault::getInstance().getInt("ftime", -1), -1) << "another directory, another store";
    EXPECT_EQ(store.getInt("ftime"), 42) << "the earlier reference still works";
    files.setWritablePath(previous);
}
