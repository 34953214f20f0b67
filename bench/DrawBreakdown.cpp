/*
 * Walks a node tree and renders each visible node in a frame of its own, so the renderer's
 * statistics for that frame belong to that node alone. The figures are summed under a key made of
 * class names, then sorted and printed with a total.
 */
#include "bench/DrawBreakdown.h"

#include "engine/render/Renderer.h"
#include "engine/scene/Node.h"

#include <algorithm>
#include <cxxabi.h>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

std::string className(const eng::Node* node) {
    int status = 0;
    // The demangler allocates the name with malloc, hence `std::free`; if it fails, the mangled
    // name is used.
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(typeid(*node).name(), nullptr, nullptr, &status),
                                                std::free);
    std::string text = status == 0 && name ? name.get() : typeid(*node).name();
    for (const char* prefix : {"eng::", "game::"})
        if (text.rfind(prefix, 0) == 0)
            text.erase(0, std::string(prefix).size());
    return text;
}

struct Share {
    int nodes = 0;
    double covered = 0.0, blended = 0.0;
};

// An invisible node hides its whole subtree.
void walk(eng::Node* node, eng::Renderer& renderer, std::map<std::string, Share>& shares) {
    if (!node->isVisible())
        return;
    // Sorting puts the negative z orders first, so the first loop can stop at the first child that
    // is not negative; the last loop goes on from the same `i`, after the node itself.
    node->sortAllChildren();
    const auto& children = node->getChildren();
    size_t i = 0;
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i)
        walk(children[i].get(), renderer, shares);
    renderer.beginFrame();
    node->draw(renderer, node->getNodeToWorldTransform(), eng::Node::kFlagTransformDirty);
    renderer.endFrame();
    const eng::FrameStats& stats = renderer.lastFrameStats();
    // Nodes that cover nothing, such as plain containers, get no row and are not counted.
    if (stats.screensCovered > 0.0) {
        std::string key = className(node);
        const eng::Node* up = node->getParent();
        // A node near the root has fewer ancestors and so a shorter key.
        for (int depth = 0; up && depth < 2; ++depth, up = up->getParent())
            key = className(up) + " > " + key;
        Share& share = shares[key];
        ++share.nodes;
        share.covered += stats.screensCovered;
        share.blended += stats.screensBlended;
    }
    for (; i < children.size(); ++i)
        walk(children[i].get(), renderer, shares);
}

} // namespace

void printDrawBreakdown(eng::Node* root, eng::Renderer& renderer, std::FILE* out) {
    if (!root)
        return;
    renderer.setPixelCountingEnabled(true);
    std::map<std::string, Share> shares;
    walk(root, renderer, shares);
    std::vector<std::pair<std::string, Share>> rows(shares.begin(), shares.end());
    std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.second.covered > b.second.covered; });
    Share total;
    std::fprintf(out, "%8s %8s %5s  node (parent and grandparent first)\n", "covered", "blended", "count");
    for (const auto& [key, share] : rows) {
        std::fprintf(out, "%8.3f %8.3f %5d  %s\n", share.covered, share.blended, share.nodes, key.c_str());
        total.nodes += share.nodes;
        total.covered += share.covered;
        total.blended += share.blended;
    }
    std::fprintf(out, "%8.3f %8.3f %5d  in all\n", total.covered, total.blended, total.nodes);
}
