#pragma once

#include "engine/base/Geometry.h"
#include "engine/scene/Node.h"

#include <vector>

namespace game {

class HoledBackdrop;

// The base of the editor's bottom panels: a white background the width of the screen and kDrawerHeight
// tall, sliding in from below and out again.
class EditorTools : public eng::Node {
public:
    static constexpr float kDrawerHeight = 434.f;
    static constexpr float kSlideSeconds = 0.15f;
    static constexpr uint32_t kDividerColor = 0xFFBDCCE3;
    static constexpr uint32_t kLabelColor = 0xFF97AAC6;

    // Visible, placed just below the screen, then after kSlideSeconds moved up over kSlideSeconds.
    virtual void show();
    // Moved down out of the screen over kSlideSeconds, then hidden.
    virtual void dismiss();

    // The world rectangle the white panel fills while it shows (for the screen's backdrop to leave out).
    void addPanelRect(std::vector<eng::Rect>& worldRects) const;
    HoledBackdrop* getPanel() const { return panel_; }

protected:
    EditorTools() = default;
    bool init() override;
    // The world rectangles that opaque draws on the panel fill wholly, which the panel leaves out.
    virtual void addOpaqueRects(std::vector<eng::Rect>&) const {}

private:
    HoledBackdrop* panel_ = nullptr;
};

} // namespace game
