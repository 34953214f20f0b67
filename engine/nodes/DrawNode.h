#pragma once

#include "engine/base/AffineTransform.h"
#include "engine/render/RenderTypes.h"
#include "engine/scene/Node.h"

#include <vector>

namespace eng {

class RenderBackend;

// Vector drawing kept as a list of coloured triangles in the node's space, drawn in the same triangle
// stream as sprites. Every shape is appended as whole triangles of three vertices each, so a filled
// rectangle or polygon square is six consecutive vertices that can be recoloured in place
// (`setVertexColor`) without rebuilding anything. The node's opacity and colour multiply every shape.
// Drawing that stays the same from one frame to the next (transform, colour and shapes) is kept in a
// backend vertex buffer and redrawn from there without copying it into the frame.
class DrawNode : public Node {
public:
    static DrawNode* create(float defaultLineWidth = 1.f);

    void drawSolidRect(Vec2 origin, Vec2 destination, Color4F color);
    // The outline of a rectangle, lines of the current line width.
    void drawRect(Vec2 origin, Vec2 destination, Color4F color);
    // A filled polygon (convex, or star-shaped around its first vertex) with a border of `borderWidth`
    // points centred on its edges; no border when the width is 0 or the colour transparent.
    void drawPolygon(const Vec2* vertices, int count, Color4F fill, float borderWidth, Color4F border);
    void drawTriangle(Vec2 a, Vec2 b, Vec2 c, Color4F color);
    // A thick line with round ends, `radius` being half its width.
    void drawSegment(Vec2 from, Vec2 to, float radius, Color4F color);
    void drawDot(Vec2 position, float radius, Color4F color);
    void drawSolidCircle(Vec2 center, float radius, float angle, unsigned segments, float scaleX,
                         float scaleY, Color4F color);
    void drawSolidCircle(Vec2 center, float radius, float angle, unsigned segments, Color4F color) {
        drawSolidCircle(center, radius, angle, segments, 1.f, 1.f, color);
    }
    // A straight line of the current line width.
    void drawLine(Vec2 from, Vec2 to, Color4F color);
    void clear();

    void setLineWidth(float width) { lineWidth_ = width; }
    float getLineWidth() const { return lineWidth_; }
    void setBlendFunc(BlendFunc blend) { blend_ = blend; }

    // Room for `count` more vertices without reallocating.
    void reserveVertices(size_t count) { vertices_.reserve(vertices_.size() + count); }
    size_t getVertexCount() const { return vertices_.size(); }
    // Recolours vertices [first, first + count).
    void setVertexColor(size_t first, size_t count, Color4F color);
    const std::vector<Vertex>& getVertices() const { return vertices_; }

    void draw(Renderer& renderer, const AffineTransform& nodeToWorld, uint32_t flags) override;

    // Whether the last drawing was taken from vertices kept on the GPU (geometry unchanged since the
    // frame before), and how many draws it took: shapes with every vertex opaque draw without blending,
    // so a change between opaque and see-through shapes starts a new draw.
    bool drewKeptVertices() const { return drewKept_; }
    size_t drawnRunCount() const { return runs_.size(); }

protected:
    DrawNode() = default;
    ~DrawNode() override;

private:
    void addTriangle(Vec2 a, Vec2 b, Vec2 c, Color4B color);
    void addQuad(Vec2 a, Vec2 b, Vec2 c, Vec2 d, Color4B color); // a-b-c-d around the quad
    void addThickLine(Vec2 from, Vec2 to, float width, Color4B color, bool extendEnds);

    std::vector<Vertex> vertices_; // straight colours; premultiplied by the node's when drawn
    // The vertices as last drawn (world space, tinted and premultiplied) and what they were drawn with:
    // geometry that does not change is redrawn as it stands.
    std::vector<Vertex> drawn_;
    AffineTransform drawnTransform_;
    Color4F drawnTint_;
    bool drawnValid_ = false;
    // Consecutive triangles of equal opacity in drawn_.
    struct Run {
        uint32_t first = 0, count = 0;
        bool opaque = false;
    };
    std::vector<Run> runs_;
    // drawn_ uploaded to the backend once it stayed the same for a frame, and drawn from there.
    unsigned buffer_ = 0;
    RenderBackend* bufferBackend_ = nullptr;
    bool bufferCurrent_ = false;
    bool drewKept_ = false;
    float lineWidth_ = 1.f;
    BlendFunc blend_ = BlendFunc::alphaPremultiplied();
};

} // namespace eng
