#pragma once

// Set-up shared by the harnesses of the game's readers: the game's files (its database, settings,
// caches) go to the process's scratch directory, never the working directory, and the log is silent.
#include "fuzz/FuzzSupport.h"

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"

namespace fuzz {

inline void prepareGame() {
    static const bool once = [] {
        eng::setLogSink([](eng::LogLevel, const std::string&) {});
        eng::FileUtils::getInstance().setWritablePath(scratchDir());
        return true;
    }();
    (void)once;
}

} // namespace fuzz
