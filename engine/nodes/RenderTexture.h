#pragma once

#include "engine/base/RefPtr.h"
#include "engine/render/Image.h"
#include "engine/render/RenderCommand.h"
#include "engine/render/Texture.h"
#include "engine/scene/Node.h"

#include <functional>
#include <string>

namespace eng {

class Sprite;

// An offscreen picture: subtrees are drawn into its texture (with their own stencil buffer, so clipping
// works inside), and the node shows that texture. One pixel per point: world point (x, y) of what is drawn
// lands on pixel (x, y) of the texture. The picture can be read back and saved as PNG, or as JPEG without
// alpha; saving encodes on a worker and completes on the main thread.
class RenderTexture : public Node {
public:
    using SaveCallback = std::function<void(bool ok, const std::string& path)>;

    // Null when the size is not positive.
    static RenderTexture* create(int width, int height);

    // Drawing between begin and end goes into the texture (outside a frame it runs at end).
    void begin();
    void beginWithClear(Color4F color);
    void end();
    // Draws `node` with its subtree into the texture; `parentToWorld` places it (identity: the node's
    // position is in texture pixels).
    void renderNode(Node* node, const AffineTransform& parentToWorld = AffineTransform::identity());
    void clear(Color4F color);

    // Reads the texture back (straight alpha, top row first).
    bool newImage(Image& out);
    // Writes the picture to `path`; `callback` runs on the main thread when the file is written or failed.
    void saveToFile(const std::string& path, Image::Format format, SaveCallback callback);

    Texture* getTexture() const { return texture_.get(); }
    Sprite* getSprite() const { return sprite_; }
    int pixelsWide() const { return width_; }
    int pixelsHigh() const { return height_; }

protected:
    RenderTexture() = default;
    ~RenderTexture() override;
    bool initWithSize(int width, int height);

private:
    RenderTargetInfo targetInfo() const;
    RefPtr<Texture> texture_;
    Sprite* sprite_ = nullptr; // a child
    unsigned framebuffer_ = 0;
    int width_ = 0;
    int height_ = 0;
};

} // namespace eng
