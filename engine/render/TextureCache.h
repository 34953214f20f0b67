#pragma once

#include "engine/base/RefPtr.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/Texture.h"

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace eng {

// Textures by resource name. Loading decodes the file (PNG or JPEG) and uploads it once; later requests get
// the same texture. Asynchronous loads decode on the loader thread and complete on the main thread (the
// director drains the main-thread queue), so callbacks may touch nodes. Main thread only, except the
// loader itself.
//
// A texture's holder count (`Texture::referenceCount()`) includes the cache's own reference; callers that
// free memory early (remote images) remove a texture when few holders remain.
class TextureCache {
public:
    using Callback = std::function<void(Texture*)>;

    static TextureCache& getInstance();

    // Loads synchronously; null (with one warning) when the file cannot be read or decoded.
    Texture* addImage(const std::string& name, PixelFormat format = PixelFormat::kRGBA8888);
    // Adds an image made elsewhere under `key` (replacing an earlier texture of that key).
    Texture* addImage(const Image& image, const std::string& key,
                      PixelFormat format = PixelFormat::kRGBA8888);
    // Loads on the loader thread; `callback` runs on the main thread with the texture, or null on failure.
    // Requests for a name already loading share one decode. A cached texture answers at once.
    void addImageAsync(const std::string& name, Callback callback,
                       PixelFormat format = PixelFormat::kRGBA8888);

    Texture* getTextureForKey(const std::string& name) const;
    void removeTexture(Texture* texture);
    void removeTextureForKey(const std::string& name);
    // Drops textures nobody but the cache holds.
    void removeUnusedTextures();
    void removeAllTextures();
    size_t textureCount() const { return textures_.size(); }
    // Bytes of texture memory the cached textures use.
    size_t memoryBytes() const;
    struct Entry {
        std::string key;
        int width = 0;
        int height = 0;
        size_t bytes = 0;
    };
    // The cached textures, largest first (equal sizes by key).
    std::vector<Entry> entries() const;

    // Blocks until the loader has decoded everything queued and posted its completions.
    void waitUntilIdle();

private:
    TextureCache();
    ~TextureCache() = delete;

    struct Decoded;
    struct Loader;
    static bool decodeFile(const std::string& name, bool sizeOnly, Decoded& out);
    Texture* insert(const std::string& key, const Decoded& decoded, PixelFormat format);
    void finishAsync(const std::string& key, const Decoded& decoded, bool ok, PixelFormat format);

    std::unordered_map<std::string, RefPtr<Texture>> textures_;
    std::unordered_map<std::string, std::vector<Callback>> waiting_;
    std::unique_ptr<Loader> loader_;
};

} // namespace eng
