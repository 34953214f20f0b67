#pragma once

#include <string>

// Records a whole solve of a packaged level ("builtin:N") into `path`; the exit status.
int makeSolveRecording(const std::string& levelName, const std::string& path);
