/*
 * Finds packaged resources and reads, writes and manages whole files. Reads go through
 * `fullPathForFilename` into `readWhole`; writes go through `writablePathFor` into `replaceFile`,
 * which fills a temporary file, syncs it and renames it over the target. The mutex guards the
 * search paths, the writable path and the test hook, which are copied out under it so that file
 * system work runs without the lock. The cleanup of stale files depends on the name form that
 * `temporaryNameFor` builds, so the two must change together.
 */
#include "engine/platform/FileUtils.h"

#include "engine/base/Log.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace eng {
namespace {

// Upper bound of one write call, and so also how often the interrupt hook is asked. A file of
// 150,000 bytes goes out as 65,536, 65,536 and 18,928 when no write falls short.
constexpr size_t kWriteChunk = 64 * 1024;

std::string withTrailingSlash(std::string path) {
    // An empty path stays empty, because a slash would turn "no prefix" into the root directory.
    if (!path.empty() && path.back() != '/')
        path += '/';
    return path;
}

bool isAbsolute(const std::string& path) {
    return !path.empty() && path[0] == '/';
}

template <typename Container>
std::optional<Container> readWhole(const std::string& fullPath) {
    if (fullPath.empty())
        return std::nullopt;
    // Turns away directories and also pipes, whose opening could block.
    std::error_code error;
    if (!fs::is_regular_file(fullPath, error))
        return std::nullopt;
    std::ifstream in(fullPath, std::ios::binary | std::ios::ate);
    if (!in)
        return std::nullopt;
    // One sized read of the whole file (a file that grows meanwhile is read to its end as well).
    const std::streamoff size = in.tellg();
    Container data;
    if (size > 0) {
        data.resize(size_t(size));
        in.seekg(0);
        in.read(reinterpret_cast<char*>(data.data()), size);
        // Cuts the buffer to the bytes that arrived, in case the file shrank after its size was
        // taken.
        data.resize(size_t(in.gcount()));
        if (in.bad())
            return std::nullopt;
    }
    // A short read above leaves the stream in a failed state, in which the loop below could read
    // nothing.
    in.clear();
    char rest[4096];
    // A block that is only partly filled makes `read` fail, so `gcount` decides whether bytes
    // came: 5,000 extra bytes arrive as 4,096 and then 904.
    while (in.read(rest, sizeof rest) || in.gcount() > 0) {
        data.insert(data.end(), rest, rest + in.gcount());
        if (in.eof())
            break;
    }
    if (in.bad())
        return std::nullopt;
    return data;
}

bool writeAll(int fd, const char* data, size_t size, const FileUtils::WriteInterrupt& interrupt) {
    size_t written = 0;
    while (written < size) {
        size_t chunk = std::min(kWriteChunk, size - written);
        // The call may take fewer bytes than asked for; the next round goes on from `written`.
        ssize_t n = ::write(fd, data + written, chunk);
        if (n < 0) {
            // A signal arrived before any byte was written, so the same chunk is tried again.
            if (errno == EINTR)
                continue;
            return false;
        }
        written += size_t(n);
        if (interrupt && !interrupt(written)) {
            // No system call failed here, so errno is set by hand for the caller's log line.
            errno = EIO;
            return false;
        }
    }
    return true;
}

// A name in the same directory that no other writer of this process or another one is using.
std::string temporaryNameFor(const std::string& path) {
    static std::atomic<unsigned> counter{0};
    // The process id keeps processes apart and the counter keeps the writes of this one apart: the
    // first write in process 812, to "game.db", uses "game.db.tmp-812-0".
    return path + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter.fetch_add(1));
}

// The writer's process id of a temporary name "NAME.tmp-PID-N", or 0 when the name is not one.
long temporaryFileOwner(const std::string& name) {
    // The last mark counts, since the target's own name may contain ".tmp-". A mark at position 0
    // leaves no NAME before it.
    size_t mark = name.rfind(".tmp-");
    if (mark == std::string::npos || mark == 0)
        return 0;
    const char* p = name.c_str() + mark + 5;
    char* end = nullptr;
    errno = 0;
    long pid = std::strtol(p, &end, 10);
    // The number must be followed by the second dash: "game.db.tmp-812-3" goes on with 812, while
    // "game.db.tmp-812" and "game.db.tmp-x-3" give 0.
    if (errno != 0 || end == p || *end != '-' || pid <= 0)
        return 0;
    const char* counter = end + 1;
    if (*counter == '\0')
        return 0;
    for (const char* c = counter; *c; ++c)
        if (*c < '0' || *c > '9')
            return 0;
    return pid;
}

