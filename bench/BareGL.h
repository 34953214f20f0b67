#pragma once

// What the bare GL ES 2 programs beside the engine share (the sprite benchmark's ceiling and the memory
// floor of a window): a window with its context, a linked program, an uploaded texture. No engine code.

#include <GLES2/gl2.h>
#include <SDL2/SDL.h>

#include <cstdint>
#include <initializer_list>

namespace bench {

// A window with a GL ES 2 context, current and not waiting for the display to swap. The attributes set
// before `open` (sizes of the colour, depth and stencil buffers) stay as they are.
class BareGLWindow {
public:
    BareGLWindow() = default;
    ~BareGLWindow();
    BareGLWindow(const BareGLWindow&) = delete;
    BareGLWindow& operator=(const BareGLWindow&) = delete;

    // False, with the reason on stderr after `title`, when there is no window or no context.
    bool open(const char* title, int x, int y, int width, int height, Uint32 windowFlags);
    void makeCurrent() const { SDL_GL_MakeCurrent(window_, context_); }
    bool isOpen() const { return context_ != nullptr; }
    SDL_Window* window() const { return window_; }

private:
    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
};

// A program of the two shaders, attribute i of `attributes` at location i, in use; 0 when it does not link.
GLuint linkProgram(const char* vertex, const char* fragment, std::initializer_list<const char*> attributes);

// A square RGBA texture of `size` texels, clamped at its edges, sampled with `filter`, bound.
GLuint uploadTexture(int size, const uint8_t* pixels, GLint filter);

} // namespace bench
