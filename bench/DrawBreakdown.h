#pragma once

#include <cstdio>

namespace eng {
class Node;
class Renderer;
} // namespace eng

// A debugging aid: draws every node under `root` on its own, in the order a visit draws them, and prints
// what each kind of node covers and blends, in screens, largest first (a node's kind is its class with
// its parent's and grandparent's). Overdraw between nodes adds up as in a frame; a clip's mask and
// scissors are not applied.
void printDrawBreakdown(eng::Node* root, eng::Renderer& renderer, std::FILE* out);
