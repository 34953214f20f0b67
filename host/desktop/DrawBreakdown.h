#pragma once

#include <string>

namespace eng {
class Node;
class Renderer;
} // namespace eng

namespace desktop {

// A debugging aid for the drawing's cost: what each drawing node of `root` covers, in screens, and how much
// of it is blended, sorted by what it covers. Each node is drawn on its own, at its place, through a
// renderer of its own that counts pixels (with `screen`'s surface), so the figures are those of the node's
// own draw: scissors and stencil clips of its ancestors are not applied, and an opaque draw small enough
// to join a blended batch in the real frame counts as unblended here. Nodes of the same kind under the same
// path are summed on one line ("×N").
std::string drawBreakdown(eng::Node& root, const eng::Renderer& screen);

} // namespace desktop
