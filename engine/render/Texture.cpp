/*
 * Makes textures from images or as blank surfaces, and refilters or frees them through the render
 * backend that was current at their creation. Each texture records its size, alpha and format
 * itself, so without a backend it still serves as a description with handle 0. Backend calls after
 * creation first check that the same backend is still current.
 */
#include "engine/render/Texture.h"

#include "engine/render/Image.h"
#include "engine/render/RenderBackend.h"

namespace eng {

Texture* Texture::create(const Image& image, PixelFormat format, TextureFilter filter) {
    if (image.empty())
        return nullptr;
    auto* texture = new Texture();
    texture->width_ = image.width();
    texture->height_ = image.height();
    texture->hasAlpha_ = image.hasAlpha();
    texture->opaque_ = !image.hasAlpha();
    if (image.hasAlpha()) {
        const std::vector<uint8_t>& pixels = image.pixels();
        bool opaque = !pixels.empty();
        // Alpha is the fourth byte of each pixel, so a two-pixel image is checked at indices 3 and
        // 7; the scan ends at the first value below 255.
        for (size_t i = 3; i < pixels.size() && opaque; i += 4)
            opaque = pixels[i] == 255;
        texture->opaque_ = opaque;
    }
    // An image with an alpha channel gets RGBA8888 even when the scan found every pixel opaque.
    if (format == PixelFormat::kRGB565 && image.hasAlpha())
        format = PixelFormat::kRGBA8888;
    texture->format_ = format;
    texture->filter_ = filter;
    texture->backend_ = RenderBackend::current();
    if (texture->backend_) {
        if (image.isPremultiplied()) {
            texture->handle_ = texture->backend_->createTexture(image.width(), image.height(), format,
                                                                image.pixels().data(), filter);
        } else {
            // The caller's image is const, so the premultiplying is done on a copy.
            Image copy = image;
            copy.premultiplyAlpha();
            texture->handle_ = texture->backend_->createTexture(copy.width(), copy.height(), format,
                                                                copy.pixels().data(), filter);
        }
    }
    texture->autorelease();
    return texture;
}

Texture* Texture::createBlank(int width, int height, bool hasAlpha, bool flippedY) {
    if (width <= 0 || height <= 0)
        return nullptr;
    auto* texture = new Texture();
    texture->width_ = width;
    texture->height_ = height;
    texture->hasAlpha_ = hasAlpha;
    texture->flippedY_ = flippedY;
    texture->backend_ = RenderBackend::current();
    // There are no pixels to upload; format and filter repeat the members' defaults, which this
    // path leaves as they are.
    if (texture->backend_)
        texture->handle_ = texture->backend_->createTexture(width, height, PixelFormat::kRGBA8888, nullptr,
                                                            TextureFilter::kLinear);
    texture->autorelease();
    return texture;
}

Texture* Texture::createSized(int width, int height, bool hasAlpha) {
    return createBlank(width, height, hasAlpha, false);
}

Texture* Texture::createRenderTarget(int width, int height) {
    return createBlank(width, height, true, true);
}

Texture::~Texture() {
    // A texture outliving its backend (a test's GL context) has nothing left to free.
    if (handle_ != 0 && backend_ && backend_ == RenderBackend::current())
        backend_->destroyTexture(handle_);
}

void Texture::setFilter(TextureFilter filter) {
    if (filter_ == filter)
        return;
    // Stored even without a backend, so filter() still reports the latest choice.
    filter_ = filter;
    if (handle_ != 0 && backend_ && backend_ == RenderBackend::current())
        backend_->setTextureFilter(handle_, filter);
}

} // namespace eng
