#pragma once

// Looking through a scene's tree for what a test checks or taps: the first node of a type (depth first,
// the root included), one a condition picks, a dialog still showing, a button by its text, a label by
// its text, the toast's text.
#include "engine/scene/Node.h"

#include <functional>
#include <string>

namespace game {
class KPQButton;
}

namespace testsupport {

// The first node of type T at or below `root` that `match` accepts (any, without one); none for no root.
template <typename T>
T* findNode(eng::Node* root, const std::function<bool(T*)>& match = {}) {
    if (!root)
        return nullptr;
    if (auto* node = dynamic_cast<T*>(root); node && (!match || match(node)))
        return node;
    for (const auto& child : root->getChildren())
        if (T* found = findNode<T>(child.get(), match))
            return found;
    return nullptr;
}

// The first dialog of type T at or below `root` that is not dismissed (still fading out counts as gone).
template <typename T>
T* findShown(eng::Node* root) {
    return findNode<T>(root, [](T* dialog) { return !dialog->isDismissed(); });
}

// The first button at or below `root` whose text is `text`.
game::KPQButton* findButton(eng::Node* root, const std::string& text);

// Whether a label at or below `root` shows exactly `text`.
bool showsText(const eng::Node* root, const std::string& text);

// The text of the toast showing on `scene`: empty when none shows, "?" for a toast without a label.
std::string toastText(eng::Node* scene);

} // namespace testsupport
