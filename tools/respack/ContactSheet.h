#pragma once

#include "tools/respack/AtlasWriter.h"

#include <string>
#include <vector>

namespace respack {

// A review image: every frame on a light checkerboard in a labelled tile, grouped under a heading per
// sheet. Frames larger than a tile are shown scaled down (the label says so).
class ContactSheet {
public:
    void addGroup(const std::string& title, const std::vector<NamedImage>& frames);
    // Large images (nine-slices at screen sizes), laid out in rows at half size.
    void addWideGroup(const std::string& title, const std::vector<NamedImage>& images);
    bool save(const std::string& path, std::string& error) const;

private:
    struct Group {
        std::string title;
        std::vector<const NamedImage*> frames;
        bool wide = false;
    };
    std::vector<Group> groups_;
};

} // namespace respack
