#pragma once

#include "engine/base/RefPtr.h"
#include "engine/nodes/LayerColor.h"
#include "engine/scene/EventListenerTouchOneByOne.h"

#include <functional>
#include <vector>

namespace game {

// A first-use walk through a screen's controls: a 40 % black layer over everything that swallows every
// touch; for each step the control (the anchor) is lifted above the dimming and a bubble with a text
// points at it, below the anchor when it sits in the upper half of the screen, else above. A touch ending
// anywhere puts the anchor back and goes on; after the last step the completion runs and the layer
// removes itself.
class FirstUseTips : public eng::LayerColor {
public:
    static constexpr int kZOrder = 1000;
    static constexpr int kTouchPriority = -1000;
    static constexpr float kGap = 32.f;
    static constexpr float kMargin = 12.f;
    static constexpr float kArrowMargin = 56.f;
    static constexpr float kWrapWidth = 560.f;
    static constexpr uint32_t kTextColor = 0xFF47363E;

    // A layer on the running scene showing the steps in order (anchors and kString texts of equal
    // length); null when there is no scene or no step.
    static FirstUseTips* showTips(const std::vector<eng::Node*>& anchors, const std::vector<int>& texts,
                                  std::function<void()> completion = {});

    int getIndex() const { return index_; }
    eng::Node* getBubble() const { return bubble_.get(); }
    eng::Node* getArrow() const { return arrow_; }
    // Ends the current step (what a touch does).
    void next();

protected:
    FirstUseTips() = default;
    ~FirstUseTips() override;
    bool init(const std::vector<eng::Node*>& anchors, const std::vector<int>& texts,
              std::function<void()> completion);

private:
    void showStep();
    void restoreAnchor();

    std::vector<eng::RefPtr<eng::Node>> anchors_;
    std::vector<int> texts_;
    int index_ = -1;
    eng::RefPtr<eng::Node> formerParent_;
    eng::Vec2 formerPosition_;
    int formerZOrder_ = 0;
    eng::RefPtr<eng::Node> bubble_;
    eng::Node* arrow_ = nullptr;
    std::function<void()> completion_;
    eng::RefPtr<eng::EventListenerTouchOneByOne> listener_;
};

} // namespace game
