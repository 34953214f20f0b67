#pragma once

#include <filesystem>

namespace testsupport {

// A fresh, empty directory for one test, removed with everything in it when the object goes away.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // The path with a trailing slash, the form the engine's writable directory takes.
    std::string str() const { return path_.string() + "/"; }

private:
    std::filesystem::path path_;
};

} // namespace testsupport
