#pragma once

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/render/RenderTypes.h"

#include <string>

namespace eng {

class Image;
class RenderBackend;

// An image on the GPU (or, on the null backend, just its size). Pixels are premultiplied. One texture
// point is one pixel. Render-target textures store their rows bottom-up (`isFlippedY`).
class Texture : public Ref {
public:
    // Uploads `image` (premultiplying it first when needed) in `format`; RGB565 is used only for images
    // without alpha, so a hint never loses transparency. Null when the image is empty.
    static Texture* create(const Image& image, PixelFormat format = PixelFormat::kRGBA8888,
                           TextureFilter filter = TextureFilter::kLinear);
    // A texture known only by its size, for backends that keep no pixels (headless runs).
    static Texture* createSized(int width, int height, bool hasAlpha);
    // An empty texture to draw into (render textures).
    static Texture* createRenderTarget(int width, int height);

    int pixelsWide() const { return width_; }
    int pixelsHigh() const { return height_; }
    Size contentSize() const { return {float(width_), float(height_)}; }
    PixelFormat pixelFormat() const { return format_; }
    size_t memoryBytes() const { return size_t(width_) * size_t(height_) * size_t(bytesPerPixel(format_)); }
    bool isFlippedY() const { return flippedY_; }
    bool hasAlpha() const { return hasAlpha_; }
    // Every pixel of the picture it was made from has alpha 255 (checked when made from an image; a
    // texture made otherwise is not known to be opaque).
    bool isOpaque() const { return opaque_; }

    TextureFilter filter() const { return filter_; }
    void setFilter(TextureFilter filter);
    // Pixel art is drawn with nearest-neighbour filtering so cells stay crisp when scaled.
    void setAliasTexParameters() { setFilter(TextureFilter::kNearest); }
    void setAntiAliasTexParameters() { setFilter(TextureFilter::kLinear); }

    unsigned backendHandle() const { return handle_; }
    // The cache key (the resource name) when the texture came from the texture cache.
    const std::string& key() const { return key_; }
    void setKey(const std::string& key) { key_ = key; }

private:
    static Texture* createBlank(int width, int height, bool hasAlpha, bool flippedY);
    Texture() = default;
    ~Texture() override;

    int width_ = 0;
    int height_ = 0;
    PixelFormat format_ = PixelFormat::kRGBA8888;
    TextureFilter filter_ = TextureFilter::kLinear;
    bool flippedY_ = false;
    bool hasAlpha_ = true;
    bool opaque_ = false;
    unsigned handle_ = 0;
    RenderBackend* backend_ = nullptr;
    std::string key_;
};

} // namespace eng
