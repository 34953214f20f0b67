// respack: builds atlases and loose images from the manifests in assets/.
//   respack --out build/res assets/sheets/v2/sheet.txt ...
//   respack --contact-sheet sheet.png assets/sheets/*/sheet.txt
#include "tools/respack/ContactSheet.h"
#include "tools/respack/Manifest.h"
#include "tools/respack/ResourceBuilder.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Exit code 2 marks a bad command line, as opposed to 1 for a manifest or contact sheet that
// failed.
int usage() {
    std::fprintf(stderr, "usage: respack [--out RES_DIR] [--contact-sheet OUT.png] MANIFEST...\n");
    return 2;
}

} // namespace

// Runs every manifest in command-line order and then draws the optional contact sheet from the
// pictures still held in memory. The first failing manifest ends the run, so files written for
// earlier ones stay and no contact sheet is made.
int main(int argc, char** argv) {
    std::string out, contactSheet;
    std::vector<std::string> manifests;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // An option given last, without its value, fails this test and falls to the dash check
        // below, which prints the usage.
        if ((arg == "--out" || arg == "--contact-sheet") && i + 1 < argc)
            (arg == "--out" ? out : contactSheet) = argv[++i];
        else if (!arg.empty() && arg[0] == '-')
            return usage();
        else
            manifests.push_back(arg);
    }
    if (manifests.empty() || (out.empty() && contactSheet.empty()))
        return usage();

    // Both vectors share the index of manifests, and they outlive the loop because the contact
    // sheet reads them afterwards.
    std::vector<respack::ResourceBuilder> builders(manifests.size());
    std::vector<respack::Manifest> parsed(manifests.size());
    respack::ContactSheet sheet;
    for (size_t i = 0; i < manifests.size(); ++i) {
        std::string error;
        // The || chain fixes the order load, render, write, and skips the later steps after a
        // failure. Without --out nothing is written, but rendering still happens.
        if (!respack::Manifest::load(manifests[i], parsed[i], error) ||
            !builders[i].render(parsed[i], error) ||
            (!out.empty() && !builders[i].write(parsed[i], out, error))) {
            std::fprintf(stderr, "respack: %s: %s\n", manifests[i].c_str(), error.c_str());
            return 1;
        }
    }
    if (!contactSheet.empty()) {
        for (size_t i = 0; i < manifests.size(); ++i) {
            const auto& m = parsed[i];
            std::vector<respack::NamedImage> frames;
            // Gaps only reserve room in the atlas and have no picture to show, so a sheet made up
            // of gaps alone gets no group.
            for (const auto& frame : builders[i].frames())
                if (!frame.gap)
                    frames.push_back(frame);
            if (!frames.empty())
                sheet.addGroup(m.sheet, frames);
            if (!builders[i].previews().empty())
                sheet.addWideGroup(m.sheet + ": nine-slices at the sizes the screens use (half size)",
                                   builders[i].previews());
            if (!builders[i].images().empty())
                sheet.addGroup("loose images (" + manifests[i] + ")", builders[i].images());
        }
        std::string error;
        if (!sheet.save(contactSheet, error)) {
            std::fprintf(stderr, "respack: %s\n", error.c_str());
            return 1;
        }
    }
    return 0;
}
