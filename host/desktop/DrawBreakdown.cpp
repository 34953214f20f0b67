/*
 * Measures how much of the screen each node of a scene covers and blends, and returns the result
 * as a text table. The live nodes are drawn again, one per frame, into a scratch renderer with a
 * null backend, so the figures of one frame belong to one node. The walker sums them by path in
 * the tree, and the table lists the largest coverage first.
 */
#include "host/desktop/DrawBreakdown.h"

#include "engine/render/NullRenderBackend.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Node.h"

#include <algorithm>
#include <cstdio>
#include <cxxabi.h>
#include <map>
#include <memory>
#include <typeinfo>
#include <vector>

namespace desktop {

namespace {

// __cxa_demangle returns memory from malloc, hence std::free as deleter; when it fails, the
// mangled name is used. A class game::Foo on a node named "play" becomes "Foo 'play'".
std::string typeName(const eng::Node& node) {
    const char* mangled = typeid(node).name();
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                     std::free);
    std::string name = status == 0 && demangled ? demangled.get() : mangled;
    for (const char* space : {"eng::", "game::"})
        if (name.rfind(space, 0) == 0)
            name.erase(0, std::char_traits<char>::length(space));
    if (!node.getName().empty())
        name += " '" + node.getName() + "'";
    return name;
}

struct Line {
    std::string path;
    int count = 0;
    double covered = 0.0, blended = 0.0;
    int drawCalls = 0;
    size_t order = 0; // first seen, in drawing order
};

struct Walker {
    eng::Renderer& renderer;
    std::map<std::string, Line> lines;

    // An invisible node hides its whole subtree. Children with negative z-order are visited before
    // the node itself and the others after it, which relies on the sort just before. Unnamed
    // siblings of one class get the same path and therefore share a line.
    void visit(eng::Node& node, const eng::AffineTransform& parentToWorld, const std::string& parentPath) {
        if (!node.isVisible())
            return;
        const eng::AffineTransform nodeToWorld = parentToWorld * node.getNodeToParentTransform();
        const std::string path = parentPath.empty() ? typeName(node) : parentPath + " > " + typeName(node);
        node.sortAllChildren();
        const auto children = node.getChildren(); // a copy: drawing may not change it, but be safe
        size_t i = 0;
        for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i)
            visit(*children[i], nodeToWorld, path);
        // A frame of its own for this node keeps its children's figures out of the stats read
        // below.
        renderer.beginFrame();
        node.draw(renderer, nodeToWorld, eng::Node::kFlagTransformDirty);
        renderer.endFrame();
        const eng::FrameStats& stats = renderer.lastFrameStats();
        if (stats.screensCovered > 0.0) {
            Line& line = lines[path];
            if (line.count == 0) {
                line.path = path;
                line.order = lines.size();
            }
            ++line.count;
            line.covered += stats.screensCovered;
            line.blended += stats.screensBlended;
            line.drawCalls += stats.drawCalls;
        }
        for (; i < children.size(); ++i)
            visit(*children[i], nodeToWorld, path);
    }
};

} // namespace

std::string drawBreakdown(eng::Node& root, const eng::Renderer& screen) {
    // `screen` only lends its sizes. Pixel counting must be on before the walk, because visit
    // drops nodes whose coverage is not above zero.
    eng::NullRenderBackend backend;
    eng::Renderer renderer(&backend);
    const eng::RenderTargetInfo& target = screen.screenTarget();
    renderer.setSurface(target.pixelWidth, target.pixelHeight, screen.designSize());
    renderer.setPixelCountingEnabled(true);
    Walker walker{renderer, {}};
    walker.visit(root, eng::AffineTransform::identity(), "");

    std::vector<Line> lines;
    double covered = 0.0, blended = 0.0;
    for (auto& [path, line] : walker.lines) {
        covered += line.covered;
        blended += line.blended;
        lines.push_back(line);
    }
    // The map hands over its lines sorted by path, and the stable sort keeps that order where
    // coverage is equal.
    std::stable_sort(lines.begin(), lines.end(), [](const Line& a, const Line& b) { return a.covered > b.covered; });
    std::string out = "  covered  blended  draws  node (drawing order within a path; xN: N nodes summed)\n";
    char row[96];
    for (const Line& line : lines) {
        // Only the fixed-width figures go through `row`; the path is appended as a string, so its
        // length is not limited by the buffer.
        std::snprintf(row, sizeof row, "  %7.3f  %7.3f  %5d  ", line.covered, line.blended, line.drawCalls);
        out += row + line.path + (line.count > 1 ? " x" + std::to_string(line.count) : std::string()) + "\n";
    }
    std::snprintf(row, sizeof row, "  %7.3f  %7.3f         in all\n", covered, blended);
    out += row;
    return out;
}

} // namespace desktop
