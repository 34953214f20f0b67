#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace desktop {

// Reads single entries of a ZIP archive with libzip. The archive is checked for consistency when it is
// opened (a torn or tampered central directory is refused), an entry is read to its end and must give
// exactly the size the directory states, and archives with too many entries or entries too large are
// refused. Entry names are only looked up, never used as file paths. Safe from any thread: every read
// opens the archive on its own.
class ZipArchive {
public:
    struct Limits {
        int64_t maxEntries = 65'536;
        uint64_t maxEntrySize = 64ull << 20; // 64 MiB, uncompressed
    };

    // The entry's bytes; nothing when the archive cannot be opened or fails its checks, or the entry is
    // missing, too large or unreadable. A reason goes to the log.
    static std::optional<std::vector<uint8_t>> readEntry(const std::string& archivePath,
                                                         const std::string& entry, const Limits& limits);
    static std::optional<std::vector<uint8_t>> readEntry(const std::string& archivePath,
                                                         const std::string& entry) {
        return readEntry(archivePath, entry, Limits());
    }
};

} // namespace desktop
