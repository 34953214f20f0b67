#pragma once

#include "engine/base/RefPtr.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/Texture.h"
#include "engine/scene/Node.h"

#include <string>

namespace eng {

class ShaderProgram;

// A textured rectangle: a whole texture, a rectangle of one, or a sprite frame of a sheet. Its content size
// is the frame's untrimmed size; the trimmed picture sits inside it where the sheet says. Flips mirror the
// picture inside the content box. Colour and opacity tint it (premultiplied); the blend function and the
// shader program (grey, tint or a custom one) are per sprite.
class Sprite : public Node {
public:
    // An empty sprite (draws nothing until given a texture or frame).
    static Sprite* create();
    // The image file through the texture cache; null when it cannot be loaded.
    static Sprite* create(const std::string& filename);
    static Sprite* createWithTexture(Texture* texture);
    static Sprite* createWithTexture(Texture* texture, const Rect& rect, bool rotated = false);
    static Sprite* createWithSpriteFrame(SpriteFrame* frame);
    // Through the sprite frame cache; null (with one warning per name) when missing.
    static Sprite* createWithSpriteFrameName(const std::string& name);

    void setTexture(Texture* texture);
    void setTexture(const std::string& filename);
    Texture* getTexture() const { return frame_ ? frame_->texture() : nullptr; }
    void setTextureRect(const Rect& rect, bool rotated = false);
    const Rect& getTextureRect() const;
    void setSpriteFrame(SpriteFrame* frame);
    // Keeps the current frame when the name is missing.
    void setSpriteFrame(const std::string& name);
    SpriteFrame* getSpriteFrame() const { return frame_.get(); }
    bool isFrameDisplayed(SpriteFrame* frame) const { return frame_.get() == frame; }

    void setFlippedX(bool flipped) { flippedX_ = flipped; }
    void setFlippedY(bool flipped) { flippedY_ = flipped; }
    bool isFlippedX() const { return flippedX_; }
    bool isFlippedY() const { return flippedY_; }

    void setBlendFunc(BlendFunc blend) { blend_ = blend; }
    BlendFunc getBlendFunc() const { return blend_; }
    // Null restores the plain textured program. The parameter is the program's u_param (the tint colour
    // of the tint program, with its strength in alpha).
    void setProgram(ShaderProgram* program);
    ShaderProgram* getProgram() const { return program_.get(); }
    void setProgramParam(Color4F param) { programParam_ = param; }
    Color4F getProgramParam() const { return programParam_; }
    // Grey and tint through the built-in programs.
    void setGrey(bool grey);
    void setTint(Color3B color, float strength = 1.f);

    void draw(Renderer& renderer, const AffineTransform& nodeToWorld, uint32_t flags) override;

    // The four corners of the drawn quad in world points (tests and hit checks).
    void quadVertices(const AffineTransform& nodeToWorld, Vertex out[4]) const;

protected:
    Sprite();
    ~Sprite() override;
    bool init() override;
    bool initWithFrame(SpriteFrame* frame);

    // A frame with an opaque region, drawn axis-aligned at full opacity through the plain program where the
    // region is large enough for the renderer's occlusion pass: the region as a quad without blending and
    // the rim around it (up to four quads) blended, the same pixels as the whole quad `quad`. False (and
    // nothing drawn) where that does not apply.
    bool drawAroundOpaqueRegion(Renderer& renderer, const AffineTransform& nodeToWorld, const Vertex quad[4]);
    // With nearest filtering: whether every pixel samples the same texel through the pieces as through the
    // whole quad (no pixel centre on an edge between texels; the grid lines' world positions `wx`, `wy`
    // over picture pixels `px`, `py`).
    bool nearestSamplesStay(const Renderer& renderer, const float wx[4], const float wy[4], const float px[4],
                            const float py[4]) const;

private:
    RefPtr<SpriteFrame> frame_;
    RefPtr<ShaderProgram> program_;
    Color4F programParam_{0.f, 0.f, 0.f, 0.f};
    BlendFunc blend_ = BlendFunc::alphaPremultiplied();
    bool flippedX_ = false;
    bool flippedY_ = false;
};

} // namespace eng
