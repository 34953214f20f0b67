#pragma once

#include "engine/base/RefPtr.h"
#include "engine/nodes/LayerColor.h"

#include <functional>
#include <vector>

namespace eng {
class EventListenerTouchOneByOne;
}

namespace game {

// A first-use tour: the screen dims, and one by one each anchor node is lifted above the dimming with a
// speech bubble of its text beside it. A touch anywhere moves on; after the last step the completion
// callback runs and the tour removes itself. The anchors go back to their parents as they were.
class FirstUseTips : public eng::LayerColor {
public:
    static constexpr int kZOrder = 1000;
    static constexpr uint8_t kDim = 102; // 40 % black
    static constexpr float kGap = 32.f;
    static constexpr float kWrapWidth = 560.f;

    // Shows the tour over the running scene; the lists have equal length (extra entries are ignored).
    // Null when there is no running scene or no step.
    // `completion` runs after the last step, as setCompletionCallback's does.
    static FirstUseTips* showTips(const std::vector<eng::Node*>& anchors, const std::vector<int>& texts,
                                  std::function<void()> completion = {});
    void setCompletionCallback(std::function<void()> callback) { done_ = std::move(callback); }

    int getIndex() const { return index_; }
    eng::Node* getBubble() const { return bubble_.get(); }
    eng::Node* getArrow() const { return arrow_.get(); }
    // Ends the current step and shows the next (or ends the tour).
    void next();

protected:
    FirstUseTips() = default;
    ~FirstUseTips() override;
    bool initWithSteps(const std::vector<eng::Node*>& anchors, const std::vector<int>& texts);

private:
    void showStep();
    void endStep();

    std::vector<eng::RefPtr<eng::Node>> anchors_;
    std::vector<int> texts_;
    int index_ = -1;
    eng::RefPtr<eng::Node> formerParent_;
    eng::Vec2 formerPosition_;
    float formerScaleX_ = 1.f, formerScaleY_ = 1.f;
    int formerZ_ = 0;
    eng::RefPtr<eng::Node> bubble_;
    eng::RefPtr<eng::Node> arrow_;
    eng::RefPtr<eng::EventListenerTouchOneByOne> listener_;
    std::function<void()> done_;
    bool finished_ = false;
};

} // namespace game
