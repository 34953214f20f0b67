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
    // Names the sheet's frames without loading its texture: the first `getSpriteFrameByName` of one of them
    // loads the whole sheet then, synchronously, as `addSpriteFramesWithFile` would (`hasSpriteFrame`
    // answers yes without loading). So a sheet only some screens draw from costs no texture memory until
    // one of them makes a sprite of it. False when the plist cannot be read. A sheet already loaded, or
    // already named, is left as it is.
    bool addSpriteFramesOnDemand(const std::string& plist);
    // Whether the sheet's frames are named but its texture not loaded yet.
    bool isSpriteFramesOnDemand(const std::string& plist) const { return onDemandFiles_.count(plist) != 0; }
    // Loads every sheet named on demand whose frames were not looked up yet.
    void loadSpriteFramesOnDemand();

    // Frames of a parsed description on an already-loaded texture.
    bool addSpriteFramesWithDictionary(const class PlistValue& root, Texture* texture,
                                       const std::string& plist);
    void addSpriteFrame(SpriteFrame* frame, const std::string& name);
    bool isSpriteFramesWithFileLoaded(const std::string& plist) const {
        return loadedFiles_.count(plist) != 0;
    }

    // Null when missing; the first miss of each name logs one warning.
    SpriteFrame* getSpriteFrameByName(const std::string& name);
    bool hasSpriteFrame(const std::string& name) const {
        return frames_.count(name) != 0 || onDemandFrames_.count(name) != 0;
    }

    void removeSpriteFrameByName(const std::string& name);
    void removeSpriteFramesFromFile(const std::string& plist);
    void removeSpriteFrames();
    size_t frameCount() const { return frames_.size(); }

private:
    SpriteFrameCache() = default;
    ~SpriteFrameCache() = delete;

    // Loads the on-demand sheet naming `name`; false when none does or it does not load.
    bool loadOnDemandSheetOf(const std::string& name);
    void forgetOnDemand(const std::string& plist);

    std::unordered_map<std::string, RefPtr<SpriteFrame>> frames_;
    // Frames of sheets named on demand, by name, with their sheet; and each such sheet's texture name.
    std::unordered_map<std::string, std::string> onDemandFrames_;
    std::unordered_map<std::string, std::string> onDemandFiles_;
    std::unordered_map<std::string, std::set<std::string>> framesOfFile_;
    std::unordered_set<std::string> loadedFiles_;
    std::unordered_set<std::string> warned_;
};

} // namespace eng
