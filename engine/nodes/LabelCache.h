#pragma once

#include "engine/base/RefPtr.h"
#include "engine/render/TextRasterizer.h"
#include "engine/render/Texture.h"

#include <string>
#include <unordered_map>

namespace eng {

// Rasterised label texts by everything that decides their pixels (text, font, size, box, alignment,
// colour, underline, shrinking), so equal labels share one texture and a label is rasterised once, not per
// frame. Entries nobody shows any more are dropped when the cache grows. Main thread only.
class LabelCache {
public:
    struct Entry {
        RefPtr<Texture> texture;
        float fontSize = 0.f;
        int lineCount = 0;
        Rect inkBox;
        // The pixels with ink, from the texture's top left (see RasterizedText).
        int inkLeft = 0, inkTop = 0, inkWidth = 0, inkHeight = 0;
    };

    static LabelCache& getInstance();

    // The rasterised text, made now when not cached; null texture when the font cannot be loaded.
    const Entry* get(const TextDefinition& definition);
    void clear() { entries_.clear(); }
    size_t size() const { return entries_.size(); }

private:
    LabelCache() = default;
    ~LabelCache() = delete;
    void pruneUnused();

    std::unordered_map<std::string, Entry> entries_;
};

} // namespace eng
