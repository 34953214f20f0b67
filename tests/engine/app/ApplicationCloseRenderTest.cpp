/*
 * Runs the real application loop and feeds it SDL quit events from inside its frame hook. Both
 * halves push the quit on frame 2, so the frame count shows how the loop reacted. The hooks
 * capture locals by reference, so they are cleared before the test returns.
 */
#include "engine/app/Application.h"

#include "tests/support/OffscreenGL.h"

#include <SDL.h>
#include <gtest/gtest.h>

using testsupport::OffscreenGL;

namespace {

void pushQuit() {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
}

} // namespace

// A close request goes to the close hook, which decides when the loop ends; without one it ends the loop.
TEST(ApplicationClose, TheCloseHookDecidesWhenTheLoopEnds) {
    eng::Application* app = OffscreenGL::open(64, 64);
    ASSERT_TRUE(app);
    int frames = 0;
    int closes = 0;
    eng::Application::Hooks hooks;
    hooks.frame = [&](float) {
        if (++frames == 2)
            pushQuit();
    };
    hooks.close = [&] {
        // The first close pushes another quit instead of stopping, so frames pass 2 before the
        // second close calls quit().
        ++closes;
        if (closes == 2)
            app->quit();
        else
            pushQuit();
    };
    app->setHooks(hooks);
    app->run(50);
    EXPECT_EQ(closes, 2);
    EXPECT_LT(frames, 50);
    EXPECT_GT(frames, 2) << "the first close request did not end the loop";

    frames = 0;
    eng::Application::Hooks plain;
    plain.frame = [&](float) {
        if (++frames == 2)
            pushQuit();
    };
    app->setHooks(plain);
    app->run(50);
    EXPECT_EQ(frames, 2);
    app->setHooks({});
}
