/*
 * Finds buttons, labels and toasts in a node tree for tests, comparing their text exactly. The
 * button search goes through the findNode template, while showsText makes its own depth-first walk
 * over const nodes.
 */
#include "tests/support/NodeSearch.h"

#include "engine/nodes/Label.h"
#include "game/ui/KPQButton.h"
#include "game/ui/Toast.h"

namespace testsupport {

game::KPQButton* findButton(eng::Node* root, const std::string& text) {
    return findNode<game::KPQButton>(root,
                                     [&text](game::KPQButton* button) { return button->getText() == text; });
}

bool showsText(const eng::Node* root, const std::string& text) {
    if (!root)
        return false;
    if (auto* label = dynamic_cast<const eng::Label*>(root); label && label->getString() == text)
        return true;
    for (const auto& child : root->getChildren())
        if (showsText(child.get(), text))
            return true;
    return false;
}

std::string toastText(eng::Node* scene) {
    eng::Node* toast = scene ? scene->getChildByName(game::Toast::kName) : nullptr;
    if (!toast)
        return "";
    // Only the toast's direct children are looked at, and the first label among them supplies the
    // text.
    for (const auto& child : toast->getChildren())
        if (auto* label = dynamic_cast<eng::Label*>(child.get()))
            return label->getString();
    return "?";
}

} // namespace testsupport
