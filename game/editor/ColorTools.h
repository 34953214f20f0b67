#pragma once

#include "engine/base/RefPtr.h"
#include "engine/nodes/Sprite.h"
#include "engine/scene/Node.h"

#include <cstdint>
#include <vector>

namespace game {

class ColorButton;
class DrawTools;
class EditorScene;

// The palette tab: 21 ColorButtons (the eraser and the 20 colours) in three rows of seven, with the
// selector on the chosen one (colour 1 at first). The eraser is greyed and untouchable on frames after
// the first, where blocks can only be recoloured.
class ColorTools : public eng::Node {
public:
    static constexpr float kHeight = 312.f;
    static constexpr float kSelectSeconds = 0.2f;

    static ColorTools* create(DrawTools* tools, EditorScene* editor);

    uint8_t getSelectedColor() const { return selected_; }
    void onColorClick(ColorButton* button);
    void show();
    void dismiss();
    void setEraserEnabled(bool enabled);
    bool isEraserEnabled() const;
    ColorButton* getButton(int color) const;
    eng::Sprite* getSelector() const { return selector_.get(); }

protected:
    ColorTools() = default;
    bool init(DrawTools* tools, EditorScene* editor);

private:
    DrawTools* tools_ = nullptr;
    EditorScene* editor_ = nullptr;
    uint8_t selected_ = 1;
    std::vector<ColorButton*> buttons_;
    eng::RefPtr<eng::Sprite> selector_;
};

} // namespace game
