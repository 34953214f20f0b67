#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

// Files of the game: packaged resources found through an ordered list of search paths, and the writable
// directory where saves live.
//
// Paths: an absolute path is used as it is. A relative path names a packaged resource when read (the
// first search path holding it wins) and a file in the writable directory when written, created,
// renamed or removed. Reading never writes anything.
//
// Every write replaces the file atomically: the bytes go to a temporary file in the same directory,
// which is flushed and synced and then renamed over the old file, and the directory is synced. A crash
// or power loss leaves the old file or the new one, never a torn one.
//
// Safe from any thread (the task pool writes save files through it).
class FileUtils {
public:
    static FileUtils& getInstance();

    // Resource search paths, in the order they are tried. Each is stored with a trailing slash.
    void setSearchPaths(const std::vector<std::string>& paths);
    void addSearchPath(const std::string& path, bool front = false);
    std::vector<std::string> getSearchPaths() const;
    // The full path of a resource: an absolute path that exists as it is, else the first search path
    // holding it; empty when there is none.
    std::string fullPathForFilename(const std::string& filename) const;

    // The writable directory, always with a trailing slash, so that `getWritablePath() + "game.db"` is
    // the file's path. Setting it does not create it (the desktop host does).
    void setWritablePath(const std::string& path);
    std::string getWritablePath() const;

    // Whole-file reads; nothing when the file is missing or unreadable.
    std::optional<std::string> readText(const std::string& path) const;
    std::optional<std::vector<uint8_t>> readBytes(const std::string& path) const;

    // Whole-file writes, atomic as described above. The directory must exist. False (logged) on failure,
    // and then the old file is untouched and no temporary file is left.
    bool writeText(const std::string& path, std::string_view text) const;
    bool writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) const;
    bool replaceFile(const std::string& path, const void* data, size_t size) const;

    bool isFileExist(const std::string& path) const;
    bool isDirectoryExist(const std::string& path) const;
    // -1 when the file does not exist.
    int64_t getFileSize(const std::string& path) const;
    // Size and status-change time (the last write, rename or change of permissions) of a file or
    // directory; nothing when its status cannot be read.
    struct FileStatus {
        int64_t size = 0;
        int64_t changeTimeNanos = 0; // since the Unix epoch
    };
    std::optional<FileStatus> getFileStatus(const std::string& path) const;
    // Creates the directory and any missing parents; true when it exists afterwards.
    bool createDirectory(const std::string& path) const;
    // The names (not paths) in a directory, sorted; empty when it does not exist.
    std::vector<std::string> listDirectory(const std::string& path) const;
    // Removes a file or a whole directory tree; true when nothing is left at the path afterwards.
    bool remove(const std::string& path) const;
    // Renames a file or directory, replacing a file of the new name; both paths in the same file system.
    bool renameFile(const std::string& from, const std::string& to) const;

    // Removes the temporary files ("NAME.tmp-PID-N") that writes of processes no longer running left in
    // `directory` and the folders below it, as a killed write does. Files of this process and of running
    // ones stay. Returns how many were removed (each logged).
    int removeStaleTemporaryFiles(const std::string& directory) const;

    // Where a relative path lands when written: the writable directory + path.
    std::string writablePathFor(const std::string& path) const;

    // Test hook: called during a write with the bytes written so far; returning false makes the write
    // fail there, as a full disk would. Empty = no hook.
    using WriteInterrupt = std::function<bool(size_t bytesWritten)>;
    void setWriteInterruptForTesting(WriteInterrupt interrupt);

private:
    mutable std::mutex mutex_;
    std::vector<std::string> searchPaths_;
    std::string writablePath_;
    WriteInterrupt writeInterrupt_;
};

} // namespace eng
