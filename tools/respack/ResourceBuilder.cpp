#include "tools/respack/ResourceBuilder.h"

#include "tools/respack/FrameRenderer.h"

#include <filesystem>

namespace respack {

bool ResourceBuilder::render(const Manifest& manifest, std::string& error) {
    frames_.clear();
    images_.clear();
    for (const auto& entry : manifest.entries) {
        NamedImage named{entry.name, {}};
        std::string path = manifest.folder + "/" + entry.source;
        if (!FrameRenderer::renderFile(path, entry.params, named.image, error)) {
            error = entry.name + " (line " + std::to_string(entry.line) + "): " + error;
            return false;
        }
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
        if (!AtlasWriter::write(frames_, base.string(), manifest.maxWidth, error)) {
            error = manifest.sheet + ": " + error;
            return false;
        }
    }
    for (const auto& image : images_) {
        fs::path path = fs::path(resRoot) / image.name;
        fs::create_directories(path.parent_path(), ec);
        if (!image.image.savePng(path.string(), error))
            return false;
    }
    return true;
}

} // namespace respack
