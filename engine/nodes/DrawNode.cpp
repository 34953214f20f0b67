/*
 * Turns lines, rectangles, polygons and circles into one flat list of triangles in node space and
 * draws that list. The shape methods only append to vertices_ and clear drawnValid_; draw() then
 * builds the tinted world-space copy and splits it into runs of opaque and see-through triangles.
 * A frame with changes streams that copy to the renderer, and the next frame without changes
 * uploads it to a vertex buffer that later frames reuse. Code that alters vertices_ must clear
 * drawnValid_, or the old picture stays on screen.
 */
#include "engine/nodes/DrawNode.h"

#include "engine/render/RenderBackend.h"
#include "engine/render/Renderer.h"
#include "engine/render/ShaderProgram.h"

#include <algorithm>
#include <cmath>

namespace eng {
namespace {

// The least number of segments in a dot, so that small round ends still look round.
constexpr unsigned kCapSegments = 12;

} // namespace

DrawNode* DrawNode::create(float defaultLineWidth) {
    auto* node = new DrawNode();
    if (!node->init()) {
        delete node;
        return nullptr;
    }
    node->lineWidth_ = defaultLineWidth;
    node->autorelease();
    return node;
}

void DrawNode::addTriangle(Vec2 a, Vec2 b, Vec2 c, Color4B color) {
    drawnValid_ = false;
    vertices_.push_back({a.x, a.y, color, 0.f, 0.f});
    vertices_.push_back({b.x, b.y, color, 0.f, 0.f});
    vertices_.push_back({c.x, c.y, color, 0.f, 0.f});
}

// Split along the a-c diagonal, so the corners must be given in order around the quad.
void DrawNode::addQuad(Vec2 a, Vec2 b, Vec2 c, Vec2 d, Color4B color) {
    addTriangle(a, b, c, color);
    addTriangle(a, c, d, color);
}

void DrawNode::addThickLine(Vec2 from, Vec2 to, float width, Color4B color, bool extendEnds) {
    // A line without length has no direction to be widened across, so it adds nothing.
    Vec2 along = (to - from).normalized();
    if (along == Vec2())
        return;
    // Half the width to each side. A line from (0,0) to (10,0) of width 4 has the normal (0,2) and
    // fills y from -2 to 2; with extendEnds it also runs from x = -2 to 12.
    Vec2 normal(-along.y * width * 0.5f, along.x * width * 0.5f);
    if (extendEnds) {
        from -= along * (width * 0.5f);
        to += along * (width * 0.5f);
    }
    addQuad(from - normal, to - normal, to + normal, from + normal, color);
}

void DrawNode::drawSolidRect(Vec2 origin, Vec2 destination, Color4F color) {
    Color4B c = color.toColor4B();
    addQuad(origin, {destination.x, origin.y}, destination, {origin.x, destination.y}, c);
}

void DrawNode::drawRect(Vec2 origin, Vec2 destination, Color4F color) {
    Vec2 corners[4] = {origin, {destination.x, origin.y}, destination, {origin.x, destination.y}};
    // The extended ends overlap at the corners and fill the notch that two butt ends would leave
    // there.
    for (int i = 0; i < 4; ++i)
        addThickLine(corners[i], corners[(i + 1) % 4], lineWidth_, color.toColor4B(), true);
}

void DrawNode::drawPolygon(const Vec2* points, int count, Color4F fill, float borderWidth, Color4F border) {
    if (!points || count < 3)
        return;
    if (fill.a > 0.f) {
        Color4B c = fill.toColor4B();
        // A fan around the first point: four points give triangles 0-1-2 and 0-2-3, six vertices
        // in all. The fill comes before the border, so the border lies on top.
        for (int i = 1; i + 1 < count; ++i)
            addTriangle(points[0], points[i], points[i + 1], c);
    }
    if (borderWidth > 0.f && border.a > 0.f)
        for (int i = 0; i < count; ++i)
            addThickLine(points[i], points[(i + 1) % count], borderWidth, border.toColor4B(), true);
}

void DrawNode::drawTriangle(Vec2 a, Vec2 b, Vec2 c, Color4F color) {
    addTriangle(a, b, c, color.toColor4B());
}

void DrawNode::drawSegment(Vec2 from, Vec2 to, float radius, Color4F color) {
    addThickLine(from, to, radius * 2.f, color.toColor4B(), false);
    drawDot(from, radius, color);
    drawDot(to, radius, color);
}

void DrawNode::drawDot(Vec2 position, float radius, Color4F color) {
    // One segment per point of radius once the radius passes the minimum: radius 5 uses 12
    // segments, radius 40 uses 40.
    drawSolidCircle(position, radius, 0.f, std::max(kCapSegments, unsigned(radius)), color);
}

void DrawNode::drawSolidCircle(Vec2 center, float radius, float angle, unsigned segments, float scaleX,
                               float scaleY, Color4F color) {
    if (segments < 3 || radius <= 0.f)
        return;
    Color4B c = color.toColor4B();
    auto point = [&](unsigned i) {
        float a = angle + 2.f * kPi * float(i) / float(segments);
        return center + Vec2(std::cos(a) * radius * scaleX, std::sin(a) * radius * scaleY);
    };
    Vec2 previous = point(0);
    for (unsigned i = 1; i <= segments; ++i) {
        // The last step wraps to point 0, so the circle closes on exactly the vertex it began
        // with, without a rounding gap.
        Vec2 next = point(i % segments);
        addTriangle(center, previous, next, c);
        previous = next;
    }
}

void DrawNode::drawLine(Vec2 from, Vec2 to, Color4F color) {
    addThickLine(from, to, lineWidth_, color.toColor4B(), false);
}

void DrawNode::clear() {
    drawnValid_ = false;
    vertices_.clear();
}

void DrawNode::setVertexColor(size_t first, size_t count, Color4F color) {
    drawnValid_ = false;
    Color4B c = color.toColor4B();
    // A range running past the end is cut short, and one starting past it changes nothing.
    size_t end = std::min(vertices_.size(), first + count);
    for (size_t i = first; i < end; ++i)
        vertices_[i].color = c;
}

DrawNode::~DrawNode() {
    // The handle means something only to the backend that made it. The pointer is compared before
    // it is used, so a backend that is no longer current is not called.
    if (buffer_ && bufferBackend_ && bufferBackend_ == RenderBackend::current())
        bufferBackend_->destroyVertexBuffer(buffer_);
}

void DrawNode::draw(Renderer& renderer, const AffineTransform& nodeToWorld, uint32_t flags) {
    drewKept_ = false;
    if (vertices_.empty() || getDisplayedOpacity() == 0)
        return;
    Color4F tint(getDisplayedColor(), getDisplayedOpacity() / 255.f);
    // The transform and tint are compared by value, while drawnValid_ stands for the shapes
    // themselves.
    const bool unchanged = drawnValid_ && drawnTransform_ == nodeToWorld && drawnTint_ == tint;
    if (!unchanged) {
        drawn_.resize(vertices_.size());
        runs_.clear();
        for (size_t i = 0; i < vertices_.size(); ++i) {
            const Vertex& v = vertices_[i];
            Vec2 p = nodeToWorld.apply({v.x, v.y});
            Color4F c(v.color);
            drawn_[i] = {p.x, p.y, premultiplied({c.r * tint.r, c.g * tint.g, c.b * tint.b, c.a * tint.a}), 0.f,
                         0.f};
        }
        // Whole triangles, so a run never splits one.
        for (size_t i = 0; i + 2 < drawn_.size(); i += 3) {
            // Tested after tinting, so a node opacity below 255 makes opaque shapes see-through
            // too. Two opaque triangles followed by a see-through one give the runs {0, 6, opaque}
            // and {6, 3, not opaque}, counted in vertices.
            const bool opaque = drawn_[i].color.a == 255 && drawn_[i + 1].color.a == 255 && drawn_[i + 2].color.a == 255;
            if (runs_.empty() || runs_.back().opaque != opaque)
                runs_.push_back({uint32_t(i), 0, opaque});
            runs_.back().count += 3;
        }
        drawnTransform_ = nodeToWorld;
        drawnTint_ = tint;
        drawnValid_ = true;
        // The buffer keeps its old contents for now; they are replaced only if the next frame
        // finds nothing changed, so geometry that changes every frame is never uploaded.
        bufferCurrent_ = false;
    }
    DrawState state{0, ShaderProgram::builtin(ShaderProgram::kColor), {}, blend_};

    // Unchanged since the frame before: from the backend's copy, uploaded once.
    if (unchanged) {
        RenderBackend& backend = renderer.backend();
        if (buffer_ && bufferBackend_ != &backend) {
            if (bufferBackend_ == RenderBackend::current())
                bufferBackend_->destroyVertexBuffer(buffer_);
            buffer_ = 0;
        }
        if (!buffer_) {
            buffer_ = backend.createVertexBuffer(drawn_.data(), int(drawn_.size()));
            bufferBackend_ = &backend;
            bufferCurrent_ = buffer_ != 0;
        } else if (!bufferCurrent_) {
            backend.updateVertexBuffer(buffer_, drawn_.data(), int(drawn_.size()));
            bufferCurrent_ = true;
        }
        // When no buffer could be created the handle is 0, and the vertices are streamed below as
        // for a changed frame.
        if (buffer_) {
            for (const Run& run : runs_) {
                state.opaque = run.opaque;
                renderer.addKeptTriangles(state, buffer_, drawn_.data(), int(run.first), int(run.count));
            }
            drewKept_ = true;
            return;
        }
    }

    // Triangles go in runs that fit 16-bit indices.
    constexpr size_t kRun = 65535 / 3 * 3;
    // The indices simply count up from 0, so one table per thread serves every node and is filled
    // once.
    static thread_local std::vector<uint16_t> indices;
    if (indices.size() < kRun) {
        indices.resize(kRun);
        for (size_t i = 0; i < kRun; ++i)
            indices[i] = uint16_t(i);
    }
    for (const Run& run : runs_) {
        state.opaque = run.opaque;
        for (size_t start = run.first, end = run.first + run.count; start < end; start += kRun) {
            size_t n = std::min(kRun, end - start);
            // The vertex pointer moves on with each piece, so its indices start at 0 again. A run
            // of 70002 vertices goes out as 65535 and then 4467.
            renderer.addTriangles(state, drawn_.data() + start, int(n), indices.data(), int(n));
        }
    }
}

} // namespace eng
