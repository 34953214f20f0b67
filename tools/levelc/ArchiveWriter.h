#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace levelc {

// Writes a ZIP archive whose bytes depend only on its entries: entries in the order added, every entry
// deflated and stamped with the same fixed time, so rebuilding unchanged sources gives the same file.
class ArchiveWriter {
public:
    void add(const std::string& name, std::vector<uint8_t> bytes);

    // Replaces `path` (the archive is written beside it and renamed over it); false with the reason in
    // `error` when it cannot be written.
    bool write(const std::string& path, std::string& error) const;

private:
    struct Entry {
        std::string name;
        std::vector<uint8_t> bytes;
    };
    std::vector<Entry> entries_;
};

// Writes `bytes` to a temporary file beside `path` and renames it over `path`.
bool writeFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error);

} // namespace levelc
