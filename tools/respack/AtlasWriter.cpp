#include "tools/respack/AtlasWriter.h"

#include "tools/respack/AtlasPacker.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <map>
#include <sstream>

namespace respack {

namespace {

std::string xmlEscape(const std::string& s) {
    std::string out;
    for (char c : s) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// Copies the frame and repeats its outermost rows and columns `pad` pixels outwards.
void blitExtruded(Image& atlas, const Image& frame, int x, int y, int pad) {
    int w = frame.width(), h = frame.height();
    for (int ty = -pad; ty < h + pad; ++ty) {
        int sy = std::clamp(ty, 0, h - 1);
        for (int tx = -pad; tx < w + pad; ++tx) {
            int sx = std::clamp(tx, 0, w - 1);
            const uint8_t* s = frame.pixel(sx, sy);
            uint8_t* d = atlas.pixel(x + tx, y + ty);
            std::copy(s, s + 4, d);
        }
    }
}

// The smallest rectangle (x, y, w, h from the top left) holding every pixel with alpha above 0; the
// whole image when every pixel is transparent.
std::array<int, 4> opaqueBounds(const Image& image) {
    int x0 = image.width(), y0 = image.height(), x1 = -1, y1 = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y)[3] != 0) {
                x0 = std::min(x0, x), x1 = std::max(x1, x);
                y0 = std::min(y0, y), y1 = std::max(y1, y);
            }
    if (x1 < 0)
        return {0, 0, image.width(), image.height()};
    return {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

} // namespace

std::array<int, 4> AtlasWriter::largestOpaqueRect(const Image& image) {
    // Row by row, each column's run of opaque pixels ending at this row is a bar of a histogram; the
    // largest rectangle under the histogram, found with a stack of rising bars, is the largest ending
    // here. The first of equal areas is kept (top to bottom, left to right), so the answer is stable.
    const int w = image.width(), h = image.height();
    std::vector<int> height(size_t(w) + 1, 0); // a zero bar at the end empties the stack
    std::vector<int> stack;
    std::array<int, 4> best{0, 0, 0, 0};
    long long bestArea = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x)
            height[size_t(x)] = image.pixel(x, y)[3] == 255 ? height[size_t(x)] + 1 : 0;
        stack.clear();
        for (int x = 0; x <= w; ++x) {
            while (!stack.empty() && height[size_t(stack.back())] >= height[size_t(x)]) {
                const int barHeight = height[size_t(stack.back())];
                stack.pop_back();
                const int left = stack.empty() ? 0 : stack.back() + 1;
                const long long area = (long long)barHeight * (x - left);
                if (area > bestArea) {
                    bestArea = area;
                    best = {left, y - barHeight + 1, x - left, barHeight};
                }
            }
            stack.push_back(x);
        }
    }
    return best;
}

namespace {

Image cropped(const Image& image, const std::array<int, 4>& r) {
    Image out(r[2], r[3]);
    out.blit(image, -r[0], -r[1]);
    return out;
}

std::string number(double v) {
    std::ostringstream out;
    out << v;
    return out.str();
}

} // namespace

