#pragma once

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/base/RefPtr.h"
#include "engine/render/Texture.h"

namespace eng {

// A named picture inside a texture (usually one entry of a sprite sheet).
// `rect` is the trimmed picture in texture pixels, origin at the texture's top left, in its upright size
// (a rotated frame covers rect.height x rect.width pixels of the sheet, turned 90 degrees clockwise).
// `originalSize` is the untrimmed size and `offset` moves the trimmed part from the centre of the
// untrimmed box (y up).
class SpriteFrame : public Ref {
public:
    static SpriteFrame* create(Texture* texture, const Rect& rect, bool rotated = false, Vec2 offset = {},
                               Size originalSize = {});
    // The whole texture, opaque when the texture is.
    static SpriteFrame* create(Texture* texture);

    Texture* texture() const { return texture_.get(); }
    const Rect& rect() const { return rect_; }
    bool isRotated() const { return rotated_; }
    Vec2 offset() const { return offset_; }
    Size originalSize() const { return originalSize_; }

    // Every pixel of the picture is wholly opaque (the sheet says so: its packer checked; or the whole
    // texture's pixels were checked when it was made), so a sprite
    // showing it at full opacity needs no blending.
    bool isOpaque() const { return opaque_; }
    // Marks the whole picture opaque (its opaque region becomes its stored rectangle) or not (no region).
    void setOpaque(bool opaque);

    // Where in the texture (pixels, origin top left, as `rect`) any sample, nearest or linear, reads only
    // wholly opaque pixels; zero size when nowhere. A quad whose texture coordinates stay inside it draws
    // only opaque pixels.
    const Rect& opaqueRegion() const { return opaqueRegion_; }
    // The picture's rectangle of wholly opaque pixels, in picture pixels from its top left (the sheet's
    // `opaqueRect`). The region is that rectangle drawn in by one pixel on each side inside the stored
    // rectangle, where linear filtering would mix in a neighbour, and kept to the edge on a side of the
    // stored rectangle, whose edge pixels the sheet repeats outwards. Unrotated frames only.
    void setOpaqueRect(const Rect& inPicture);
    // Sets the region directly (a frame cropped from another keeps the part of the other's region it
    // holds); the frame is opaque when the region holds its whole stored rectangle.
    void setOpaqueRegion(const Rect& inTexture);
    // Whether a quad reading texture rectangle `inTexture` (pixels, as `rect`) draws only opaque pixels.
    bool isOpaqueIn(const Rect& inTexture) const;

    // Where the trimmed picture sits inside the untrimmed box (points, origin lower left).
    const Rect& trimmedRectInBox() const { return trimmedInBox_; }
    // The texture coordinate of a point of the upright picture, in picture pixels from its top left.
    void textureCoordinateAt(float px, float py, float& u, float& v) const;
    // Texture coordinates of the picture's four corners: lower left, lower right, upper left, upper right.
    void textureCoordinates(float u[4], float v[4]) const {
        for (int i = 0; i < 4; ++i)
            u[i] = u_[i], v[i] = v_[i];
    }

private:
    SpriteFrame() = default;

    void cacheCoordinates();
    // The texture pixels the picture is stored in (its rectangle, turned when rotated).
    Rect storedRect() const;

    RefPtr<Texture> texture_;
    float u_[4] = {}, v_[4] = {}; // the corners' coordinates, computed once: frames never change
    Rect rect_;
    bool rotated_ = false;
    bool opaque_ = false;
    Rect opaqueRegion_;
    Vec2 offset_;
    Size originalSize_;
    Rect trimmedInBox_; // computed once, as the coordinates are
};

} // namespace eng
