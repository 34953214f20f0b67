#include "engine/render/SpriteFrameCache.h"

#include "engine/base/Log.h"
#include "engine/render/TextureCache.h"
#include "engine/util/Plist.h"

namespace eng {
namespace {

std::string directoryOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

// The first of the given keys that is present.
const PlistValue& member(const PlistValue& dict, std::initializer_list<const char*> keys) {
    for (const char* key : keys)
        if (dict.has(key))
            return dict[key];
    return dict[""];
}

// The sheet's texture: `textureName` when given, else the metadata's textureFileName next to the plist, else
// the plist's name with ".png".
std::string textureOf(const PlistValue& root, const std::string& plist, const std::string& textureName) {
    if (!textureName.empty())
        return textureName;
    std::string file = root["metadata"]["textureFileName"].asString();
    if (!file.empty())
        return directoryOf(plist) + file;
    size_t dot = plist.find_last_of('.');
    return plist.substr(0, dot) + ".png";
}

} // namespace

SpriteFrameCache& SpriteFrameCache::getInstance() {
    static auto* cache = new SpriteFrameCache();
    return *cache;
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, const std::string& textureName) {
    if (isSpriteFramesWithFileLoaded(plist))
        return true;
    PlistValue root = PlistValue::load(plist);
    if (!root.isDict() || !root["frames"].isDict()) {
        logWarning("sprite sheet not loaded: %s", plist.c_str());
        return false;
    }
    std::string name = textureOf(root, plist, textureName);
    forgetOnDemand(plist);
    Texture* texture = TextureCache::getInstance().addImage(name);
    if (!texture) {
        logWarning("sprite sheet texture not loaded: %s", name.c_str());
        return false;
    }
    return addSpriteFramesWithDictionary(root, texture, plist);
}

bool SpriteFrameCache::addSpriteFramesWithDictionary(const PlistValue& root, Texture* texture,
                                                     const std::string& plist) {
    if (!texture || !root["frames"].isDict())
        return false;
    auto& names = framesOfFile_[plist];
    for (const auto& [name, entry] : root["frames"].asDict()) {
        float x = 0, y = 0, w = 0, h = 0, ox = 0, oy = 0, sw = 0, sh = 0;
        if (!parsePlistRect(member(entry, {"frame", "textureRect"}).asString(), x, y, w, h)) {
            // The oldest form spells the rectangle out.
            x = float(entry["x"].asReal()), y = float(entry["y"].asReal());
            w = float(entry["width"].asReal()), h = float(entry["height"].asReal());
            ox = float(entry["offsetX"].asReal()), oy = float(entry["offsetY"].asReal());
            sw = float(entry["originalWidth"].asReal()), sh = float(entry["originalHeight"].asReal());
        } else {
            parsePlistPair(member(entry, {"offset", "spriteOffset"}).asString(), ox, oy);
            parsePlistPair(member(entry, {"sourceSize", "spriteSourceSize"}).asString(), sw, sh);
        }
        if (w <= 0 || h <= 0) {
            logWarning("sprite frame '%s' in %s has no size", name.c_str(), plist.c_str());
            continue;
        }
        bool rotated = member(entry, {"rotated", "textureRotated"}).asBool();
        SpriteFrame* frame = SpriteFrame::create(texture, Rect(x, y, w, h), rotated, {ox, oy},
                                                 Size(std::abs(sw), std::abs(sh)));
        frame->setOpaque(entry["opaque"].asBool());
        float rx = 0, ry = 0, rw = 0, rh = 0;
        if (!frame->isOpaque() && entry.has("opaqueRect") &&
            parsePlistRect(entry["opaqueRect"].asString(), rx, ry, rw, rh))
            frame->setOpaqueRect(Rect(rx, ry, rw, rh));
        frames_[name] = frame;
        names.insert(name);
    }
    loadedFiles_.insert(plist);
    return true;
}

bool SpriteFrameCache::addSpriteFramesOnDemand(const std::string& plist) {
    if (isSpriteFramesWithFileLoaded(plist) || isSpriteFramesOnDemand(plist))
        return true;
    PlistValue root = PlistValue::load(plist);
    if (!root.isDict() || !root["frames"].isDict()) {
        logWarning("sprite sheet not loaded: %s", plist.c_str());
        return false;
    }
    onDemandFiles_[plist] = textureOf(root, plist, "");
    for (const auto& [name, entry] : root["frames"].asDict())
        onDemandFrames_.emplace(name, plist);
    return true;
}

void SpriteFrameCache::loadSpriteFramesOnDemand() {
    while (!onDemandFiles_.empty()) {
        auto first = onDemandFiles_.begin();
        std::string plist = first->first, texture = first->second;
        if (!addSpriteFramesWithFile(plist, texture))
            forgetOnDemand(plist);
    }
}

bool SpriteFrameCache::loadOnDemandSheetOf(const std::string& name) {
    auto it = onDemandFrames_.find(name);
    if (it == onDemandFrames_.end())
        return false;
    std::string plist = it->second;
    std::string texture = onDemandFiles_[plist];
    logDebug("sprite sheet %s loaded for its frame %s", plist.c_str(), name.c_str());
    if (addSpriteFramesWithFile(plist, texture))
        return true;
    forgetOnDemand(plist); // it warned; a second look-up does not read it again
    return false;
}

void SpriteFrameCache::forgetOnDemand(const std::string& plist) {
    if (onDemandFiles_.erase(plist) == 0)
        return;
    for (auto it = onDemandFrames_.begin(); it != onDemandFrames_.end();)
        it = it->second == plist ? onDemandFrames_.erase(it) : std::next(it);
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
    if (frame)
        frames_[name] = frame;
}

SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) {
    auto it = frames_.find(name);
    if (it != frames_.end())
        return it->second.get();
    if (loadOnDemandSheetOf(name)) {
        it = frames_.find(name);
        if (it != frames_.end())
            return it->second.get();
    }
    if (warned_.insert(name).second)
        logWarning("sprite frame not found: %s", name.c_str());
    return nullptr;
}

void SpriteFrameCache::removeSpriteFrameByName(const std::string& name) {
    frames_.erase(name);
}

void SpriteFrameCache::removeSpriteFramesFromFile(const std::string& plist) {
    auto it = framesOfFile_.find(plist);
    if (it != framesOfFile_.end()) {
        for (const std::string& name : it->second)
            frames_.erase(name);
        framesOfFile_.erase(it);
    }
    loadedFiles_.erase(plist);
    forgetOnDemand(plist);
}

void SpriteFrameCache::removeSpriteFrames() {
    frames_.clear();
    framesOfFile_.clear();
    loadedFiles_.clear();
    onDemandFrames_.clear();
    onDemandFiles_.clear();
}

} // namespace eng
