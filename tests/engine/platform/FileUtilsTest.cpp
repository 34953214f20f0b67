/*
 * Tests file access against a temporary directory: search-path lookup, reads and writes, directory
 * operations and the cleanup of leftovers. The central rule is that a write goes to a temporary
 * file first and replaces the target only when complete, so an interrupted write leaves the old
 * contents in place. Two tests fork a child process, one to die in the middle of a write and one
 * to supply the id of a process that has ended. Relative names are written below the writable
 * path, which the fixture sets before each test.
 */
#include "engine/platform/FileUtils.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <string>
#include <utility>
#include <vector>
#include <sys/wait.h>
#include <unistd.h>

using namespace eng;

namespace {

// Creates files without going through FileUtils, so the setup does not depend on the code being
// tested. The stream is a temporary object, closed and flushed at the end of the statement.
void writePlain(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

struct FileUtilsTest : testing::Test {
    testsupport::TempDir dir;
    // An instance of its own rather than the shared one, so search paths and the write hook end
    // with the test.
    FileUtils files;
    void SetUp() override { files.setWritablePath(dir.path().string()); }
};

} // namespace

TEST_F(FileUtilsTest, SearchPathsAreTriedInOrder) {
    writePlain(dir.path() / "patch/ui/button.png", "patch");
    writePlain(dir.path() / "res/ui/button.png", "res");
    writePlain(dir.path() / "res/ui/only-res.png", "res");
    files.setSearchPaths({(dir.path() / "res").string()});
    // Added last but placed first, so the patch copy of button.png wins while only-res.png still
    // falls through to res.
    files.addSearchPath((dir.path() / "patch").string(), /*front=*/true);

    EXPECT_EQ(files.getSearchPaths().front(), (dir.path() / "patch").string() + "/");
    EXPECT_EQ(files.readText("ui/button.png"), "patch");
    EXPECT_EQ(files.readText("ui/only-res.png"), "res");
    EXPECT_EQ(files.fullPathForFilename("ui/only-res.png"), (dir.path() / "res/ui/only-res.png").string());
    EXPECT_EQ(files.fullPathForFilename("ui/missing.png"), "");
    // A missing file gives a result that tests false, which keeps it distinct from a file that
    // exists but is empty.
    EXPECT_FALSE(files.readText("ui/missing.png"));
    // An absolute path is taken as it is.
    EXPECT_EQ(files.readText((dir.path() / "res/ui/button.png").string()), "res");
}

TEST_F(FileUtilsTest, WritablePathEndsWithASlashAndTakesRelativeWrites) {
    EXPECT_EQ(files.getWritablePath(), dir.str());
    ASSERT_TRUE(files.writeText("settings.json", "{}"));
    EXPECT_EQ(files.readText(dir.str() + "settings.json"), "{}");
    EXPECT_TRUE(files.isFileExist("settings.json"));
}

TEST_F(FileUtilsTest, BytesRoundTripExactly) {
    // Zero bytes would end a C string early and the line-break bytes could be changed by text
    // mode, so all seven must come back untouched.
    std::vector<uint8_t> bytes = {0, 1, 0xff, 0, '\n', '\r', 0x80};
    std::string path = dir.str() + "blob";
    ASSERT_TRUE(files.writeBytes(path, bytes));
    EXPECT_EQ(files.readBytes(path), bytes);
    EXPECT_EQ(files.getFileSize(path), 7);
    // An empty file is valid: it reads back as an empty vector, whereas a missing file has size
    // -1.
    ASSERT_TRUE(files.writeBytes(path, {}));
    EXPECT_EQ(files.readBytes(path), std::vector<uint8_t>());
    EXPECT_EQ(files.getFileSize(dir.str() + "nothing"), -1);
}

TEST_F(FileUtilsTest, DirectoriesAreCreatedListedRenamedAndRemoved) {
    ASSERT_TRUE(files.createDirectory("lvCache/a/b"));
    EXPECT_TRUE(files.isDirectoryExist(dir.str() + "lvCache/a/b"));
    EXPECT_TRUE(files.createDirectory("lvCache/a/b")) << "an existing directory is fine";
    ASSERT_TRUE(files.writeText("lvCache/2", "two"));
    ASSERT_TRUE(files.writeText("lvCache/10", "ten"));
    // Names are sorted as text, not as numbers, so "10" comes before "2". Subdirectories are
    // listed too.
    EXPECT_EQ(files.listDirectory("lvCache"), (std::vector<std::string>{"10", "2", "a"}));
    EXPECT_TRUE(files.listDirectory("no-such-dir").empty());

    ASSERT_TRUE(files.writeText("fans", "new"));
    ASSERT_TRUE(files.writeText("ofans", "old"));
    // The target already exists, and renaming replaces it.
    ASSERT_TRUE(files.renameFile("fans", "ofans"));
    EXPECT_FALSE(files.isFileExist("fans"));
    EXPECT_EQ(files.readText(dir.str() + "ofans"), "new");
    EXPECT_FALSE(files.renameFile("fans", "ofans")) << "the source is gone";

    EXPECT_TRUE(files.remove("lvCache"));
    EXPECT_FALSE(files.isDirectoryExist(dir.str() + "lvCache"));
    EXPECT_TRUE(files.remove("lvCache")) << "nothing there is success";
    EXPECT_TRUE(files.remove("ofans"));
    EXPECT_TRUE(files.listDirectory(dir.str()).empty());
}

TEST_F(FileUtilsTest, ReadingAResourceWritesNothing) {
    writePlain(dir.path() / "res/a.txt", "A");
    files.setSearchPaths({(dir.path() / "res").string()});
    // Creating or deleting an entry changes a directory's modification time, so an unchanged time
    // shows that reading did not even use a short-lived file.
    auto before = std::filesystem::last_write_time(dir.path() / "res");
    EXPECT_EQ(files.readText("a.txt"), "A");
    EXPECT_TRUE(files.isFileExist("a.txt"));
    EXPECT_EQ(files.listDirectory((dir.path() / "res").string()), std::vector<std::string>{"a.txt"});
    EXPECT_EQ(std::filesystem::last_write_time(dir.path() / "res"), before);
}

TEST_F(FileUtilsTest, FailedWriteLeavesTheOldFileAndNoTemporary) {
    ASSERT_TRUE(files.writeText("pet", "old contents"));
    // The hook is given the number of bytes written so far, and returning false makes the write
    // fail. Here that happens once 64 KiB of the 200 KiB are out.
    files.setWriteInterruptForTesting([](size_t written) { return written < 64 * 1024; });
    EXPECT_FALSE(files.writeText("pet", std::string(200 * 1024, 'n')));
    // An empty function removes the hook. Otherwise the failures expected below could have the
    // wrong cause.
    files.setWriteInterruptForTesting({});

    EXPECT_EQ(files.readText(dir.str() + "pet"), "old contents");
    EXPECT_EQ(files.listDirectory(dir.str()), std::vector<std::string>{"pet"});
    EXPECT_FALSE(files.writeText("missing-dir/pet", "x")) << "the directory must exist";
    EXPECT_FALSE(files.writeText(dir.str(), "x")) << "a directory is no file name";
}

// A process killed in the middle of a write (a crash, the battery) leaves the old file whole.
TEST_F(FileUtilsTest, KilledWriterLeavesTheOldFileWhole) {
    const std::string path = dir.str() + "unlock.dat";
    const std::string oldContents(100 * 1024, 'o');
    ASSERT_TRUE(files.writeText(path, oldContents));

    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Dies for real once part of the new contents is on disk.
        files.setWriteInterruptForTesting([](size_t written) {
            // SIGKILL cannot be caught, so no destructor or handler gets to tidy up, just as in a
            // real crash.
            if (written >= 64 * 1024)
                std::raise(SIGKILL);
            return true;
        });
        files.writeText(path, std::string(1024 * 1024, 'n'));
        // If the signal ever failed to arrive, this would keep the child from going on to run the
        // remaining tests.
        _exit(0); // not reached
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Confirms how the child died. A normal exit would mean the write had completed and the checks
    // below proved nothing.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the writer died mid-write";

    EXPECT_EQ(files.readText(path), oldContents);
    auto names = files.listDirectory(dir.str());
    ASSERT_EQ(names.size(), 2u) << "the old file and the dead writer's partial temporary file";
    EXPECT_EQ(names[0], "unlock.dat");
    // The temporary file holds exactly what was written when the hook fired: 64 KiB of the 1 MiB.
    EXPECT_EQ(files.getFileSize(dir.str() + names[1]), 64 * 1024);

    // The next start removes it: its writer is gone.
    EXPECT_EQ(files.removeStaleTemporaryFiles(dir.str()), 1);
    EXPECT_EQ(files.listDirectory(dir.str()), std::vector<std::string>{"unlock.dat"});

    // The next write replaces the file normally.
    ASSERT_TRUE(files.writeText(path, "new"));
    EXPECT_EQ(files.readText(path), "new");
}

TEST_F(FileUtilsTest, OnlyTemporaryFilesOfProcessesThatNoLongerRunAreRemoved) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
        _exit(0);
    // Reaping the child matters: until then it stays a zombie and its process id still counts as
    // in use.
    ASSERT_EQ(waitpid(child, nullptr, 0), child);
    const std::string dead = std::to_string(child);
    const std::string self = std::to_string(getpid());
    const std::string running = std::to_string(getppid());
    // A leftover is recognised by its name: a base name, ".tmp-", a process id, "-" and a number.
    // With a dead id of 4321, "ss.tmp-4321-0" goes, while "notes.tmp-4321" has no number and
    // "notes.tmp-4321-1x" has trailing text, so both stay. The drafts entry shows that
    // subdirectories are searched as well.
    const std::vector<std::pair<std::string, bool>> entries = {
        {"ss.tmp-" + dead + "-0", true},
        {"drafts/d1.json.tmp-" + dead + "-12", true},
        {"ss.tmp-" + self + "-1", false},       // this process is writing it
        {"us.tmp-" + running + "-0", false},    // so is a running one
        {"notes.tmp-" + dead, false},           // not the writer's form
        {"notes.tmp-abc-1", false},
        {"notes.tmp-" + dead + "-1x", false},
        {".tmp-" + dead + "-1", false},
        {"game.db", false},
    };
    for (const auto& [name, stale] : entries)
        writePlain(dir.path() / name, "x");
    // Two entries in the table are marked true, and the return value counts the files removed.
    EXPECT_EQ(files.removeStaleTemporaryFiles(dir.str()), 2);
    for (const auto& [name, stale] : entries)
        EXPECT_EQ(std::filesystem::exists(dir.path() / name), !stale) << name;
    EXPECT_EQ(files.removeStaleTemporaryFiles(dir.str() + "missing/"), 0);
}
