#include "game/library/FileCache.h"

#include "engine/platform/FileUtils.h"

namespace game {

FileCache::FileCache(std::string directory, int64_t quota) : directory_(std::move(directory)), quota_(quota) {
    auto& files = eng::FileUtils::getInstance();
    files.createDirectory(files.getWritablePath() + directory_);
}

FileCache* FileCache::getLevels() {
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

} // namespace game
