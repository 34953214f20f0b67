#pragma once

#include "engine/scene/Node.h"

namespace game {

// The loading animation: the word "loading" over five coloured dots that light up one after another
// and go out together, every 1.3 seconds. A 480 x 190 node centred on the screen.
class LoadingView : public eng::Node {
public:
    static constexpr int kDotCount = 5;
    static constexpr float kCycleSeconds = 1.3f;

    static LoadingView* create();

    // Dot i (0 to 4), or null when its art is missing.
    eng::Node* getDot(int i) const;

protected:
    LoadingView() = default;
    bool init() override;
};

} // namespace game
