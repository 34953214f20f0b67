#include "engine/render/TextureCache.h"

#include "engine/base/BackgroundWork.h"
#include "engine/base/Log.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Image.h"
#include "engine/render/RenderBackend.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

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
        bool png = bytes[0] == 0x89;
        out.hasAlpha = !png || bytes.size() < 26 || (bytes[25] != 0 && bytes[25] != 2);
        out.hasAlpha = png ? out.hasAlpha : false;
        return true;
    }
    if (!out.image.decode(bytes.data(), bytes.size()))
        return false;
    out.image.premultiplyAlpha();
    out.width = out.image.width();
    out.height = out.image.height();
    out.hasAlpha = out.image.hasAlpha();
    return true;
}

// The loader thread: decodes queued files in order and posts each result to the main thread.
struct TextureCache::Loader {
    struct Job {
        std::string name;
        bool sizeOnly = false;
        PixelFormat format = PixelFormat::kRGBA8888;
    };

    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable idle;
    std::deque<Job> jobs;
    int unfinished = 0; // queued plus the one being decoded
    std::thread thread;
    int workId = 0;

    Loader() {
        thread = std::thread([this] { run(); });
        thread.detach(); // the cache lives for the whole run
        workId = BackgroundWork::registerWorker([this] { waitUntilIdle(); });
    }

    void enqueue(Job job) {
        std::lock_guard lock(mutex);
        jobs.push_back(std::move(job));
        ++unfinished;
        wake.notify_one();
    }

    void waitUntilIdle() {
        std::unique_lock lock(mutex);
        idle.wait(lock, [this] { return unfinished == 0; });
    }

    void run() {
        for (;;) {
            Job job;
            {
                std::unique_lock lock(mutex);
                wake.wait(lock, [this] { return !jobs.empty(); });
                job = std::move(jobs.front());
                jobs.pop_front();
            }
            auto decoded = std::make_shared<Decoded>();
            bool ok = decodeFile(job.name, job.sizeOnly, *decoded);
            MainThreadQueue::shared().post([name = job.name, decoded, ok, format = job.format] {
                TextureCache::getInstance().finishAsync(name, *decoded, ok, format);
            });
            std::lock_guard lock(mutex);
            if (--unfinished == 0)
                idle.notify_all();
        }
    }
};

TextureCache::TextureCache() = default;

TextureCache& TextureCache::getInstance() {
    static auto* cache = new TextureCache();
    return *cache;
}

Texture* TextureCache::insert(const std::string& key, const Decoded& decoded, PixelFormat format) {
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
    auto& callbacks = waiting_[name];
    callbacks.push_back(std::move(callback));
    if (callbacks.size() > 1)
        return; // already loading
    if (!loader_)
        loader_ = std::make_unique<Loader>();
    loader_->enqueue({name, !backendKeepsPixels(), format});
}

void TextureCache::finishAsync(const std::string& key, const Decoded& decoded, bool ok, PixelFormat format) {
    std::vector<Callback> callbacks;
    auto waiting = waiting_.find(key);
    if (waiting != waiting_.end()) {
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

void TextureCache::waitUntilIdle() {
    if (loader_)
        loader_->waitUntilIdle();
}

} // namespace eng
