#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

// The process's memory as the kernel counts it (Linux /proc/self; zeros elsewhere): the resident set now
// and at its peak, and the resident set split by what the pages hold.
struct MemoryUsage {
    // What a mapping holds, from its name in /proc/self/smaps.
    enum class Kind {
        kHeap,        // the main malloc heap ([heap]) and anonymous memory: malloc arenas, large
                      // allocations, texture storage of a software rasteriser, thread stacks
        kLlvm,        // libLLVM, the shader compiler of the software rasteriser, and its JIT code
        kGlDriver,    // the GL and EGL libraries and the Mesa driver
        kProgram,     // the executable itself
        kLibraries,   // every other shared library
        kFonts,       // font files
        kFiles,       // other mapped files
        kCount
    };
    struct Share {
        size_t residentBytes = 0;
        size_t dirtyBytes = 0; // written pages (private to the process); the rest can be dropped and read again
    };

    size_t residentBytes = 0;
    size_t peakResidentBytes = 0;
    Share shares[size_t(Kind::kCount)];

    // Reads /proc/self/status, and /proc/self/smaps when `split` (a few milliseconds: every mapping).
    static MemoryUsage read(bool split = true);
    // The kind of a mapping named `name` (empty for anonymous memory).
    static Kind kindOf(std::string_view name);
    static const char* kindName(Kind kind);

    // Lines of megabytes: the peak, the resident set now and its split.
    std::string report() const;
};

// Makes every allocation of at least `bytes` a mapping of its own, given back to the system when freed
// (glibc; elsewhere nothing). glibc's own threshold starts at 128 kB but rises to the size of any large
// block freed, after which decoded images and uploads of a few megabytes come from the heap and stay
// there when freed, behind whatever was allocated above them.
void setLargeAllocationThreshold(size_t bytes);

} // namespace eng
