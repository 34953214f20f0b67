#pragma once

#include "game/editor/EditorTools.h"

#include "engine/base/RefPtr.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Sprite.h"

#include <cstdint>
#include <vector>

namespace game {

class EditorScene;
class KPQButton;
class MaskBtton;

// The cutting panel: a card with 14 mask colours in two rows of seven (the selector on the chosen one),
// and below them the piece count with − and + that cut the drawing automatically into that many pieces.
class ScissorTools : public EditorTools {
public:
    static constexpr int kMaskButtons = 14;
    static constexpr float kSelectSeconds = 0.2f;

    static ScissorTools* create(EditorScene* editor);

    uint8_t getSelectedMask() const { return selected_; }
    int getPieceCount() const { return pieceCount_; }
    void onMaskClick(MaskBtton* button);
    // The count follows the pieces painted by hand; nothing is cut.
    void onPieceCountChanged(int count);
    // − and +: counts below 2 are ignored; any other becomes the count and cuts the drawing.
    void changePieceCount(int delta);
    // The mask button of colour 3, where the first-use tip points.
    eng::Node* getTipsAnchor() const;
    MaskBtton* getMaskButton(int mask) const;
    eng::Label* getCountLabel() const { return countLabel_.get(); }
    KPQButton* getSubButton() const { return sub_; }
    KPQButton* getAddButton() const { return add_; }

protected:
    ScissorTools() = default;
    bool init(EditorScene* editor);

private:
    EditorScene* editor_ = nullptr;
    uint8_t selected_ = 0;
    int pieceCount_ = 4;
    std::vector<MaskBtton*> buttons_;
    eng::RefPtr<eng::Sprite> selector_;
    eng::RefPtr<eng::Label> countLabel_;
    KPQButton* sub_ = nullptr;
    KPQButton* add_ = nullptr;
};

} // namespace game
