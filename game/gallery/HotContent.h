#pragma once

#include "game/ui/SubTabView.h"

namespace game {

// The popular tab: "POPULAR" (the popular levels under the recommended artists) and "RECENT" (the newest
// levels).
class HotContent : public SubTabView {
public:
    static HotContent* create();

protected:
    HotContent() = default;
    eng::Node* createContent(int index) override;
};

} // namespace game
