/*
 * Checks ZipArchive::readEntry against archives built with libzip in a temporary folder. The tests
 * cover exact name lookup, damaged files and the two limits. Each writes its own files, asks for
 * an entry by name, and expects either the exact bytes or a false result.
 */
#include "host/desktop/ZipArchive.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <fstream>
#include <iterator>

using desktop::ZipArchive;

namespace {

// Writes an archive of (name, content) entries, stored uncompressed so a test can find the bytes.
std::string writeArchive(const std::filesystem::path& path,
                         const std::vector<std::pair<std::string, std::string>>& entries) {
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    EXPECT_NE(archive, nullptr);
    for (const auto& [name, content] : entries) {
        // The last argument, 0, leaves the bytes with the caller. libzip reads them when the
        // archive is closed, so `entries` must stay alive until zip_close returns.
        zip_source_t* source = zip_source_buffer(archive, content.data(), content.size(), 0);
        zip_int64_t index = zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8);
        EXPECT_GE(index, 0);
        zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_STORE, 0);
    }
    // Nothing reaches the disk before this call, so a failed write shows up here.
    EXPECT_EQ(zip_close(archive), 0);
    return path.string();
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::vector<uint8_t> bytesOf(const std::string& text) {
    return {text.begin(), text.end()};
}

} // namespace

TEST(ZipArchive, ReadsAnEntryAndMissesAbsentOnes) {
    testsupport::TempDir dir;
    const std::string path = writeArchive(
        dir.path() / "builtin.dat", {{"index", "LEVELS-INDEX"}, {"17", "picture 17"}, {"sub/../18", "odd"}});
    EXPECT_EQ(ZipArchive::readEntry(path, "17"), bytesOf("picture 17"));
    EXPECT_EQ(ZipArchive::readEntry(path, "index"), bytesOf("LEVELS-INDEX"));
    EXPECT_EQ(ZipArchive::readEntry(path, "sub/../18"), bytesOf("odd")); // a name, never a path
    EXPECT_FALSE(ZipArchive::readEntry(path, "18"));
    EXPECT_FALSE(ZipArchive::readEntry(path, "INDEX"));
    EXPECT_FALSE(ZipArchive::readEntry((dir.path() / "missing.dat").string(), "17"));
    // An entry without content still counts as found: it gives an empty vector, not the false
    // result of an absent name.
    EXPECT_EQ(ZipArchive::readEntry(writeArchive(dir.path() / "empty.dat", {{"e", ""}}), "e"),
              std::vector<uint8_t>());
}

TEST(ZipArchive, RefusesCorruptArchives) {
    testsupport::TempDir dir;
    const std::string good =
        writeArchive(dir.path() / "good.dat", {{"17", "PICTURE-SEVENTEEN"}, {"18", "other"}});
    const std::string bytes = readFile(good);

    // A flipped byte inside the entry's data fails its checksum once read to the end.
    std::string flipped = bytes;
    // Turns the 'P' (0x50) into 'p' (0x70). The length stays the same, so the offsets in the
    // directory still hold and only the checksum is wrong.
    flipped[flipped.find("PICTURE")] ^= 0x20;
    writeFile((dir.path() / "flipped.dat").string(), flipped);
    EXPECT_FALSE(ZipArchive::readEntry((dir.path() / "flipped.dat").string(), "17"));
    // Damage to one entry must not make its neighbours unreadable.
    EXPECT_EQ(ZipArchive::readEntry((dir.path() / "flipped.dat").string(), "18"), bytesOf("other"));

    // A torn file has no central directory.
    writeFile((dir.path() / "torn.dat").string(), bytes.substr(0, bytes.size() - 30));
    // The end record of a zip without a comment takes 22 bytes, so cutting 30 removes it whole and
    // part of the directory before it.
    EXPECT_FALSE(ZipArchive::readEntry((dir.path() / "torn.dat").string(), "17"));

    writeFile((dir.path() / "noise.dat").string(), "this is not an archive at all");
    EXPECT_FALSE(ZipArchive::readEntry((dir.path() / "noise.dat").string(), "17"));
}

TEST(ZipArchive, EnforcesEntryCountAndSizeLimits) {
    testsupport::TempDir dir;
    const std::string path =
        writeArchive(dir.path() / "a.dat", {{"a", "1"}, {"b", "22"}, {"c", "0123456789"}});
    // Three entries against a limit of two refuse the whole archive, even for its first entry. A
    // limit of three lets it through.
    EXPECT_FALSE(ZipArchive::readEntry(path, "a", {.maxEntries = 2, .maxEntrySize = 100}));
    EXPECT_TRUE(ZipArchive::readEntry(path, "a", {.maxEntries = 3, .maxEntrySize = 100}));
    // The content is ten bytes long: a limit of 9 refuses it and 10, the exact size, passes.
    EXPECT_FALSE(ZipArchive::readEntry(path, "c", {.maxEntries = 3, .maxEntrySize = 9}));
    EXPECT_EQ(ZipArchive::readEntry(path, "c", {.maxEntries = 3, .maxEntrySize = 10}), bytesOf("0123456789"));
}
