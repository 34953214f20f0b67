/*
 * Formats each message into a fixed buffer and hands it to the installed sink, or to standard
 * error when there is none.
 */
#include "engine/base/Log.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace eng {
namespace {

std::atomic<bool> verbose{false};
std::mutex sinkMutex;
LogSink sink;

void write(LogLevel level, const char* format, va_list args) {
    // Tested before formatting, so silent debug lines cost little.
    if (level == LogLevel::kDebug && !verbose.load())
        return;
    char buffer[1024];
    // Text beyond 1023 bytes is cut off; the buffer is still terminated.
    std::vsnprintf(buffer, sizeof buffer, format, args);

    // Held while the sink runs, which keeps lines whole across threads. A sink must therefore not
    // log or call `setLogSink` itself, as the mutex is not recursive.
    std::lock_guard lock(sinkMutex);
    if (sink) {
        sink(level, buffer);
        return;
    }
    // Indexed by the level's value, so the order must follow LogLevel.
    static const char* const prefixes[] = {"debug: ", "", "warning: ", "error: "};
    std::fprintf(stderr, "%s%s\n", prefixes[int(level)], buffer);
}

} // namespace

// A macro because `va_start` has to be used inside the variadic function itself.
#define ENG_LOG_AT(level)                                                                                   \
    va_list args;                                                                                           \
    va_start(args, format);                                                                                 \
    write(level, format, args);                                                                             \
    va_end(args)

void log(const char* format, ...) { ENG_LOG_AT(LogLevel::kInfo); }
void logDebug(const char* format, ...) { ENG_LOG_AT(LogLevel::kDebug); }
void logWarning(const char* format, ...) { ENG_LOG_AT(LogLevel::kWarning); }
void logError(const char* format, ...) { ENG_LOG_AT(LogLevel::kError); }

#undef ENG_LOG_AT

void setVerboseLogging(bool on) { verbose.store(on); }
bool isVerboseLogging() { return verbose.load(); }

void setLogSink(LogSink newSink) {
    std::lock_guard lock(sinkMutex);
    sink = std::move(newSink);
}

} // namespace eng
