#pragma once

#include <functional>
#include <string>

namespace eng {

enum class LogLevel { kDebug, kInfo, kWarning, kError };

// printf-style logging to standard error. Debug lines show only when verbose logging is on.
// Never log secrets (session tokens, keys): the log is not private.
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));
void logDebug(const char* format, ...) __attribute__((format(printf, 1, 2)));
void logWarning(const char* format, ...) __attribute__((format(printf, 1, 2)));
void logError(const char* format, ...) __attribute__((format(printf, 1, 2)));

void setVerboseLogging(bool verbose);
bool isVerboseLogging();

// Replaces the output (tests capture lines with it); an empty function restores standard error.
using LogSink = std::function<void(LogLevel, const std::string&)>;
void setLogSink(LogSink sink);

} // namespace eng
