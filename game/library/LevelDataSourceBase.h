#pragma once

#include "engine/base/Ref.h"

namespace game {

// The reference-counted base of everything that delivers levels: the level lists and the big puzzles.
class LevelDataSourceBase : public eng::Ref {
public:
    ~LevelDataSourceBase() override = default;

protected:
    LevelDataSourceBase() = default;
};

} // namespace game