bool processIsRunning(long pid) {
    // Signal 0 delivers nothing and only tests whether the process exists. Any error but ESRCH
    // counts as running, so a file in doubt is kept.
    return ::kill(pid_t(pid), 0) == 0 || errno != ESRCH; // EPERM: running, as another user
}

void syncDirectory(const std::string& directory) {
    // The parent of a bare file name is empty and means the current directory. Failures are
    // ignored, as the rename has already taken place by then.
    int fd = ::open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

FileUtils& FileUtils::getInstance() {
    static auto* instance = new FileUtils();
    return *instance;
}

void FileUtils::setSearchPaths(const std::vector<std::string>& paths) {
    std::lock_guard lock(mutex_);
    searchPaths_.clear();
    for (const auto& path : paths)
        searchPaths_.push_back(withTrailingSlash(path));
}

void FileUtils::addSearchPath(const std::string& path, bool front) {
    std::lock_guard lock(mutex_);
    auto stored = withTrailingSlash(path);
    searchPaths_.insert(front ? searchPaths_.begin() : searchPaths_.end(), stored);
}

std::vector<std::string> FileUtils::getSearchPaths() const {
    std::lock_guard lock(mutex_);
    return searchPaths_;
}

std::string FileUtils::fullPathForFilename(const std::string& filename) const {
    if (filename.empty())
        return {};
    std::error_code error;
    if (isAbsolute(filename))
        return fs::exists(filename, error) ? filename : std::string();
    for (const auto& searchPath : getSearchPaths()) {
        std::string candidate = searchPath + filename;
        if (fs::exists(candidate, error))
            return candidate;
    }
    return {};
}

void FileUtils::setWritablePath(const std::string& path) {
    std::lock_guard lock(mutex_);
    writablePath_ = withTrailingSlash(path);
}

std::string FileUtils::getWritablePath() const {
    std::lock_guard lock(mutex_);
    return writablePath_;
}

std::string FileUtils::writablePathFor(const std::string& path) const {
    return isAbsolute(path) ? path : getWritablePath() + path;
}

std::optional<std::string> FileUtils::readText(const std::string& path) const {
    return readWhole<std::string>(fullPathForFilename(path));
}

std::optional<std::vector<uint8_t>> FileUtils::readBytes(const std::string& path) const {
    return readWhole<std::vector<uint8_t>>(fullPathForFilename(path));
}

bool FileUtils::writeText(const std::string& path, std::string_view text) const {
    return replaceFile(path, text.data(), text.size());
}

bool FileUtils::writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) const {
    return replaceFile(path, bytes.data(), bytes.size());
}

bool FileUtils::replaceFile(const std::string& path, const void* data, size_t size) const {
    std::string target = writablePathFor(path);
    // An empty `path` resolves to the writable directory itself, which ends in a slash and is
    // refused here.
    if (target.empty() || target.back() == '/') {
        logWarning("write failed: no file name in '%s'", target.c_str());
        return false;
    }
    WriteInterrupt interrupt;
    {
        std::lock_guard lock(mutex_);
        interrupt = writeInterrupt_;
    }
    std::string temporary = temporaryNameFor(target);
    // O_EXCL fails if the name already exists, so no other file is overwritten. The new file's
    // permissions come from 0666 and the umask, not from the file it replaces.
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        logWarning("write failed: %s (%s)", target.c_str(), std::strerror(errno));
        return false;
    }
    // The sync has to come before the rename; otherwise a power loss could leave the new name on a
    // file whose bytes never reached the disk.
    bool ok = writeAll(fd, static_cast<const char*>(data), size, interrupt) && ::fsync(fd) == 0;
    // Taken before `close`, which may overwrite the reason a write or sync failed.
    int savedErrno = errno;
    ok = (::close(fd) == 0) && ok;
    if (ok && ::rename(temporary.c_str(), target.c_str()) != 0) {
        savedErrno = errno;
        ok = false;
    }
    if (!ok) {
        ::unlink(temporary.c_str());
        logWarning("write failed: %s (%s)", target.c_str(), std::strerror(savedErrno));
        return false;
    }
    syncDirectory(fs::path(target).parent_path().string());
    return true;
}

