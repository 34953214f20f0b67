/*
 * Gives a node its own framebuffer over a texture and shows that texture through a child sprite.
 * Drawing is redirected by pushing the framebuffer as the renderer's target in begin() and popping
 * it in end(), so the two must be paired. renderNode() and clear() do their own push and pop,
 * while newImage() and saveToFile() read the pixels back.
 */
#include "engine/nodes/RenderTexture.h"

#include "engine/base/Log.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/ImageWriter.h"
#include "engine/render/Renderer.h"

namespace eng {

RenderTexture* RenderTexture::create(int width, int height) {
    auto* node = new RenderTexture();
    if (!node->initWithSize(width, height)) {
        delete node;
        return nullptr;
    }
    node->autorelease();
    return node;
}

bool RenderTexture::initWithSize(int width, int height) {
    if (!Node::init() || width <= 0 || height <= 0)
        return false;
    width_ = width;
    height_ = height;
    texture_ = Texture::createRenderTarget(width, height);
    if (!texture_)
        return false;
    // Without a backend the handle stays 0, which the destructor takes as nothing to destroy.
    if (RenderBackend* backend = RenderBackend::current())
        framebuffer_ = backend->createFramebuffer(texture_->backendHandle(), width, height);
    setContentSize(Size(float(width), float(height)));
    setAnchorPoint({0.5f, 0.5f});
    sprite_ = Sprite::createWithTexture(texture_.get());
    sprite_->setPosition(float(width) * 0.5f, float(height) * 0.5f);
    // The node holds its sprite as a child; sprite_ is only a plain pointer to it.
    addChild(sprite_);
    return true;
}

RenderTexture::~RenderTexture() {
    if (framebuffer_ != 0)
        if (RenderBackend* backend = RenderBackend::current())
            backend->destroyFramebuffer(framebuffer_);
}

RenderTargetInfo RenderTexture::targetInfo() const {
    RenderTargetInfo target;
    target.framebuffer = framebuffer_;
    // Viewport, pixel size and world rectangle are all equal, which gives the one pixel per point.
    target.viewportWidth = target.pixelWidth = width_;
    target.viewportHeight = target.pixelHeight = height_;
    target.world = Rect(0.f, 0.f, float(width_), float(height_));
    return target;
}

void RenderTexture::begin() {
    Renderer* renderer = Renderer::current();
    if (!renderer)
        return;
    renderer->pushRenderTarget(targetInfo(), false, {});
}

void RenderTexture::beginWithClear(Color4F color) {
    begin();
    clear(color);
}

void RenderTexture::clear(Color4F color) {
    // A clear outside begin/end clears on its own.
    Renderer* renderer = Renderer::current();
    if (!renderer)
        return;
    // The push carries the clear and the pop follows at once. Between begin() and end() this
    // nests, and drawing then goes on in the target begin() pushed.
    renderer->pushRenderTarget(targetInfo(), true, color);
    renderer->popRenderTarget();
}

void RenderTexture::end() {
    if (Renderer* renderer = Renderer::current())
        renderer->popRenderTarget();
}

void RenderTexture::renderNode(Node* node, const AffineTransform& parentToWorld) {
    Renderer* renderer = Renderer::current();
    if (!node || !renderer)
        return;
    begin();
    node->visit(*renderer, parentToWorld, kFlagTransformDirty);
    end();
}

bool RenderTexture::newImage(Image& out) {
    Renderer* renderer = Renderer::current();
    if (!renderer)
        return false;
    // Outside a frame, queued drawing is flushed first so that the picture read back contains it;
    // within a frame the queue is left alone.
    if (!renderer->isInFrame())
        renderer->flush();
    std::vector<uint8_t> rgba;
    if (!renderer->backend().readPixels(framebuffer_, 0, 0, width_, height_, rgba))
        return false;
    out = Image(width_, height_, std::move(rgba));
    return true;
}

void RenderTexture::saveToFile(const std::string& path, Image::Format format, SaveCallback callback) {
    Image image;
    if (!newImage(image)) {
        logError("render texture: cannot read back %dx%d", width_, height_);
        // The empty image sends the failure through the writer, so the callback is reached the
        // same way as on success.
        ImageWriter::getInstance().write(Image(), path, format, std::move(callback)); // reports the failure
        return;
    }
    // The callback's copy of this reference keeps the node alive until the writer lets go of the
    // callback, even if the scene drops the node meanwhile.
    RefPtr<RenderTexture> keep = this;
    ImageWriter::getInstance().write(
        std::move(image), path, format,
        [keep, callback = std::move(callback)](bool ok, const std::string& written) {
            if (callback)
                callback(ok, written);
        });
}

} // namespace eng
