/*
 * Feeds synthetic SDL key and drop events through the running loop and records which hooks they
 * reach. The frame hook pushes the events, and the undo and drop hooks append to local vectors
 * that are compared after the run.
 */
#include "engine/app/Application.h"

#include "tests/support/OffscreenGL.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using testsupport::OffscreenGL;

namespace {

void pushKey(SDL_Keycode key, Uint16 mod) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.keysym.sym = key;
    event.key.keysym.mod = mod;
    SDL_PushEvent(&event);
}

void pushDrop(const char* path) {
    SDL_Event event{};
    event.type = SDL_DROPFILE;
    // SDL2 expects the receiver to release a dropped path with SDL_free, so the path must come
    // from SDL_malloc; the extra byte holds the terminator.
    event.drop.file = static_cast<char*>(SDL_malloc(std::strlen(path) + 1));
    std::strcpy(event.drop.file, path);
    SDL_PushEvent(&event);
}

} // namespace

// Ctrl+Z undoes, Ctrl+Shift+Z and Ctrl+Y redo, a plain Z is no shortcut; a dropped file reaches its hook.
TEST(ApplicationEditKeys, UndoRedoShortcutsAndDroppedFiles) {
    eng::Application* app = OffscreenGL::open(64, 64);
    ASSERT_TRUE(app);
    std::vector<bool> keys;
    std::vector<std::string> files;
    int frames = 0;
    eng::Application::Hooks hooks;
    hooks.frame = [&](float) {
        // Events are queued on frame 1 and the loop quits on frame 3, which leaves time for them
        // to be handled.
        if (++frames == 1) {
            pushKey(SDLK_z, KMOD_LCTRL);
            pushKey(SDLK_z, KMOD_LCTRL | KMOD_LSHIFT);
            pushKey(SDLK_y, KMOD_RCTRL);
            pushKey(SDLK_z, KMOD_NONE);
            pushDrop("/tmp/picture.png");
        } else if (frames == 3) {
            app->quit();
        }
    };
    hooks.undoKey = [&](bool redo) { keys.push_back(redo); };
    hooks.fileDropped = [&](const std::string& path) { files.push_back(path); };
    app->setHooks(hooks);
    app->run(10);
    app->setHooks({});
    // Four key presses give three entries, since the unmodified Z adds none.
    EXPECT_EQ(keys, (std::vector<bool>{false, true, true}));
    EXPECT_EQ(files, (std::vector<std::string>{"/tmp/picture.png"}));
}
