#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace server {

// The offset from UTC of a named time zone at any instant: "UTC", a fixed offset such as "+05:30" or
// "UTC-08:00", or an IANA name read from the system's zoneinfo files (/usr/share/zoneinfo).
class TimeZone {
public:
    static std::optional<TimeZone> load(const std::string& name, std::string& error);
    static TimeZone utc() { return TimeZone("UTC"); }

    const std::string& name() const { return name_; }
    // Seconds to add to a UTC Unix time to get the local wall-clock time.
    int64_t offsetAt(int64_t utcSeconds) const;

private:
    explicit TimeZone(std::string name) : name_(std::move(name)) {}
    static std::optional<int64_t> parseFixedOffset(const std::string& text);
    bool readZoneFile(const std::string& path, std::string& error);

    std::string name_;
    std::vector<int64_t> transitions_; // ascending UTC instants
    std::vector<int64_t> offsetAfter_; // the offset from each transition on
    int64_t offsetBefore_ = 0;         // before the first transition (the whole offset of a fixed zone)
};

} // namespace server
