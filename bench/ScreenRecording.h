#pragma once

#include <string>

// Records one of the scripted runs of a screen (see screenRecordingNames()) into `path`; the exit status.
int makeScreenRecording(const std::string& name, const std::string& path);
// The scripts, comma-separated.
std::string screenRecordingNames();
