#pragma once

#include "engine/base/RefPtr.h"
#include "engine/nodes/LayerColor.h"
#include "engine/ui/ScrollView.h"

namespace game {

// The horizontally scrolling strip at the bottom of a puzzle screen: a scroll view the width of the screen
// that bounces at its ends, with its own background, a track along its top edge and a white thumb on the
// track showing which part of the strip is in view. The three decorations are siblings of the strip (added
// to its parent when it enters), so they draw behind whatever the parent puts above the strip.
class BasicShapeDrawer : public eng::ScrollView {
public:
    static constexpr float kBaseHeight = 434.f;
    static constexpr float kTrackHeight = 8.f;
    static constexpr float kThumbWidth = 176.f;
    static constexpr int kZBackground = 8;
    static constexpr int kZTrack = 9;

    // 434 points on the 1334-point reference screen, growing by half of any extra height.
    static float getTrayHeight();

    // Scrolls and keeps the thumb in step.
    void moveInnerContainer(eng::Vec2 delta, bool reachedBoundary) override;
    // Places the thumb for a container at x = `offset`; hidden while everything fits in the view.
    void updateScrollBar(float offset);

    eng::LayerColor* getBackgroundLayer() const { return background_.get(); }
    eng::LayerColor* getTrack() const { return track_.get(); }
    eng::LayerColor* getThumb() const { return thumb_.get(); }

    void onEnter() override;

protected:
    BasicShapeDrawer() = default;
    bool init() override;

private:
    eng::RefPtr<eng::LayerColor> background_;
    eng::RefPtr<eng::LayerColor> track_;
    eng::RefPtr<eng::LayerColor> thumb_;
};

} // namespace game
