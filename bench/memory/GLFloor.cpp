// The memory floor of a window: the smallest SDL2 + GL ES 2 program that draws, measured the way the game
// is (maximum resident set), so that the game's own share of its peak can be told from what the window,
// the GL stack and the software rasteriser cost before the game loads anything.
//
//   SDL_VIDEODRIVER=offscreen LP_NUM_THREADS=2 build/bin/tessaly_gl_floor [--frames N] [--window WxH]
//       [--depth BITS] [--stencil BITS] [--textures MB] [--programs N]
//
// It opens the window with the game's GL attributes (depth 24 and stencil 8 unless told otherwise), draws
// one textured, blended quad a frame for N frames (120 by default) waiting for the GPU each frame, and
// prints the peak and the resident set split by what the pages hold. --textures MB uploads that many
// megabytes of 1024 x 1024 RGBA textures and draws each once (what a sheet costs the driver); --programs N
// links N distinct shader programs and draws with each (what a program costs the shader compiler).

#include "bench/BareGL.h"
#include "engine/platform/MemoryUsage.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Options {
    int frames = 120;
    int width = 750;
    int height = 1334;
    int depth = 24;
    int stencil = 8;
    int textureMegabytes = 0;
    int programs = 1;
};

bool parse(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        std::string flag = argv[i];
        if (i + 1 >= argc)
            return false;
        const char* value = argv[++i];
        if (flag == "--frames")
            options.frames = std::atoi(value);
        else if (flag == "--depth")
            options.depth = std::atoi(value);
        else if (flag == "--stencil")
            options.stencil = std::atoi(value);
        else if (flag == "--textures")
            options.textureMegabytes = std::atoi(value);
        else if (flag == "--programs")
            options.programs = std::atoi(value);
        else if (flag == "--window") {
            if (std::sscanf(value, "%dx%d", &options.width, &options.height) != 2)
                return false;
        } else {
            return false;
        }
    }
    return options.frames > 0 && options.width > 0 && options.height > 0 && options.programs > 0;
}

// A textured program; `variant` changes the fragment shader's arithmetic so each one compiles apart.
GLuint makeProgram(int variant) {
    const char* vertex = "attribute vec2 a_position; varying vec2 v_uv;\n"
                         "void main() { v_uv = a_position * 0.5 + 0.5; gl_Position = vec4(a_position, 0.0, 1.0); }";
    std::string fragment = "precision mediump float; varying vec2 v_uv; uniform sampler2D u_texture;\n"
                           "void main() { gl_FragColor = texture2D(u_texture, v_uv) * " +
                           std::to_string(1.0 - variant * 0.001) + "; }";
    GLuint program = bench::linkProgram(vertex, fragment.c_str(), {"a_position"});
    if (program)
        glUniform1i(glGetUniformLocation(program, "u_texture"), 0);
    return program;
}

GLuint makeTexture(int size, uint8_t shade) {
    std::vector<uint8_t> pixels(size_t(size) * size_t(size) * 4, shade);
    return bench::uploadTexture(size, pixels.data(), GL_LINEAR);
}

void drawQuad() {
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

// Opens the window and draws, then prints the figures.
int run(const Options& options) {
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, options.depth);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, options.stencil);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    bench::BareGLWindow window;
    if (!window.open("gl floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.width, options.height,
                     SDL_WINDOW_SHOWN))
        return 1;
    int depthBits = 0, stencilBits = 0;
    SDL_GL_GetAttribute(SDL_GL_DEPTH_SIZE, &depthBits);
    SDL_GL_GetAttribute(SDL_GL_STENCIL_SIZE, &stencilBits);

    std::vector<GLuint> programs;
    for (int i = 0; i < options.programs; ++i)
        if (GLuint program = makeProgram(i))
            programs.push_back(program);
    if (programs.empty()) {
        std::fprintf(stderr, "gl floor: the shaders do not link\n");
        return 1;
    }
    const float quad[8] = {-0.5f, -0.5f, 0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f};
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glViewport(0, 0, options.width, options.height);

    GLuint texture = makeTexture(64, 200);
    // Each 1024 x 1024 RGBA texture is 4 MB as uploaded.
    std::vector<GLuint> sheets;
    for (int mb = 0; mb < options.textureMegabytes; mb += 4) {
        sheets.push_back(makeTexture(1024, uint8_t(100 + sheets.size())));
        drawQuad();
    }
    for (int frame = 0; frame < options.frames; ++frame) {
        glClearColor(0.2f, 0.3f, 0.4f, 1.f);
        glClear(GL_COLOR_BUFFER_BIT);
        for (GLuint program : programs) {
            glUseProgram(program);
            glBindTexture(GL_TEXTURE_2D, texture);
            drawQuad();
        }
        for (GLuint sheet : sheets) {
            glBindTexture(GL_TEXTURE_2D, sheet);
            drawQuad();
        }
        SDL_GL_SwapWindow(window.window());
        glFinish();
    }
    eng::MemoryUsage usage = eng::MemoryUsage::read();
    std::printf("gl floor: %dx%d, depth %d, stencil %d, %zu programs, %zu MB of textures, %d frames, "
                "LP_NUM_THREADS=%s\n%s",
                options.width, options.height, depthBits, stencilBits, programs.size(), sheets.size() * 4,
                options.frames, std::getenv("LP_NUM_THREADS") ? std::getenv("LP_NUM_THREADS") : "(all)",
                usage.report().c_str());
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parse(argc, argv, options)) {
        std::fprintf(stderr, "usage: tessaly_gl_floor [--frames N] [--window WxH] [--depth BITS] "
                             "[--stencil BITS] [--textures MB] [--programs N]\n");
        return 2;
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "gl floor: SDL video failed: %s\n", SDL_GetError());
        return 1;
    }
    const int status = run(options);
    SDL_Quit();
    return status;
}
