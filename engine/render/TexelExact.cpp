#include "engine/render/TexelExact.h"

#include <cmath>

namespace eng {
namespace {

// How far (in texels) a corner may stray from the exact mapping. Linear filtering weighs a neighbour by
// the distance from the texel centre, in steps far coarser than this, so such a stray still returns the
// texel alone.
constexpr double kTexelTolerance = 1.0 / 1024.0;

bool nearInteger(double value, double& rounded) {
    rounded = std::round(value);
    return std::abs(value - rounded) <= kTexelTolerance;
}

// The quad's area in pixels when it is drawn texel for pixel, 0 when it is not.
double exactQuadPixels(const Vertex& a, const Vertex& b, const Vertex& c, const Vertex& d,
                       const PixelMapping& m, int texelsWide, int texelsHigh) {
    auto px = [&](const Vertex& v) { return m.originX + double(v.x) * m.scaleX; };
    auto py = [&](const Vertex& v) { return m.originY + double(v.y) * m.scaleY; };
    auto tx = [&](const Vertex& v) { return double(v.u) * texelsWide; };
    auto ty = [&](const Vertex& v) { return double(v.v) * texelsHigh; };
    // The pixel and texel edges from a to b and from a to c.
    const double e1x = px(b) - px(a), e1y = py(b) - py(a), e2x = px(c) - px(a), e2y = py(c) - py(a);
    const double f1x = tx(b) - tx(a), f1y = ty(b) - ty(a), f2x = tx(c) - tx(a), f2y = ty(c) - ty(a);
    const double det = e1x * e2y - e1y * e2x;
    if (std::abs(det) < 0.5)
        return 0.0;
    // The linear map taking pixel edges to texel edges, A = F E^-1; it must be a quarter turn or a
    // mirror, entries 0 and +-1 only.
    const double inv = 1.0 / det;
    const double a00 = (f1x * e2y - f2x * e1y) * inv, a01 = (f2x * e1x - f1x * e2x) * inv;
    const double a10 = (f1y * e2y - f2y * e1y) * inv, a11 = (f2y * e1x - f1y * e2x) * inv;
    const double r00 = std::round(a00), r01 = std::round(a01), r10 = std::round(a10), r11 = std::round(a11);
    if (std::abs(r00) > 1.0 || std::abs(r01) > 1.0 || std::abs(r10) > 1.0 || std::abs(r11) > 1.0)
        return 0.0;
    const bool straight = r00 != 0.0 && r11 != 0.0 && r01 == 0.0 && r10 == 0.0;
    const bool turned = r01 != 0.0 && r10 != 0.0 && r00 == 0.0 && r11 == 0.0;
    if (!straight && !turned)
        return 0.0;
    // Texel corners on pixel corners: the offset of texel = A pixel + offset is whole.
    double ox = 0.0, oy = 0.0;
    if (!nearInteger(tx(a) - (r00 * px(a) + r01 * py(a)), ox) ||
        !nearInteger(ty(a) - (r10 * px(a) + r11 * py(a)), oy))
        return 0.0;
    // Every corner on that mapping (d too: the two triangles share it).
    for (const Vertex* v : {&a, &b, &c, &d}) {
        if (std::abs(tx(*v) - (r00 * px(*v) + r01 * py(*v) + ox)) > kTexelTolerance ||
            std::abs(ty(*v) - (r10 * px(*v) + r11 * py(*v) + oy)) > kTexelTolerance)
            return 0.0;
    }
    return std::abs(det);
}

} // namespace

PixelMapping PixelMapping::forTarget(const RenderTargetInfo& target) {
    PixelMapping m;
    if (target.world.size.width > 0.f && target.world.size.height > 0.f) {
        m.scaleX = double(target.viewportWidth) / double(target.world.size.width);
        m.scaleY = double(target.viewportHeight) / double(target.world.size.height);
    }
    m.originX = double(target.viewportX) - double(target.world.minX()) * m.scaleX;
    m.originY = double(target.viewportY) - double(target.world.minY()) * m.scaleY;
    return m;
}

bool drawsTexelForPixel(const Vertex& a, const Vertex& b, const Vertex& c, const Vertex& d,
                        const PixelMapping& mapping, int texelsWide, int texelsHigh) {
    return exactQuadPixels(a, b, c, d, mapping, texelsWide, texelsHigh) > 0.0;
}

double texelRuns(const CommandList& list, const RenderCommand& command, const PixelMapping& mapping,
                 int texelsWide, int texelsHigh, double minExactPixels, std::vector<TexelRun>& runs) {
    runs.clear();
    if (command.vertexBuffer != 0 || command.indexCount == 0)
        return 0.0;
    const Vertex* vertices = list.vertices.data() + command.vertexStart;
    const uint16_t* indices = list.indices.data() + command.indexStart;
    const uint32_t count = command.indexCount;
    // First pass: maximal runs, each exact run with its pixel area.
    std::vector<double> areas;
    auto append = [&](uint32_t start, uint32_t n, bool exact, double pixels) {
        if (!runs.empty() && runs.back().exact == exact) {
            runs.back().indexCount += n;
            if (exact)
                areas.back() += pixels;
            return;
        }
        runs.push_back({command.indexStart + start, n, exact});
        areas.push_back(pixels);
    };
    for (uint32_t i = 0; i < count;) {
        const uint16_t* q = indices + i;
        if (i + 6 <= count && q[3] == q[2] && q[4] == q[1]) {
            const double pixels = exactQuadPixels(vertices[q[0]], vertices[q[1]], vertices[q[2]],
                                                  vertices[q[5]], mapping, texelsWide, texelsHigh);
            append(i, 6, pixels > 0.0, pixels);
            i += 6;
        } else {
            const uint32_t n = count - i >= 3 ? 3 : count - i;
            append(i, n, false, 0.0);
            i += n;
        }
    }
    if (runs.size() == 1)
        return runs[0].exact ? areas[0] : 0.0;
    // Second pass: small exact runs between others join them.
    size_t out = 0;
    double exactPixels = 0.0;
    for (size_t r = 0; r < runs.size(); ++r) {
        TexelRun run = runs[r];
        if (run.exact && areas[r] < minExactPixels)
            run.exact = false;
        if (run.exact)
            exactPixels += areas[r];
        if (out > 0 && runs[out - 1].exact == run.exact)
            runs[out - 1].indexCount += run.indexCount;
        else
            runs[out++] = run;
    }
    runs.resize(out);
    return exactPixels;
}

} // namespace eng
