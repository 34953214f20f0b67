#include "host/desktop/DesktopOptions.h"

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Services.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

int main(int argc, char** argv) {
    std::string error;
    auto options = desktop::DesktopOptions::parse({argv + 1, argv + argc}, error);
    if (!options) {
        std::fprintf(stderr, "tessaly: %s\n\n%s", error.c_str(), desktop::DesktopOptions::usage().c_str());
        return 2;
    }
    if (options->help) {
        std::fputs(desktop::DesktopOptions::usage().c_str(), stdout);
        return 0;
    }
    eng::setVerboseLogging(options->verbose);

    auto& files = eng::FileUtils::getInstance();
    std::error_code ignored;
    auto executableDir = std::filesystem::read_symlink("/proc/self/exe", ignored).parent_path().string();
    files.addSearchPath(options->resDirectory(executableDir));
    std::string dataDir = options->dataDirectory(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
    if (!files.createDirectory(dataDir)) {
        std::fprintf(stderr, "tessaly: cannot create the data directory %s\n", dataDir.c_str());
        return 1;
    }
    files.setWritablePath(dataDir);

    eng::Services::shutdown();
    return 0;
}
