/*
 * Pulls one entry out of a ZIP file into memory, going from archive to index to stated size to
 * bytes, with each step run only if the one before it succeeded. The size is checked against the
 * limit before the buffer is allocated, and the read loop then holds the data to that size.
 * Failures return nullopt and log a warning, except a missing entry, which returns silently.
 */
#include "host/desktop/ZipArchive.h"

#include "engine/base/Log.h"

#include <zip.h>

#include <memory>

namespace desktop {
namespace {

// Discarding frees the archive without writing anything back, which suits a read-only open.
struct ArchiveCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct FileCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};

} // namespace

std::optional<std::vector<uint8_t>> ZipArchive::readEntry(const std::string& archivePath,
                                                          const std::string& entry, const Limits& limits) {
    int error = 0;
    std::unique_ptr<zip_t, ArchiveCloser> archive(
        zip_open(archivePath.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error));
    if (!archive) {
        // zip_open reports only an integer code, so an error object is built to get its text; that
        // text belongs to the object and must be logged before zip_error_fini.
        zip_error_t detail;
        zip_error_init_with_code(&detail, error);
        eng::logWarning("zip: cannot open %s: %s", archivePath.c_str(), zip_error_strerror(&detail));
        zip_error_fini(&detail);
        return std::nullopt;
    }
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    if (count < 0 || count > limits.maxEntries) {
        eng::logWarning("zip: %s has too many entries (%lld)", archivePath.c_str(), (long long)count);
        return std::nullopt;
    }
    // Exact name match (no case folding, no directory stripping).
    const zip_int64_t index = zip_name_locate(archive.get(), entry.c_str(), ZIP_FL_ENC_RAW);
    if (index < 0)
        return std::nullopt;
    zip_stat_t stat;
    zip_stat_init(&stat);
    // A successful stat may still leave fields unset, so the size counts only when its valid bit
    // is present.
    if (zip_stat_index(archive.get(), zip_uint64_t(index), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE)) {
        eng::logWarning("zip: cannot read the size of %s in %s", entry.c_str(), archivePath.c_str());
        return std::nullopt;
    }
    if (stat.size > limits.maxEntrySize) {
        eng::logWarning("zip: %s in %s is too large", entry.c_str(), archivePath.c_str());
        return std::nullopt;
    }
    // Declared after the archive, so it is destroyed first: the entry must be closed before its
    // archive is discarded.
    std::unique_ptr<zip_file_t, FileCloser> file(zip_fopen_index(archive.get(), zip_uint64_t(index), 0));
    if (!file) {
        eng::logWarning("zip: cannot open %s in %s", entry.c_str(), archivePath.c_str());
        return std::nullopt;
    }
    // Read to the end: the CRC is checked when the last byte has been read, and the entry must give
    // exactly its stated size, never more.
    std::vector<uint8_t> bytes(size_t(stat.size));
    uint64_t total = 0;
    for (;;) {
        uint8_t* into = bytes.data() + total;
        uint8_t spare;
        const uint64_t room = stat.size - total;
        // With a stated size of 10, reads of 6 and 4 leave no room; the next call then asks for
        // one byte into spare, where 0 means a proper end and 1 means excess data. An empty entry
        // goes straight to that probe.
        const zip_int64_t got =
            room > 0 ? zip_fread(file.get(), into, room) : zip_fread(file.get(), &spare, 1);
        if (got < 0) {
            eng::logWarning("zip: %s in %s is corrupt", entry.c_str(), archivePath.c_str());
            return std::nullopt;
        }
        if (got == 0)
            break;
        if (room == 0) {
            eng::logWarning("zip: %s in %s is longer than stated", entry.c_str(), archivePath.c_str());
            return std::nullopt;
        }
        total += uint64_t(got);
    }
    if (total != stat.size) {
        eng::logWarning("zip: %s in %s is shorter than stated", entry.c_str(), archivePath.c_str());
        return std::nullopt;
    }
    return bytes;
}

} // namespace desktop
