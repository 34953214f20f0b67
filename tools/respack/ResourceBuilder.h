#pragma once

#include "tools/respack/AtlasWriter.h"
#include "tools/respack/Manifest.h"

#include <string>
#include <vector>

namespace respack {

// Runs one manifest: renders every entry, writes the sheet (when it has frames) and the loose images
// below the resource root, and keeps the rendered frames for a contact sheet.
class ResourceBuilder {
public:
    bool render(const Manifest& manifest, std::string& error);
    bool write(const Manifest& manifest, const std::string& resRoot, std::string& error) const;

    const std::vector<NamedImage>& frames() const { return frames_; }
    const std::vector<NamedImage>& images() const { return images_; }
    // Nine-slice frames drawn at the sizes their manifest lines name (insets=x,y,w,h preview=WxH/WxH),
    // for the contact sheet.
    const std::vector<NamedImage>& previews() const { return previews_; }

private:
    std::vector<NamedImage> frames_;
    std::vector<NamedImage> images_;
    std::vector<NamedImage> previews_;
};

} // namespace respack
