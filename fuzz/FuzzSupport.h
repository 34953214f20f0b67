#pragma once

// Shared pieces of the fuzzing harnesses: a scratch directory of the process for readers that take a
// file, and the bytes as text.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

namespace fuzz {

// A directory of this process under the temporary directory, made once, kept while it runs and
// removed when it exits normally. Every file a harness writes goes here.
inline const std::string& scratchDir() {
    struct Scratch {
        std::string path;
        Scratch() {
            const char* tmp = std::getenv("TMPDIR");
            path = std::string(tmp && *tmp ? tmp : "/tmp") + "/tessaly-fuzz-XXXXXX";
            if (!mkdtemp(path.data()))
                std::abort();
            path += "/";
        }
        ~Scratch() {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    };
    static const Scratch scratch;
    return scratch.path;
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
