#pragma once

#include "game/ui/SubTabView.h"

namespace game {

// The player's own tab: "CREATED" (the player's published levels), "FAVORITE" (the liked ones) and
// "MESSAGES" (likes, comments and new levels of followed players), each made when first opened.
class MineContent : public SubTabView {
public:
    static MineContent* create();

protected:
    MineContent() = default;
    eng::Node* createContent(int index) override;
};

} // namespace game
