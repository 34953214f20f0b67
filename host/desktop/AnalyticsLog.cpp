/*
 * Stamps a call's members with the time and the call's name, shows the result to an optional
 * observer and then appends it to the log as text. One mutex guards both the observer and the
 * append, so lines from several threads do not mix.
 */
#include "host/desktop/AnalyticsLog.h"

#include "engine/base/Clock.h"
#include "engine/base/Log.h"

#include <cstdio>
#include <fstream>

namespace desktop {

AnalyticsLog::AnalyticsLog(std::string path, bool echo) : path_(std::move(path)), echo_(echo) {}

void AnalyticsLog::write(const std::string& call, nlohmann::json members) {
    // Anything but an object is replaced by an empty one, since string keys cannot be set on an
    // array or a number.
    nlohmann::json line = members.is_object() ? std::move(members) : nlohmann::json::object();
    line["time"] = eng::Clock::nowSeconds();
    line["call"] = call;
    // Texts from the game may hold anything; replace invalid UTF-8 rather than fail the line.
    const std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    std::function<void(const nlohmann::json&)> observer;
    {
        std::lock_guard lock(mutex_);
        observer = observer_;
    }
    // Runs on a copy with the mutex released, so an observer may call write or setObserver itself
    // without a deadlock.
    if (observer)
        observer(line);
    std::lock_guard lock(mutex_);
    std::ofstream out(path_, std::ios::app);
    out << text << '\n';
    if (!out)
        eng::logWarning("analytics: cannot write %s", path_.c_str());
    if (echo_)
        std::printf("analytics %s\n", text.c_str());
}

} // namespace desktop

namespace desktop {

void AnalyticsLog::setObserver(std::function<void(const nlohmann::json& line)> observer) {
    std::lock_guard lock(mutex_);
    observer_ = std::move(observer);
}

} // namespace desktop
