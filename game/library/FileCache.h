#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace game {

// A directory of cached files in the writable directory: level pictures ("lvCache") and remote images
// ("imgCache"), each with a byte quota. Created on first use, which creates the directory.
class FileCache {
public:
    static FileCache* getLevels();
    static FileCache* getImages();

    // Writable directory + directory name + "/" + name.
    std::string getFullName(const std::string& name) const;
    bool isExists(const std::string& name) const;
    // Replaces the file `name` atomically, making the directory again if it has gone; false on failure.
    bool write(const std::string& name, std::string_view bytes) const;
    // Deletes the files changed longest ago until the directory holds at most the quota, keeping the
    // newest file whatever its size. Files whose status cannot be read are left alone and not counted.
    void checkQuota() const;
    const std::string& getDirectory() const { return directory_; }
    int64_t getQuota() const { return quota_; }

private:
    FileCache(std::string directory, int64_t quota);

    std::string directory_;
    int64_t quota_;
};

} // namespace game
