/*
 * Turns a parsed manifest into pictures in memory, then into files. render walks the entries in
 * manifest order and sorts the results into frames, loose images and nine-slice previews; write
 * hands the frames to the atlas writer and saves the loose images one by one. The three lists are
 * the only link between the two steps, so render has to succeed before write is called, with the
 * same manifest. Both stop at the first failure and report it through the error string.
 */
#include "tools/respack/ResourceBuilder.h"

#include "tools/respack/FrameRenderer.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace respack {

namespace {

// An entry without both insets and preview simply has no previews, which counts as success.
// Otherwise each size in the list adds one picture, sliced from the full image: "100x40/200x40"
// gives two.
bool addPreviews(const ManifestEntry& entry, const Image& image, std::vector<NamedImage>& out,
                 std::string& error) {
    auto insets = entry.params.find("insets");
    auto sizes = entry.params.find("preview");
    if (insets == entry.params.end() || sizes == entry.params.end())
        return true;
    int cx, cy, cw, ch;
    // The centre has to be at least one pixel each way and end within the image: on a
    // 64-pixel-wide image, x=20 with w=24 ends at 44 and passes, while w=50 ends at 70 and is
    // refused.
    if (std::sscanf(insets->second.c_str(), "%d,%d,%d,%d", &cx, &cy, &cw, &ch) != 4 || cw < 1 || ch < 1 ||
        cx + cw > image.width() || cy + ch > image.height()) {
        error = "insets must be x,y,w,h inside the image";
        return false;
    }
    std::istringstream list(sizes->second);
    std::string size;
    while (std::getline(list, size, '/')) {
        int w, h;
        if (std::sscanf(size.c_str(), "%dx%d", &w, &h) != 2 || w < 1 || h < 1) {
            error = "preview sizes must read WxH/WxH";
            return false;
        }
        out.push_back({entry.name + " at " + size, image.sliced(cx, cy, cw, ch, w, h)});
    }
    return true;
}

} // namespace

// Clears the lists first, so a builder can be run again without keeping earlier pictures. After a
// failure they hold whatever was finished before the failing entry.
bool ResourceBuilder::render(const Manifest& manifest, std::string& error) {
    frames_.clear();
    images_.clear();
    previews_.clear();
    for (const auto& entry : manifest.entries) {
        if (entry.kind == ManifestEntry::kGap) {
            // For a gap, x and y carry its width and height, not a position. It joins the frames
            // as an unnamed blank image, so the packer still reserves its room.
            NamedImage gap{"", Image(entry.x, entry.y)};
            gap.gap = true;
            frames_.push_back(std::move(gap));
            continue;
        }
        NamedImage named{entry.name, {}};
        std::string path = manifest.folder + "/" + entry.source;
        if (!FrameRenderer::renderFile(path, entry.params, named.image, error)) {
            error = entry.name + " (line " + std::to_string(entry.line) + "): " + error;
            return false;
        }
        if (!addPreviews(entry, named.image, previews_, error)) {
            error = entry.name + " (line " + std::to_string(entry.line) + "): " + error;
            return false;
        }
        // The flag is touched only when the parameter is given; otherwise NamedImage keeps its own
        // default.
        if (auto trim = entry.params.find("trim"); trim != entry.params.end())
            named.trim = trim->second == "1";
        named.placed = entry.placed;
        named.x = entry.x;
        named.y = entry.y;
        if (auto rect = entry.params.find("opaque-rect"); rect != entry.params.end())
            named.opaqueRect = rect->second == "1";
        (entry.kind == ManifestEntry::kFrame ? frames_ : images_).push_back(std::move(named));
    }
    return true;
}

bool ResourceBuilder::write(const Manifest& manifest, const std::string& resRoot, std::string& error) const {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (!manifest.sheet.empty()) {
        fs::path base = fs::path(resRoot) / manifest.sheet;
        fs::create_directories(base.parent_path(), ec);
        if (!AtlasWriter::write(frames_, base.string(), manifest.maxWidth, error, manifest.exactHeight)) {
            error = manifest.sheet + ": " + error;
            return false;
        }
    }
    for (const auto& image : images_) {
        fs::path path = fs::path(resRoot) / image.name;
        fs::create_directories(path.parent_path(), ec);
        if (!image.image.savePng(path.string(), error))
            return false;
        if (image.opaqueRect) {
            const auto r = AtlasWriter::largestOpaqueRect(image.image);
            const fs::path rectPath = path.string() + ".rect";
            // A rectangle counts only when both sides reach 4 pixels. One of 3 by 50 is written as
            // "0 0 0 0", so the .rect file always has four numbers.
            const bool large = r[2] >= 4 && r[3] >= 4;
            std::ofstream out(rectPath, std::ios::binary | std::ios::trunc);
            out << (large ? r[0] : 0) << ' ' << (large ? r[1] : 0) << ' ' << (large ? r[2] : 0) << ' '
                << (large ? r[3] : 0) << '\n';
            if (!out) {
                error = "cannot write " + rectPath.string();
                return false;
            }
        }
    }
    return true;
}

} // namespace respack
