#include "engine/render/Occlusion.h"

#include "engine/render/ShaderProgram.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace eng {
namespace {

struct Box {
    float minX, minY, maxX, maxY;
    float area() const { return (maxX - minX) * (maxY - minY); }
};

// Quad q of a draw, as addQuad and addQuads write them: indices (a, b, c, c, b, d) of an axis-aligned box
// whose corners a and d are opposite. False for anything else (a triangle fan, a turned quad).
bool quadAt(const CommandList& list, const RenderCommand& draw, uint32_t q, const uint16_t*& index, Box& box) {
    index = list.indices.data() + draw.indexStart + q * 6;
    const Vertex* v = list.vertices.data() + draw.vertexStart;
    const Vertex &a = v[index[0]], &d = v[index[5]];
    // Small ones first, the commonest: from the opposite corners, before the rest is checked.
    if (std::abs((d.x - a.x) * (d.y - a.y)) < kOcclusionMinArea)
        return false;
    if (index[3] != index[2] || index[4] != index[1] || index[0] == index[1])
        return false;
    const Vertex &b = v[index[1]], &c = v[index[2]];
    // b shares a's x or a's y (not both), c the other; d the rest.
    const bool bSharesX = b.x == a.x && b.y == d.y && c.x == d.x && c.y == a.y;
    const bool bSharesY = b.y == a.y && b.x == d.x && c.y == d.y && c.x == a.x;
    if (!bSharesX && !bSharesY)
        return false;
    box = {std::min(a.x, d.x), std::min(a.y, d.y), std::max(a.x, d.x), std::max(a.y, d.y)};
    return true;
}

bool near(float a, float b) {
    return std::abs(a - b) <= 1e-4f * std::max({1.f, std::abs(a), std::abs(b)});
}

// Texture coordinates affine across the quad (a + d = b + c) and one colour: a cut keeps every pixel's
// attributes.
bool affine(const Vertex& a, const Vertex& b, const Vertex& c, const Vertex& d) {
    return near(a.u + d.u, b.u + c.u) && near(a.v + d.v, b.v + c.v) && a.color == b.color &&
           a.color == c.color && a.color == d.color;
}

// The vertex at (x, y) of an affine axis-aligned quad whose corners are `corner` (lower left, lower
// right, upper left, upper right) over `box`.
Vertex at(const Vertex* const corner[4], const Box& box, float x, float y) {
    const float sx = (x - box.minX) / (box.maxX - box.minX), sy = (y - box.minY) / (box.maxY - box.minY);
    Vertex out = *corner[0];
    out.x = x, out.y = y;
    out.u = corner[0]->u + (corner[1]->u - corner[0]->u) * sx + (corner[2]->u - corner[0]->u) * sy;
    out.v = corner[0]->v + (corner[1]->v - corner[0]->v) * sx + (corner[2]->v - corner[0]->v) * sy;
    return out;
}

// `box` less `hole`, as up to four boxes (the bands above and below, the parts left and right between).
void subtract(const Box& box, const Box& hole, std::vector<Box>& out) {
    if (hole.maxY < box.maxY)
        out.push_back({box.minX, hole.maxY, box.maxX, box.maxY});
    if (hole.minY > box.minY)
        out.push_back({box.minX, box.minY, box.maxX, hole.minY});
    const float y0 = std::max(box.minY, hole.minY), y1 = std::min(box.maxY, hole.maxY);
    if (hole.minX > box.minX)
        out.push_back({box.minX, y0, hole.minX, y1});
    if (hole.maxX < box.maxX)
        out.push_back({hole.maxX, y0, box.maxX, y1});
}

// A quad cut into at most this many pieces: an occluder that would cut it into more is passed over.
constexpr size_t kMaxPieces = 12;

struct Occluder {
    Box inner; // drawn in by the margin
    size_t command;
};

// Walks the list's commands tracking where they draw: `visit(index, command, unclipped, scissor)` for each
// draw into the first target outside a clip's mask (not a kept buffer, with the default vertex shader);
// unclipped outside any stencil clip, scissor the scissor rectangle in force (null for none).
template <typename Visit>
void walk(CommandList& list, size_t end, Visit visit) {
    int depth = 0, clips = 0;
    bool mask = false;
    thread_local std::vector<Rect> scissors; // the intersected rectangles, innermost last
    scissors.clear();
    for (size_t i = 0; i < end; ++i) {
        RenderCommand& command = list.commands[i];
        switch (command.type) {
        case RenderCommand::Type::kPushTarget:
            ++depth;
            break;
        case RenderCommand::Type::kPopTarget:
            --depth;
            break;
        case RenderCommand::Type::kBeginClip:
            ++clips, mask = true;
            break;
        case RenderCommand::Type::kEndClipStencil:
            mask = false;
            break;
        case RenderCommand::Type::kEndClip:
            --clips;
            break;
        case RenderCommand::Type::kPushScissor:
            scissors.push_back(scissors.empty() ? command.rect : scissors.back().intersection(command.rect));
            break;
        case RenderCommand::Type::kPopScissor:
            if (!scissors.empty())
                scissors.pop_back();
            break;
        case RenderCommand::Type::kDraw: {
            const bool onScreen = command.hasLargeQuad && depth == 1 && !mask && command.vertexBuffer == 0 &&
                                  command.program && command.program->hasDefaultVertexShader();
            if (onScreen)
                visit(i, command, clips == 0, scissors.empty() ? nullptr : &scissors.back());
            break;
        }
        default:
            break;
        }
    }
}

} // namespace

