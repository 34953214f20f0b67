/*
 * Looks up a label's raster by its definition's key, rasterises it into a texture on a miss, and
 * sweeps out entries whose texture has no other holder once the map has reached its threshold.
 */
#include "engine/nodes/LabelCache.h"

namespace eng {
namespace {

constexpr size_t kPruneAbove = 256;

} // namespace

LabelCache& LabelCache::getInstance() {
    static auto* cache = new LabelCache();
    return *cache;
}

const LabelCache::Entry* LabelCache::get(const TextDefinition& definition) {
    std::string key = definition.cacheKey();
    auto it = entries_.find(key);
    if (it != entries_.end())
        return &it->second;
    RasterizedText raster;
    if (!TextRasterizer::getInstance().rasterize(definition, raster))
        return nullptr;
    // Done before the insert: the new entry's texture still has the cache as its only holder and
    // would be swept at once.
    if (entries_.size() >= kPruneAbove)
        pruneUnused();
    Entry entry;
    entry.texture = Texture::create(raster.image);
    entry.fontSize = raster.fontSize;
    entry.lineCount = raster.lineCount;
    entry.inkBox = raster.inkBox;
    entry.inkLeft = raster.inkLeft;
    entry.inkTop = raster.inkTop;
    entry.inkWidth = raster.inkWidth;
    entry.inkHeight = raster.inkHeight;
    return &(entries_[key] = std::move(entry));
}

void LabelCache::pruneUnused() {
    for (auto it = entries_.begin(); it != entries_.end();) {
        // A count of 1 is the cache's own reference.
        if (it->second.texture && it->second.texture->referenceCount() == 1)
            it = entries_.erase(it);
        else
            ++it;
    }
}

} // namespace eng
