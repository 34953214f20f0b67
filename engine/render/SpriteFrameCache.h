#pragma once

#include "engine/base/RefPtr.h"
#include "engine/render/SpriteFrame.h"

#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace eng {

// Sprite frames by name, read from sprite-sheet descriptions (".plist" files in the common texture-packer
// form: "frames" with frame rectangle, offset, rotated flag and source size; "metadata" naming the
// texture). Main thread only.
class SpriteFrameCache {
public:
    static SpriteFrameCache& getInstance();

    // Loads the sheet; its texture is the metadata's textureFileName next to the plist (or `textureName`
    // when given). False when the plist or the texture cannot be read. Loading a sheet twice is a no-op.
    bool addSpriteFramesWithFile(const std::string& plist, const std::string& textureName = "");
    // Frames of a parsed description on an already-loaded texture.
    bool addSpriteFramesWithDictionary(const class PlistValue& root, Texture* texture,
                                       const std::string& plist);
    void addSpriteFrame(SpriteFrame* frame, const std::string& name);
    bool isSpriteFramesWithFileLoaded(const std::string& plist) const {
        return loadedFiles_.count(plist) != 0;
    }

    // Null when missing; the first miss of each name logs one warning.
    SpriteFrame* getSpriteFrameByName(const std::string& name);
    bool hasSpriteFrame(const std::string& name) const { return frames_.count(name) != 0; }

    void removeSpriteFrameByName(const std::string& name);
    void removeSpriteFramesFromFile(const std::string& plist);
    void removeSpriteFrames();
    size_t frameCount() const { return frames_.size(); }

private:
    SpriteFrameCache() = default;
    ~SpriteFrameCache() = delete;

    std::unordered_map<std::string, RefPtr<SpriteFrame>> frames_;
    std::unordered_map<std::string, std::set<std::string>> framesOfFile_;
    std::unordered_set<std::string> loadedFiles_;
    std::unordered_set<std::string> warned_;
};

} // namespace eng
