#pragma once

#include <nlohmann/json.hpp>

#include <functional>
#include <mutex>
#include <string>

namespace desktop {

// Analytics of the desktop build: one JSON object per line, appended to a file in the data directory
// and, when echoing is on (--verbose), printed to standard output. Each line has "time" (Unix seconds),
// "call" (the bridge operation) and that call's own members.
class AnalyticsLog {
public:
    AnalyticsLog(std::string path, bool echo);

    void write(const std::string& call, nlohmann::json members);
    const std::string& path() const { return path_; }
    // Sees every line as it is written (a recorded or replayed run), on the writing thread; empty = none.
    void setObserver(std::function<void(const nlohmann::json& line)> observer);

private:
    std::mutex mutex_;
    std::string path_;
    bool echo_;
    std::function<void(const nlohmann::json& line)> observer_;
};

} // namespace desktop
