/*
 * Opens an SDL window with a GL ES 2 context, and turns shader sources and pixel bytes into a
 * linked program and a texture. The two free functions act on whichever context is current, so a
 * window's `open` has to succeed before they are called. What they return is left in use or bound,
 * and the caller deletes it.
 */
#include "bench/BareGL.h"

#include <cstdio>
#include <utility>

namespace bench {

BareGLWindow::~BareGLWindow() {
    if (context_)
        SDL_GL_DeleteContext(context_);
    if (window_)
        SDL_DestroyWindow(window_);
}

bool BareGLWindow::open(const char* title, int x, int y, int width, int height, Uint32 windowFlags) {
    // SDL reads these attributes when it creates the window and context, so they come first.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    window_ = SDL_CreateWindow(title, x, y, width, height, windowFlags | SDL_WINDOW_OPENGL);
    context_ = window_ ? SDL_GL_CreateContext(window_) : nullptr;
    if (!context_) {
        std::fprintf(stderr, "%s: no GL ES 2 context: %s\n", title, SDL_GetError());
        return false;
    }
    makeCurrent();
    SDL_GL_SetSwapInterval(0);
    return true;
}

GLuint linkProgram(const char* vertex, const char* fragment, std::initializer_list<const char*> attributes) {
    GLuint program = glCreateProgram();
    for (auto [type, source] : {std::pair{GLenum(GL_VERTEX_SHADER), vertex}, {GL_FRAGMENT_SHADER, fragment}}) {
        GLuint shader = glCreateShader(type);
        glShaderSource(shader, 1, &source, nullptr);
        glCompileShader(shader);
        glAttachShader(program, shader);
        // An attached shader is only marked for deletion here; it goes when the program does.
        glDeleteShader(shader);
    }
    GLuint location = 0;
    // Locations take effect at link time, so they are bound before it: {"a_position", "a_uv"}
    // gives 0 and 1.
    for (const char* attribute : attributes)
        glBindAttribLocation(program, location++, attribute);
    glLinkProgram(program);
    GLint linked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (!linked) {
        glDeleteProgram(program);
        return 0;
    }
    glUseProgram(program);
    return program;
}

GLuint uploadTexture(int size, const uint8_t* pixels, GLint filter) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, size, size, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return texture;
}

} // namespace bench
