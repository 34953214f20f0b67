/*
 * Turns a zone name into UTC offsets and looks up the one in force at an instant. load tries the
 * name as a fixed offset first, and only if that fails reads the zoneinfo file of that name. A
 * fixed zone sets just offsetBefore_; a file also fills transitions_ and offsetAfter_, which run
 * in parallel and which offsetAt searches.
 */
#include "server/TimeZone.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>

namespace server {
namespace {

// Big-endian. Four-byte values go through int32_t to keep their sign: FF FF B9 B0 becomes -18000,
// five hours west of UTC, not 4294949296.
int64_t readBig(const unsigned char* p, int size) {
    uint64_t value = 0;
    for (int i = 0; i < size; ++i)
        value = (value << 8) | p[i];
    if (size == 4)
        return static_cast<int32_t>(static_cast<uint32_t>(value));
    return static_cast<int64_t>(value);
}

// The name becomes part of a path, so a leading slash and ".." are refused; inner slashes stay
// allowed for names like America/New_York.
bool validZoneName(const std::string& name) {
    if (name.empty() || name.front() == '/' || name.find("..") != std::string::npos)
        return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '/' || c == '_' || c == '-' || c == '+';
    });
}

} // namespace

// Takes two-digit hours and optional minutes, with or without a colon: "UTC-08:00" gives -28800,
// "+0530" gives 19800. No result is not yet an error, since load then tries the text as a file
// name.
std::optional<int64_t> TimeZone::parseFixedOffset(const std::string& text) {
    std::string rest = text;
    if (rest == "UTC" || rest == "GMT" || rest == "Z")
        return 0;
    if (rest.rfind("UTC", 0) == 0)
        rest = rest.substr(3);
    if (rest.size() < 2 || (rest[0] != '+' && rest[0] != '-'))
        return std::nullopt;
    int sign = rest[0] == '-' ? -1 : 1;
    int hours = 0, minutes = 0;
    size_t i = 1;
    auto digits = [&](int& out, size_t count) {
        for (size_t k = 0; k < count; ++k, ++i) {
            if (i >= rest.size() || !std::isdigit(static_cast<unsigned char>(rest[i])))
                return false;
            out = out * 10 + (rest[i] - '0');
        }
        return true;
    };
    if (!digits(hours, 2))
        return std::nullopt;
    if (i < rest.size()) {
        if (rest[i] == ':')
            ++i;
        if (!digits(minutes, 2) || i != rest.size())
            return std::nullopt;
    }
    if (hours > 14 || minutes > 59)
        return std::nullopt;
    return sign * (hours * 3600 + minutes * 60);
}

std::optional<TimeZone> TimeZone::load(const std::string& name, std::string& error) {
    TimeZone zone(name);
    if (auto fixed = parseFixedOffset(name)) {
        zone.offsetBefore_ = *fixed;
        return zone;
    }
    if (!validZoneName(name)) {
        error = "unknown time zone '" + name + "'";
        return std::nullopt;
    }
    if (!zone.readZoneFile("/usr/share/zoneinfo/" + name, error))
        return std::nullopt;
    return zone;
}

// Reads a TZif file (RFC 8536): the 64-bit data block of version 2 and later, else the 32-bit one.
bool TimeZone::readZoneFile(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto fail = [&] {
        error = "unknown time zone '" + name_ + "' (no readable " + path + ")";
        return false;
    };
    if (bytes.size() < 44 || std::string(bytes.begin(), bytes.begin() + 4) != "TZif")
        return fail();
    struct Counts {
        int64_t isut, isstd, leap, time, type, chars;
    };
    auto counts = [&](size_t at) {
        const unsigned char* p = bytes.data() + at + 20;
        return Counts{readBig(p, 4),      readBig(p + 4, 4),  readBig(p + 8, 4),
                      readBig(p + 12, 4), readBig(p + 16, 4), readBig(p + 20, 4)};
    };
    auto blockSize = [](const Counts& c, int timeSize) {
        return c.time * timeSize + c.time + c.type * 6 + c.chars + c.leap * (timeSize + 4) + c.isstd + c.isut;
    };
    size_t header = 0;
    int timeSize = 4;
    Counts c = counts(0);
    if (bytes[4] >= '2') {
        // Skips the 32-bit block to reach the second header. With 2 transitions, 2 types, 8 name
        // characters and nothing else, the block takes 8 + 2 + 12 + 8 = 30 bytes, so that header
        // starts at 74.
        header = 44 + blockSize(c, 4);
        if (bytes.size() < header + 44)
            return fail();
        c = counts(header);
        timeSize = 8;
    }
    size_t data = header + 44;
    if (c.type < 1 || bytes.size() < data + blockSize(c, timeSize))
        return fail();
    const unsigned char* times = bytes.data() + data;
    const unsigned char* indices = times + c.time * timeSize;
    const unsigned char* types = indices + c.time;
    auto offsetOfType = [&](int64_t t) { return readBig(types + 6 * t, 4); };
    for (int64_t i = 0; i < c.time; ++i) {
        int64_t type = indices[i];
        // A larger index would read past the type table. Failing here can leave transitions_
        // partly filled, but load then drops the zone.
        if (type >= c.type)
            return fail();
        transitions_.push_back(readBig(times + i * timeSize, timeSize));
        offsetAfter_.push_back(offsetOfType(type));
    }
    // Before the first transition: the first standard-time type (RFC 8536 section 3.2).
    offsetBefore_ = offsetOfType(0);
    for (int64_t t = 0; t < c.type; ++t) {
        // Byte 4 of a six-byte type record is its daylight-saving flag.
        if (types[6 * t + 4] == 0) {
            offsetBefore_ = offsetOfType(t);
            break;
        }
    }
    return true;
}

int64_t TimeZone::offsetAt(int64_t utcSeconds) const {
    // Finds the first transition after the instant; the one before it applies, from its exact
    // second on. With transitions 100 and 200, both 100 and 150 use offsetAfter_[0]. A fixed zone
    // has no transitions and takes the branch below.
    auto it = std::upper_bound(transitions_.begin(), transitions_.end(), utcSeconds);
    if (it == transitions_.begin())
        return offsetBefore_;
    return offsetAfter_[static_cast<size_t>(it - transitions_.begin()) - 1];
}

} // namespace server
