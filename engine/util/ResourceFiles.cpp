/*
 * Finds resource files through one process-wide list of directories and reads them whole. The list
 * is guarded by a mutex, and lookups walk a copy of it, so the lock is not held during disk
 * access.
 */
#include "engine/util/ResourceFiles.h"

#include <filesystem>
#include <fstream>
#include <mutex>

namespace eng {
namespace {

std::mutex pathsMutex;
std::vector<std::string>& paths() {
    // Not freed, so the list stays usable while other statics are destroyed.
    static auto* list = new std::vector<std::string>();
    return *list;
}

} // namespace

void setResourceSearchPaths(std::vector<std::string> list) {
    std::lock_guard lock(pathsMutex);
    paths() = std::move(list);
}

std::vector<std::string> resourceSearchPaths() {
    std::lock_guard lock(pathsMutex);
    return paths();
}

std::string resolveResourcePath(const std::string& name) {
    if (name.empty())
        return name;
    std::error_code error;
    if (name.front() != '/') {
        for (const std::string& base : resourceSearchPaths()) {
            std::filesystem::path candidate = std::filesystem::path(base) / name;
            // The first regular file wins. With the error code, a failed check counts as no match
            // instead of throwing.
            if (std::filesystem::is_regular_file(candidate, error))
                return candidate.string();
        }
    }
    return name;
}

bool readResourceFile(const std::string& name, std::vector<uint8_t>& out) {
    std::ifstream in(resolveResourcePath(name), std::ios::binary);
    if (!in)
        return false;
    in.seekg(0, std::ios::end);
    std::streamoff size = in.tellg();
    if (size < 0)
        return false;
    in.seekg(0);
    out.resize(size_t(size));
    return bool(in.read(reinterpret_cast<char*>(out.data()), size)) || size == 0;
}

} // namespace eng