int FileUtils::removeStaleTemporaryFiles(const std::string& directory) const {
    std::error_code error;
    int removed = 0;
    const long self = long(::getpid());
    fs::recursive_directory_iterator it(directory, fs::directory_options::skip_permission_denied, error);
    // A step that fails ends the walk, and the files removed so far are still counted.
    for (; !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        // `is_regular_file` follows links, so a link to a file would pass without the second test.
        if (!it->is_regular_file(error) || it->is_symlink(error))
            continue;
        const std::string name = it->path().filename().string();
        long pid = temporaryFileOwner(name);
        // If the system has given a dead writer's id to another process, the file stays until a
        // later call finds that id free.
        if (pid == 0 || pid == self || processIsRunning(pid))
            continue;
        std::error_code removeError;
        if (fs::remove(it->path(), removeError)) {
            ++removed;
            log("removed %s, left by a write that did not finish", it->path().string().c_str());
        }
    }
    return removed;
}

bool FileUtils::isFileExist(const std::string& path) const {
    std::error_code error;
    std::string full = fullPathForFilename(path);
    // Unlike the reads, this check also tries the writable directory when no search path holds a
    // relative name.
    if (full.empty() && !isAbsolute(path))
        full = writablePathFor(path);
    return !full.empty() && fs::is_regular_file(full, error);
}

bool FileUtils::isDirectoryExist(const std::string& path) const {
    std::error_code error;
    std::string full = fullPathForFilename(path);
    if (full.empty() && !isAbsolute(path))
        full = writablePathFor(path);
    return !full.empty() && fs::is_directory(full, error);
}

int64_t FileUtils::getFileSize(const std::string& path) const {
    std::error_code error;
    std::string full = fullPathForFilename(path);
    if (full.empty())
        return -1;
    auto size = fs::file_size(full, error);
    return error ? -1 : int64_t(size);
}

std::optional<FileUtils::FileStatus> FileUtils::getFileStatus(const std::string& path) const {
    std::string full = fullPathForFilename(path);
    struct stat info {};
    if (full.empty() || ::stat(full.c_str(), &info) != 0)
        return std::nullopt;
    // Widened to 64 bits before multiplying, so the product cannot overflow a narrower type: 2 s
    // and 500,000,000 ns give 2,500,000,000.
    return FileStatus{int64_t(info.st_size),
                      int64_t(info.st_ctim.tv_sec) * 1'000'000'000 + info.st_ctim.tv_nsec};
}

bool FileUtils::createDirectory(const std::string& path) const {
    std::error_code error;
    std::string full = writablePathFor(path);
    fs::create_directories(full, error);
    // Judged by what exists now, since `create_directories` also returns false when the directory
    // was already there.
    if (fs::is_directory(full, error))
        return true;
    logWarning("create directory failed: %s", full.c_str());
    return false;
}

std::vector<std::string> FileUtils::listDirectory(const std::string& path) const {
    std::vector<std::string> names;
    std::error_code error;
    std::string full = isAbsolute(path) ? path : writablePathFor(path);
    for (fs::directory_iterator it(full, error), end; !error && it != end; it.increment(error))
        names.push_back(it->path().filename().string());
    // Directory iteration has no set order; sorting gives the same list for the same contents.
    std::sort(names.begin(), names.end());
    return names;
}

bool FileUtils::remove(const std::string& path) const {
    std::error_code error;
    std::string full = writablePathFor(path);
    if (full.empty())
        return false;
    fs::remove_all(full, error);
    // Looks at the link itself, so a dangling link that could not be removed still counts as
    // present. A path that never existed counts as gone.
    bool gone = !fs::exists(fs::symlink_status(full, error));
    if (!gone)
        logWarning("remove failed: %s", full.c_str());
    return gone;
}

bool FileUtils::renameFile(const std::string& from, const std::string& to) const {
    std::error_code error;
    std::string source = writablePathFor(from);
    std::string target = writablePathFor(to);
    fs::rename(source, target, error);
    if (error) {
        logWarning("rename failed: %s -> %s (%s)", source.c_str(), target.c_str(), error.message().c_str());
        return false;
    }
    syncDirectory(fs::path(target).parent_path().string());
    return true;
}

void FileUtils::setWriteInterruptForTesting(WriteInterrupt interrupt) {
    std::lock_guard lock(mutex_);
    writeInterrupt_ = std::move(interrupt);
}

} // namespace eng
