/*
 * Reads the process's memory figures from the text files under /proc/self. read() takes the totals
 * from the status file and, if asked, walks the mappings in smaps, assigning each to a kind
 * through kindOf() and adding its pages to that kind's share. report() then prints the totals and
 * the shares that aren't zero. A file that can't be opened yields no lines, so its figures stay
 * zero.
 */
#include "engine/platform/MemoryUsage.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <unistd.h>

namespace eng {
namespace {

// The size test comes first because the subtraction is unsigned and would wrap for a text shorter
// than the tail.
bool endsWith(std::string_view text, std::string_view tail) {
    return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

bool contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

// The figure in kB after `key` on a line of /proc (e.g. "VmHWM:   1234 kB"), in bytes.
bool kilobytesAfter(const std::string& line, const char* key, size_t& bytes) {
    size_t length = std::strlen(key);
    if (line.compare(0, length, key) != 0)
        return false;
    // strtoull skips the padding and stops at " kB": "VmHWM:   1234 kB" gives 1234 * 1024 =
    // 1263616 bytes.
    bytes = size_t(std::strtoull(line.c_str() + length, nullptr, 10)) * 1024;
    return true;
}

double megabytes(size_t bytes) {
    return double(bytes) / (1024.0 * 1024.0);
}

} // namespace

// The first match wins, so the order matters. LLVM and GL libraries also contain ".so" and must be
// tested before the general library case, and "/dev/dri/card0" must reach the driver test before
// the "/dev/" one. A name without a slash is used whole, since npos + 1 is 0.
MemoryUsage::Kind MemoryUsage::kindOf(std::string_view name) {
    if (name.empty() || name[0] == '[')
        return Kind::kHeap; // [heap], [stack], [stack:N] and anonymous mappings
    std::string_view file = name.substr(name.find_last_of('/') + 1);
    if (contains(file, "LLVM"))
        return Kind::kLlvm;
    if (contains(name, "/dri/") || contains(file, "gallium") || contains(file, "libGL") ||
        contains(file, "libEGL") || contains(file, "libgbm") || contains(file, "libglapi"))
        return Kind::kGlDriver;
    if (endsWith(file, ".ttf") || endsWith(file, ".ttc") || endsWith(file, ".otf"))
        return Kind::kFonts;
    if (contains(file, ".so"))
        return Kind::kLibraries;
    if (name.find("/memfd:") == 0 || name.find("/dev/") == 0)
        return Kind::kHeap;
    return Kind::kFiles;
}

const char* MemoryUsage::kindName(Kind kind) {
    switch (kind) {
    case Kind::kHeap:
        return "heap and anonymous";
    case Kind::kLlvm:
        return "libLLVM";
    case Kind::kGlDriver:
        return "GL libraries and driver";
    case Kind::kProgram:
        return "program";
    case Kind::kLibraries:
        return "other libraries";
    case Kind::kFonts:
        return "fonts";
    case Kind::kFiles:
        return "other files";
    case Kind::kCount:
        break;
    }
    return "?";
}

MemoryUsage MemoryUsage::read(bool split) {
    MemoryUsage usage;
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        size_t bytes = 0;
        if (kilobytesAfter(line, "VmRSS:", bytes))
            usage.residentBytes = bytes;
        else if (kilobytesAfter(line, "VmHWM:", bytes))
            usage.peakResidentBytes = bytes;
    }
    if (!split)
        return usage;

    std::string program;
    {
        // readlink adds no terminating zero, so the path is built from the returned length. If it
        // fails, `program` stays empty and the executable is sorted by kindOf() like any other
        // file.
        char path[4096];
        ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
        if (length > 0)
            program.assign(path, size_t(length));
    }
    std::ifstream smaps("/proc/self/smaps");
    Kind kind = Kind::kHeap;
    for (std::string line; std::getline(smaps, line);) {
        // A mapping's header: "start-end perms offset dev inode [name]"; its fields follow as "Key: N kB".
        size_t dash = line.find('-');
        size_t space = line.find(' ');
        // A header has its dash before the first space and any colon after it, as in "7f00-7f10
        // r-xp 0 08:01 12 /lib/a.so"; a field such as "Rss:   12 kB" has no dash.
        if (dash != std::string::npos && space != std::string::npos && dash < space &&
            line.find(':') > space) {
            size_t fields = 0, at = 0;
            // Steps over the five fields before the name, whose padding varies. The rest is taken
            // whole, so a path with spaces survives; for an anonymous mapping `at` becomes npos
            // and the name is empty.
            while (fields < 5 && at < line.size()) {
                at = line.find_first_not_of(' ', line.find(' ', at));
                ++fields;
            }
            std::string name = at < line.size() ? line.substr(at) : std::string();
            // Stays in force for the field lines that follow, until the next header. The empty
            // check keeps anonymous mappings from matching a program path that couldn't be read.
            kind = !program.empty() && name == program ? Kind::kProgram : kindOf(name);
            continue;
        }
        size_t bytes = 0;
        // A kind usually spans several mappings, so the figures are added up rather than assigned.
        if (kilobytesAfter(line, "Rss:", bytes))
            usage.shares[size_t(kind)].residentBytes += bytes;
        else if (kilobytesAfter(line, "Private_Dirty:", bytes))
            usage.shares[size_t(kind)].dirtyBytes += bytes;
    }
    return usage;
}

// After read(false) the shares are all zero, so only the first line appears.
std::string MemoryUsage::report() const {
    char line[160];
    std::snprintf(line, sizeof line, "  memory MB       peak %.1f  now %.1f, of it:\n", megabytes(peakResidentBytes),
                  megabytes(residentBytes));
    std::string text = line;
    for (size_t i = 0; i < size_t(Kind::kCount); ++i) {
        const Share& share = shares[i];
        if (share.residentBytes == 0)
            continue;
        std::snprintf(line, sizeof line, "    %-24s %6.1f  (written %.1f)\n", kindName(Kind(i)),
                      megabytes(share.residentBytes), megabytes(share.dirtyBytes));
        text += line;
    }
    return text;
}

void setLargeAllocationThreshold(size_t bytes) {
#if defined(__GLIBC__)
    // Setting the threshold also turns off glibc's automatic adjustment, so freeing a large block
    // no longer raises it. mallopt takes an int, so `bytes` must fit one.
    mallopt(M_MMAP_THRESHOLD, int(bytes));
#else
    (void)bytes;
#endif
}

} // namespace eng
