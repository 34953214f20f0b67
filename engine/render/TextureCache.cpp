/*
 * Maps resource names to shared textures, loading each when it is first asked for. The synchronous
 * path decodes and uploads within one call. The asynchronous path queues the name on the loader
 * thread, which posts its result to the main-thread queue, where finishAsync creates the texture
 * and answers everyone waiting. Only reading and decoding leave the main thread, so the texture
 * and waiting maps need no lock. When the backend keeps no pixels, both paths read just the
 * image's size.
 */
#include "engine/render/TextureCache.h"

#include "engine/base/Log.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/WorkerThread.h"
#include "engine/render/Image.h"
#include "engine/render/RenderBackend.h"

#include <algorithm>
#include <memory>

namespace eng {
namespace {

bool backendKeepsPixels() {
    RenderBackend* backend = RenderBackend::current();
    return backend && backend->keepsPixels();
}

} // namespace

// What a load produced: decoded pixels, or only the size when the backend keeps no pixels.
struct TextureCache::Decoded {
    Image image;
    int width = 0;
    int height = 0;
    bool hasAlpha = true;
    bool sizeOnly = false;
};

bool TextureCache::decodeFile(const std::string& name, bool sizeOnly, Decoded& out) {
    std::optional<std::vector<uint8_t>> read = FileUtils::getInstance().readBytes(name);
    if (!read || read->empty())
        return false;
    const std::vector<uint8_t>& bytes = *read;
    out.sizeOnly = sizeOnly;
    if (sizeOnly) {
        if (!Image::readSize(bytes.data(), bytes.size(), out.width, out.height))
            return false;
        // In a PNG the signature (8 bytes), chunk length (4), chunk name (4), width (4), height
        // (4) and bit depth (1) put the colour type at offset 25. Types 0 (grey) and 2 (RGB) have
        // no alpha channel; other types, or a file too short to tell, count as having one. A file
        // with another first byte counts as having no alpha.
        bool png = bytes[0] == 0x89;
        out.hasAlpha = !png || bytes.size() < 26 || (bytes[25] != 0 && bytes[25] != 2);
        out.hasAlpha = png ? out.hasAlpha : false;
        return true;
    }
    if (!out.image.decode(bytes.data(), bytes.size()))
        return false;
    // Doing this here keeps the work on the loader thread for asynchronous loads; Texture::create
    // would otherwise premultiply a copy on the main thread.
    out.image.premultiplyAlpha();
    out.width = out.image.width();
    out.height = out.image.height();
    out.hasAlpha = out.image.hasAlpha();
    return true;
}

// The loader thread: decodes queued files in order and posts each result to the main thread.
struct TextureCache::Loader {
    WorkerThread thread{"texture-loader", WorkerThread::StopMode::kDropQueued};

