#include "host/desktop/DesktopOptions.h"

#include "engine/base/Log.h"

#include <cstdio>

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
    return 0;
}
