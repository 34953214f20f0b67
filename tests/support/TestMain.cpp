#include "game/shell/GameWiring.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    // Every suite meets the game's classes connected as the game's start-up connects them.
    game::installGameWiring();
    return RUN_ALL_TESTS();
}
