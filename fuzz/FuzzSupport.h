#pragma once

// Shared pieces of the fuzzing harnesses: a scratch directory of the process for readers that take a
// file, and the bytes as text.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

namespace fuzz {

// A directory of this process, made once and never removed while it runs.
inline const std::string& scratchDir() {
    static const std::string dir = [] {
        std::string pattern = "/tmp/tessaly-fuzz-XXXXXX";
        if (!mkdtemp(pattern.data()))
            std::abort();
        return pattern + "/";
    }();
    return dir;
}

// Replaces `name` in the scratch directory with the bytes; returns its path.
inline std::string writeScratch(const std::string& name, const uint8_t* data, size_t size) {
    std::string path = scratchDir() + name;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        std::abort();
    if (size > 0 && std::fwrite(data, 1, size, file) != size)
        std::abort();
    std::fclose(file);
    return path;
}

inline std::string text(const uint8_t* data, size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size);
}

inline std::vector<uint8_t> bytes(const uint8_t* data, size_t size) {
    return std::vector<uint8_t>(data, data + size);
}

} // namespace fuzz
