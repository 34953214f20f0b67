#pragma once

#include <string>

// Records one of the scripted runs of a screen (see screenRecordingNames()) into `path`; the exit status.
// `breakdown` prints what each kind of node of the last frame covers and blends (printDrawBreakdown).
int makeScreenRecording(const std::string& name, const std::string& path, bool breakdown = false);
// The scripts, comma-separated.
std::string screenRecordingNames();
