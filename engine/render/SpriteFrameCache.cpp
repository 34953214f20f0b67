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
    std::string name = textureName;
    if (name.empty()) {
        std::string file = root["metadata"]["textureFileName"].asString();
        if (file.empty()) {
            // Without metadata the texture is the plist's name with ".png".
            size_t dot = plist.find_last_of('.');
            name = plist.substr(0, dot) + ".png";
        } else {
            name = directoryOf(plist) + file;
        }
    }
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

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
    if (frame)
        frames_[name] = frame;
}

SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) {
    auto it = frames_.find(name);
    if (it != frames_.end())
        return it->second.get();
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
}

void SpriteFrameCache::removeSpriteFrames() {
    frames_.clear();
    framesOfFile_.clear();
    loadedFiles_.clear();
}

} // namespace eng
