#pragma once

#include "game/ui/DialogBase.h"

#include <string>

namespace game {

class KPQButton;

// A dialog with the pet: the coloured panel "dialog/bg2.png" of the requested size in the middle of the
// screen, the dog peeking over its top edge. It is not cancelable. Its content is a full-screen node, so
// the panel and the dog move and scale together.
class PetDialog : public DialogBase {
public:
    static PetDialog* create(eng::Size size);

    // The panel: what the dialog shows goes on it (an empty node of its size when the art is missing).
    eng::Node* getPanel() const { return panel_.get(); }

protected:
    // The layout of the message dialogs: an optional bold title and the message in white, centred and
    // wrapped at `textWidth`, over a row of buttons `buttonHeight` high at the bottom.
    struct MessageLayout {
        float width;
        float textWidth;
        float buttonHeight;
    };
    static constexpr float kBottomPadding = 44.f;

    PetDialog() = default;
    bool init(eng::Size size);
    // Builds the panel as tall as title, message and buttons need, with the texts on it.
    bool initWithMessage(const std::string& title, const std::string& message, const MessageLayout& layout);
    eng::Node* createContent(eng::Size size) override;
    // A bold-text button on the panel, its centre `dx` from the panel's middle in the button row.
    KPQButton* addButton(const char* background, eng::Size size, const std::string& text, float fontSize,
                         float dx);

private:
    eng::RefPtr<eng::Node> panel_;
};

} // namespace game
