/*
 * Keeps named files in one folder under the writable directory and trims that folder by age on
 * request. The level and image caches each have their own folder and quota. write does not look at
 * the quota, so a folder can grow past it until checkQuota is called.
 */
#include "game/library/FileCache.h"

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"

#include <algorithm>

namespace game {
namespace {

// The listing's entries for the directory itself and its parent, on platforms that list them.
bool isDirectoryEntry(const std::string& name) {
    auto endsWith = [&](std::string_view tail) {
        // The length is compared first because the unsigned subtraction would wrap round for a
        // name shorter than the tail.
        return name.size() >= tail.size() && name.compare(name.size() - tail.size(), tail.size(), tail) == 0;
    };
    return name == "." || name == ".." || endsWith("./") || endsWith("../");
}

} // namespace

FileCache::FileCache(std::string directory, int64_t quota) : directory_(std::move(directory)), quota_(quota) {
    auto& files = eng::FileUtils::getInstance();
    files.createDirectory(files.getWritablePath() + directory_);
}

FileCache* FileCache::getLevels() {
    // Held by a pointer that is never deleted, so the cache stays usable while other statics are
    // destroyed at exit. The quota is 2 MiB; the one for images is 20 MiB.
    static FileCache* cache = new FileCache("lvCache", 2'097'152);
    return cache;
}

FileCache* FileCache::getImages() {
    static FileCache* cache = new FileCache("imgCache", 20'971'520);
    return cache;
}

std::string FileCache::getFullName(const std::string& name) const {
    return eng::FileUtils::getInstance().getWritablePath() + directory_ + "/" + name;
}

bool FileCache::isExists(const std::string& name) const {
    return eng::FileUtils::getInstance().isFileExist(getFullName(name));
}

bool FileCache::write(const std::string& name, std::string_view bytes) const {
    auto& files = eng::FileUtils::getInstance();
    files.createDirectory(files.getWritablePath() + directory_);
    return files.writeText(getFullName(name), bytes);
}

void FileCache::checkQuota() const {
    struct Entry {
        std::string name;
        int64_t size;
        int64_t changed;
    };
    auto& files = eng::FileUtils::getInstance();
    const std::string directory = files.getWritablePath() + directory_ + "/";
    std::vector<Entry> entries;
    int64_t total = 0;
    for (const std::string& name : files.listDirectory(directory)) {
        if (auto status = files.getFileStatus(directory + name)) {
            entries.push_back({name, status->size, status->changeTimeNanos});
            total += status->size;
        }
    }
    if (total <= quota_)
        return;
    // Sorted newest first, which puts the next file to delete at the back, where it is cheap to
    // take off.
    std::sort(entries.begin(), entries.end(),
              [](const Entry& a, const Entry& b) { return a.changed > b.changed; });
    // The newest entry always stays, however large.
    while (total > quota_ && entries.size() >= 2) {
        // A copy, because pop_back destroys the element that the name and size are still needed
        // from.
        Entry oldest = entries.back();
        entries.pop_back();
        // Leaves the list without a deletion, so the folder itself and its parent are not passed
        // to remove.
        if (isDirectoryEntry(oldest.name))
            continue;
        // Only a successful removal lowers the total; after a failure the loop goes on to the next
        // oldest. With a quota of 100 and sizes 60, 50 and 40 from the oldest on, removing the 60
        // brings 150 down to 90 and the loop ends.
        if (files.remove(directory + oldest.name))
            total -= oldest.size;
        else
            eng::logWarning("cache: cannot remove %s", oldest.name.c_str());
    }
}

} // namespace game
