#pragma once

#include <string>
#include <vector>

namespace testsupport {

// The file search paths as they stood when it was made, put back when it goes away, so that a test or
// fixture that points them elsewhere leaves them as it found them, on a failed assertion too.
class SavedSearchPaths {
public:
    SavedSearchPaths();
    ~SavedSearchPaths();
    SavedSearchPaths(const SavedSearchPaths&) = delete;
    SavedSearchPaths& operator=(const SavedSearchPaths&) = delete;

    // Searches these folders, in order, until it goes away (the build's resource folder by default).
    void use(const std::vector<std::string>& paths = {TESSALY_RES_DIR});
    // Searches this folder before the ones there are.
    void putFirst(const std::string& path);

private:
    std::vector<std::string> saved_;
};

} // namespace testsupport
