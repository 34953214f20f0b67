#pragma once

#include "game/shell/ui/DialogBase.h"

namespace game {

// A dialog with the pet: the coloured panel "dialog/bg2.png" of the requested size in the middle of the
// screen, the dog peeking over its top edge. It is not cancelable. Its content is a full-screen node, so
// the panel and the dog move and scale together.
class PetDialog : public DialogBase {
public:
    static PetDialog* create(eng::Size size);

    // The panel: what the dialog shows goes on it (an empty node of its size when the art is missing).
    eng::Node* getPanel() const { return panel_.get(); }

protected:
    PetDialog() = default;
    bool init(eng::Size size);
    eng::Node* createContent(eng::Size size) override;

private:
    eng::RefPtr<eng::Node> panel_;
};

} // namespace game
