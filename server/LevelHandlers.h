#pragma once

#include "server/Router.h"

namespace server {

// Publishing, updating and deleting the player's levels, reading one level, and the level lists
// (levels/my, levels/liked, levels/recent, levels/hot, user/<id>/levels) plus the empty pack catalogue.
class LevelHandlers {
public:
    static constexpr int kListLimit = 100;
    static constexpr int kHotCandidates = 1000;

    static void addRoutes(Router& router);
    // The hot ranking: likes from other players, weighted down by age.
    static double hotScore(int64_t likes, int64_t ageSeconds);
};

} // namespace server