    void enqueue(std::string name, bool sizeOnly, PixelFormat format) {
        thread.post([name = std::move(name), sizeOnly, format] {
            // Shared ownership keeps the decoded pixels alive after this job ends, until the
            // main-thread closure has used them.
            auto decoded = std::make_shared<Decoded>();
            bool ok = decodeFile(name, sizeOnly, *decoded);
            MainThreadQueue::shared().post([name, decoded, ok, format] {
                TextureCache::getInstance().finishAsync(name, *decoded, ok, format);
            });
        });
    }
};

TextureCache::TextureCache() = default;

TextureCache& TextureCache::getInstance() {
    static auto* cache = new TextureCache();
    return *cache;
}

Texture* TextureCache::insert(const std::string& key, const Decoded& decoded, PixelFormat format) {
    // The size-only branch ignores `format`: such textures keep the RGBA8888 default, and
    // memoryBytes counts them at that size.
    Texture* texture = decoded.sizeOnly
                           ? Texture::createSized(decoded.width, decoded.height, decoded.hasAlpha)
                           : Texture::create(decoded.image, format);
    if (!texture)
        return nullptr;
    texture->setKey(key);
    textures_[key] = texture;
    return texture;
}

Texture* TextureCache::addImage(const std::string& name, PixelFormat format) {
    if (Texture* cached = getTextureForKey(name))
        return cached;
    Decoded decoded;
    if (name.empty() || !decodeFile(name, !backendKeepsPixels(), decoded)) {
        logWarning("texture not loaded: %s", name.c_str());
        return nullptr;
    }
    return insert(name, decoded, format);
}

Texture* TextureCache::addImage(const Image& image, const std::string& key, PixelFormat format) {
    Texture* texture = Texture::create(image, format);
    if (!texture)
        return nullptr;
    texture->setKey(key);
    textures_[key] = texture;
    return texture;
}

void TextureCache::addImageAsync(const std::string& name, Callback callback, PixelFormat format) {
    if (Texture* cached = getTextureForKey(name)) {
        if (callback)
            callback(cached);
        return;
    }
    // The first request creates the list and starts the decode; later ones only join it, so the
    // first request's format decides for all. An empty callback is stored too, because the list's
    // length is what shows that a load is under way.
    auto& callbacks = waiting_[name];
    callbacks.push_back(std::move(callback));
    if (callbacks.size() > 1)
        return; // already loading
    if (!loader_)
        loader_ = std::make_unique<Loader>();
    // The backend is asked here, on the main thread; only the answer travels to the loader.
    loader_->enqueue(name, !backendKeepsPixels(), format);
}

void TextureCache::finishAsync(const std::string& key, const Decoded& decoded, bool ok, PixelFormat format) {
    std::vector<Callback> callbacks;
    auto waiting = waiting_.find(key);
    if (waiting != waiting_.end()) {
        // The list leaves the map before any callback runs, so a callback can ask for the same
        // name again and, after a failure, start a fresh load.
        callbacks = std::move(waiting->second);
        waiting_.erase(waiting);
    }
    // A synchronous load of the same name may have won the race; keep that texture.
    Texture* texture = getTextureForKey(key);
    if (!texture && ok)
        texture = insert(key, decoded, format);
    if (!texture)
        logWarning("texture not loaded: %s", key.c_str());
    RefPtr<Texture> keep = texture; // a callback may remove it from the cache
    for (Callback& callback : callbacks)
        if (callback)
            callback(texture);
}

Texture* TextureCache::getTextureForKey(const std::string& name) const {
    auto it = textures_.find(name);
    return it == textures_.end() ? nullptr : it->second.get();
}

void TextureCache::removeTexture(Texture* texture) {
    if (!texture)
        return;
    for (auto it = textures_.begin(); it != textures_.end(); ++it) {
        if (it->second.get() == texture) {
            textures_.erase(it);
            return;
        }
    }
}

void TextureCache::removeTextureForKey(const std::string& name) {
    textures_.erase(name);
}

void TextureCache::removeUnusedTextures() {
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (it->second->referenceCount() == 1)
            it = textures_.erase(it);
        else
            ++it;
    }
}

void TextureCache::removeAllTextures() {
    textures_.clear();
}

size_t TextureCache::memoryBytes() const {
    size_t total = 0;
    for (const auto& [key, texture] : textures_)
        total += texture->memoryBytes();
    return total;
}

std::vector<TextureCache::Entry> TextureCache::entries() const {
    std::vector<Entry> result;
    result.reserve(textures_.size());
    for (const auto& [key, texture] : textures_)
        result.push_back({key, texture->pixelsWide(), texture->pixelsHigh(), texture->memoryBytes()});
    // The map's iteration order is unspecified, so the key settles ties and keeps the listing
    // repeatable.
    std::sort(result.begin(), result.end(), [](const Entry& a, const Entry& b) {
        return a.bytes != b.bytes ? a.bytes > b.bytes : a.key < b.key;
    });
    return result;
}

// Returning does not mean the callbacks have run: they wait until the main-thread queue is
// drained.
void TextureCache::waitUntilIdle() {
    if (loader_)
        loader_->thread.waitUntilIdle();
}

} // namespace eng