bool AtlasWriter::compose(const std::vector<NamedImage>& frames, const std::string& textureFileName,
                          int maxWidth, Image& atlas, std::string& plist, std::string& error, bool exactHeight) {
    // What is stored of each frame, and where it lies in the whole picture.
    std::vector<Image> stored;
    std::vector<std::array<int, 4>> bounds;
    for (const auto& f : frames) {
        bounds.push_back(f.trim ? opaqueBounds(f.image)
                                : std::array<int, 4>{0, 0, f.image.width(), f.image.height()});
        stored.push_back(f.trim ? cropped(f.image, bounds.back()) : Image());
    }
    auto image = [&](size_t i) -> const Image& { return frames[i].trim ? stored[i] : frames[i].image; };
    std::vector<std::pair<int, int>> sizes;
    for (size_t i = 0; i < frames.size(); ++i)
        sizes.emplace_back(image(i).width(), image(i).height());
    std::vector<std::optional<AtlasPacker::Placement>> fixed(frames.size());
    bool anyPlaced = false;
    for (size_t i = 0; i < frames.size(); ++i)
        if (frames[i].placed) {
            fixed[i] = AtlasPacker::Placement{frames[i].x, frames[i].y};
            anyPlaced = true;
        }
    AtlasPacker packer;
    if (!packer.pack(sizes, kPadding, maxWidth, anyPlaced ? fixed : decltype(fixed){}, exactHeight)) {
        error = "the frames do not fit a " + std::to_string(maxWidth) + " × " + std::to_string(maxWidth) +
                " texture" + (anyPlaced ? " (or a placed frame meets another)" : "");
        return false;
    }
    Image result(packer.width(), packer.height());
    std::map<std::string, size_t> byName;
    for (size_t i = 0; i < frames.size(); ++i) {
        if (frames[i].gap)
            continue;
        const auto& p = packer.placements()[i];
        blitExtruded(result, image(i), p.x, p.y, kPadding);
        byName[frames[i].name] = i;
    }
    std::ostringstream out;
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\">\n<dict>\n    <key>frames</key>\n    <dict>\n";
    for (const auto& [name, i] : byName) {
        const auto& p = packer.placements()[i];
        const Image& kept = image(i);
        int w = kept.width(), h = kept.height();
        const int sw = frames[i].image.width(), sh = frames[i].image.height();
        const auto& b = bounds[i];
        // The stored rectangle's centre from the whole picture's centre, y up.
        const double ox = b[0] + w / 2.0 - sw / 2.0, oy = sh / 2.0 - (b[1] + h / 2.0);
        out << "        <key>" << xmlEscape(name) << "</key>\n        <dict>\n"
            << "            <key>frame</key>\n            <string>{{" << p.x << "," << p.y << "},{" << w
            << "," << h << "}}</string>\n"
            << "            <key>offset</key>\n            <string>{" << number(ox) << "," << number(oy)
            << "}</string>\n"
            << "            <key>rotated</key>\n            <false/>\n"
            << "            <key>sourceColorRect</key>\n            <string>{{" << b[0] << "," << b[1] << "},{" << w
            << "," << h << "}}</string>\n"
            << "            <key>sourceSize</key>\n            <string>{" << sw << "," << sh << "}</string>\n";
        // A frame without a single see-through pixel is drawn without blending; of another, its largest
        // rectangle of wholly opaque pixels (in the stored frame, from its top left) can be.
        const auto inside = largestOpaqueRect(kept);
        if (inside[2] == w && inside[3] == h)
            out << "            <key>opaque</key>\n            <true/>\n";
        else if (inside[2] >= kMinOpaqueSide && inside[3] >= kMinOpaqueSide)
            out << "            <key>opaqueRect</key>\n            <string>{{" << inside[0] << "," << inside[1]
                << "},{" << inside[2] << "," << inside[3] << "}}</string>\n";
        out << "        </dict>\n";
    }
    out << "    </dict>\n    <key>metadata</key>\n    <dict>\n"
        << "        <key>format</key>\n        <integer>2</integer>\n"
        << "        <key>size</key>\n        <string>{" << packer.width() << "," << packer.height()
        << "}</string>\n"
        << "        <key>textureFileName</key>\n        <string>" << xmlEscape(textureFileName)
        << "</string>\n    </dict>\n</dict>\n</plist>\n";
    atlas = std::move(result);
    plist = out.str();
    return true;
}

bool AtlasWriter::write(const std::vector<NamedImage>& frames, const std::string& base, int maxWidth,
                        std::string& error, bool exactHeight) {
    auto slash = base.find_last_of('/');
    std::string textureFileName = (slash == std::string::npos ? base : base.substr(slash + 1)) + ".png";
    Image atlas;
    std::string plist;
    if (!compose(frames, textureFileName, maxWidth, atlas, plist, error, exactHeight))
        return false;
    if (!atlas.savePng(base + ".png", error))
        return false;
    std::ofstream out(base + ".plist", std::ios::binary);
    out << plist;
    if (!out) {
        error = "cannot write " + base + ".plist";
        return false;
    }
    return true;
}

} // namespace respack
