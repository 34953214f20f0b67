#pragma once

#include "game/editor/EditorCanvas.h"
#include "game/ui/DialogBase.h"

#include <functional>

namespace game {

class KPQButton;

// The preview of an imported picture before it replaces the canvas: the picture's first frame on a small
// board, and REPLACE / CANCEL. Cancelling (also outside the panel or with the
// back key) leaves the canvas as it was.
class ImportDialog : public DialogBase {
public:
    using Replace = std::function<void(const EditorCanvas&)>;
    static constexpr float kCell = 26.f;

    static ImportDialog* show(const EditorCanvas& canvas, Replace replace);
    static ImportDialog* create(const EditorCanvas& canvas, Replace replace);
    KPQButton* getReplaceButton() const { return replaceButton_; }
    KPQButton* getCancelButton() const { return cancelButton_; }

protected:
    ImportDialog() = default;
    bool init(const EditorCanvas& canvas, Replace replace);

private:
    EditorCanvas canvas_;
    Replace replace_;
    KPQButton* replaceButton_ = nullptr;
    KPQButton* cancelButton_ = nullptr;
};

} // namespace game
