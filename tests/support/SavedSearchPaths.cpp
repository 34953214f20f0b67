/*
 * Keeps a copy of the engine's global search paths from construction and writes it back on
 * destruction, whatever was changed in between.
 */
#include "tests/support/SavedSearchPaths.h"

#include "engine/platform/FileUtils.h"

namespace testsupport {

SavedSearchPaths::SavedSearchPaths() : saved_(eng::FileUtils::getInstance().getSearchPaths()) {}

SavedSearchPaths::~SavedSearchPaths() { eng::FileUtils::getInstance().setSearchPaths(saved_); }

void SavedSearchPaths::use(const std::vector<std::string>& paths) {
    eng::FileUtils::getInstance().setSearchPaths(paths);
}

// Adds to the current list, whereas use() replaces it. Both are undone together by the destructor.
void SavedSearchPaths::putFirst(const std::string& path) {
    eng::FileUtils::getInstance().addSearchPath(path, /*front=*/true);
}

} // namespace testsupport