OcclusionResult hideOccludedQuads(CommandList& list, float margin) {
    OcclusionResult result;
    thread_local std::vector<Occluder> occluders;
    occluders.clear();
    ShaderProgram* const textured = ShaderProgram::builtin(ShaderProgram::kTextured);
    ShaderProgram* const untinted = ShaderProgram::builtin(ShaderProgram::kTexturedUntinted);
    ShaderProgram* const colour = ShaderProgram::builtin(ShaderProgram::kColor);
    walk(list, list.commands.size(), [&](size_t i, RenderCommand& draw, bool unclipped, const Rect* scissor) {
        if (!unclipped || !(draw.blend == BlendFunc::disabled()) ||
            (draw.program != textured && draw.program != untinted && draw.program != colour))
            return;
        for (uint32_t q = 0; q < draw.indexCount / 6; ++q) {
            const uint16_t* index;
            Box box;
            if (!quadAt(list, draw, q, index, box))
                continue;
            // Under a scissor, only the part inside it hides anything.
            if (scissor)
                box = {std::max(box.minX, scissor->minX()), std::max(box.minY, scissor->minY()),
                       std::min(box.maxX, scissor->maxX()), std::min(box.maxY, scissor->maxY())};
            if (box.maxX <= box.minX || box.maxY <= box.minY || box.area() < kOcclusionMinArea)
                continue;
            occluders.push_back({{box.minX + margin, box.minY + margin, box.maxX - margin, box.maxY - margin}, i});
        }
    });
    if (occluders.empty())
        return result;
    const size_t last = occluders.back().command;
    // Pieces beyond the first of a quad cut around a hole go in a draw of their own right after the
    // quad's, so the quad must be its draw's last.
    struct Extra {
        size_t after;
        size_t firstVertex;
        int quads;
    };
    thread_local std::vector<Extra> extras;
    thread_local std::vector<Vertex> extraVertices;
    thread_local std::vector<Box> pieces, next;
    extras.clear();
    extraVertices.clear();
    walk(list, last, [&](size_t i, RenderCommand& draw, bool, const Rect*) {
        Vertex* vertices = list.vertices.data() + draw.vertexStart;
        uint16_t* indices = list.indices.data() + draw.indexStart;
        const uint32_t quadCount = draw.indexCount % 6 == 0 ? draw.indexCount / 6 : 0;
        bool anyLeft = quadCount == 0;
        for (uint32_t q = 0; q < quadCount; ++q) {
            const uint16_t* index;
            Box box;
            if (!quadAt(list, draw, q, index, box) || box.area() < kOcclusionMinArea) {
                anyLeft = anyLeft || indices[q * 6] != indices[q * 6 + 1];
                continue;
            }
            pieces.assign(1, box);
            for (const Occluder& o : occluders) {
                const Box& r = o.inner;
                if (o.command <= i || r.maxX <= r.minX || r.maxY <= r.minY)
                    continue;
                next.clear();
                for (const Box& p : pieces) {
                    if (r.maxX <= p.minX || r.minX >= p.maxX || r.maxY <= p.minY || r.minY >= p.maxY)
                        next.push_back(p);
                    else
                        subtract(p, r, next);
                }
                if (next.size() > kMaxPieces)
                    continue; // this one would cut too finely; a later one may still hide it all
                pieces.swap(next);
                if (pieces.empty())
                    break;
            }
            if (pieces.empty()) {
                std::fill(indices + q * 6, indices + q * 6 + 6, indices[q * 6]);
                ++result.dropped;
                continue;
            }
            anyLeft = true;
            const Box& first = pieces[0];
            if (pieces.size() == 1 && first.minX == box.minX && first.minY == box.minY && first.maxX == box.maxX &&
                first.maxY == box.maxY)
                continue;
            // The corners, lower left, lower right, upper left, upper right.
            const Vertex* corner[4] = {};
            for (int k : {0, 1, 2, 5}) {
                const Vertex& v = vertices[index[k]];
                corner[(v.x == box.maxX ? 1 : 0) + (v.y == box.maxY ? 2 : 0)] = &v;
            }
            if (!corner[0] || !corner[1] || !corner[2] || !corner[3] ||
                !affine(*corner[0], *corner[1], *corner[2], *corner[3]) ||
                (pieces.size() > 1 && q + 1 != quadCount))
                continue;
            const Vertex* const fixed[4] = {corner[0], corner[1], corner[2], corner[3]};
            const Vertex quad[4] = {*fixed[0], *fixed[1], *fixed[2], *fixed[3]};
            const Vertex* const original[4] = {&quad[0], &quad[1], &quad[2], &quad[3]};
            auto write = [&](const Box& p, Vertex* out[4]) {
                *out[0] = at(original, box, p.minX, p.minY);
                *out[1] = at(original, box, p.maxX, p.minY);
                *out[2] = at(original, box, p.minX, p.maxY);
                *out[3] = at(original, box, p.maxX, p.maxY);
            };
            Vertex* inPlace[4] = {&vertices[index[0]], &vertices[index[1]], &vertices[index[2]], &vertices[index[5]]};
            write(first, inPlace);
            if (pieces.size() > 1) {
                extras.push_back({i, extraVertices.size(), int(pieces.size() - 1)});
                for (size_t k = 1; k < pieces.size(); ++k) {
                    extraVertices.resize(extraVertices.size() + 4);
                    Vertex* v = extraVertices.data() + extraVertices.size() - 4;
                    Vertex* out[4] = {v, v + 1, v + 2, v + 3};
                    write(pieces[k], out);
                }
            }
            ++result.cut;
        }
        if (!anyLeft)
            draw.indexCount = 0;
    });
    // The extra pieces, each quad's in a draw of the same state right after its own.
    for (size_t e = extras.size(); e-- > 0;) {
        const Extra& extra = extras[e];
        RenderCommand command = list.commands[extra.after];
        command.vertexStart = uint32_t(list.vertices.size());
        command.indexStart = uint32_t(list.indices.size());
        command.vertexCount = uint32_t(extra.quads) * 4;
        command.indexCount = uint32_t(extra.quads) * 6;
        list.vertices.insert(list.vertices.end(), extraVertices.begin() + long(extra.firstVertex),
                             extraVertices.begin() + long(extra.firstVertex) + extra.quads * 4);
        for (uint16_t k = 0; k < uint16_t(extra.quads); ++k)
            for (uint16_t j : {0, 1, 2, 2, 1, 3})
                list.indices.push_back(uint16_t(k * 4 + j));
        list.commands.insert(list.commands.begin() + long(extra.after) + 1, command);
    }
    return result;
}

} // namespace eng
