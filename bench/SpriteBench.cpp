// The sprite benchmark: moving 32 x 32 sprites from one atlas in a 750 x 1334 offscreen window, drawn by
// the engine (scene graph, batching renderer, GL ES 2 backend) and, in the same run, by SDL2's own renderer
// (the opengles2 driver with batching, the same atlas texture, vsync off) as the baseline. For each it
// finds the largest sprite count whose frames (update, draw, and waiting for the GPU) fit in 1/60 s.
//
// Both run side by side, each in its own window and GL context, and their searches advance in lockstep
// (one engine measurement, then one baseline measurement), so that whatever else loads the machine slows
// both alike. A count's frame time is the median of 60 frames, the best of three tries: interference only
// ever adds time, so the best try is the closest to the real cost. Then any Google Benchmark functions
// registered in bench/ run.

#include "bench/BareGL.h"
#include "bench/ScreenRecording.h"
#include "bench/SolveRecording.h"
#include "engine/app/Application.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Clock.h"
#include "engine/nodes/Sprite.h"
#include "engine/nodes/SpriteBatchNode.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteFrame.h"
#include "engine/scene/Node.h"

#include <GLES2/gl2.h>
#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 750;
constexpr int kHeight = 1334;
constexpr int kSprite = 32;
constexpr int kAtlasColumns = 8; // 8 x 8 frames in a 256 x 256 atlas
// About 16.67 ms.
constexpr double kFrameBudgetMs = 1000.0 / 60.0;
constexpr int kWarmupFrames = 5;
constexpr int kMeasuredFrames = 60;
constexpr int kTries = 3;

// Frames are numbered along the rows. Each is an opaque disc on a transparent ground, its colour
// set by its number. Pixel (40, 70) is in frame 2 * 8 + 1 = 17, at (-8, -10) from the centre; 64 +
// 100 is below 15 * 15 = 225, so it is opaque, with colour (111, 204, 145). The last frame, 63,
// gives (249, 66, 191), so no channel overflows its byte.
std::vector<uint8_t> atlasPixels() {
    const int size = kSprite * kAtlasColumns;
    std::vector<uint8_t> pixels(size_t(size) * size * 4);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            int frame = (y / kSprite) * kAtlasColumns + x / kSprite;
            int lx = x % kSprite - kSprite / 2, ly = y % kSprite - kSprite / 2;
            bool inside = lx * lx + ly * ly < (kSprite / 2 - 1) * (kSprite / 2 - 1);
            uint8_t* p = pixels.data() + (size_t(y) * size + size_t(x)) * 4;
            p[0] = uint8_t(60 + frame * 3), p[1] = uint8_t(255 - frame * 3), p[2] = uint8_t(128 + frame);
            p[3] = inside ? 255 : 0;
        }
    return pixels;
}

// The position is the sprite's centre, in pixels with y pointing up; the velocity is in pixels per
// second.
struct Mover {
    float x, y, vx, vy;
    int frame;
};

// The fixed seed gives the same movers for the same count, so the three contestants draw the same
// scene. The braces evaluate their items from left to right, which keeps the order of the random
// draws fixed.
std::vector<Mover> makeMovers(int count) {
    std::mt19937 rng(5489u);
    std::uniform_real_distribution<float> px(0.f, kWidth), py(0.f, kHeight), v(-120.f, 120.f);
    std::vector<Mover> movers(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        movers[size_t(i)] = {px(rng), py(rng), v(rng), v(rng), i % (kAtlasColumns * kAtlasColumns)};
    return movers;
}

// The velocity turns round only after the centre has crossed an edge, and the next step of equal
// `dt` takes it back: at 120 pixels a second, x goes 749, 751, 749.
void move(Mover& m, float dt) {
    m.x += m.vx * dt, m.y += m.vy * dt;
    if (m.x < 0.f || m.x > kWidth)
        m.vx = -m.vx;
    if (m.y < 0.f || m.y > kHeight)
        m.vy = -m.vy;
}

// Takes a copy because it sorts. For an even count this is the upper of the two middle values,
// index 30 of 60. The list must not be empty.
double median(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

int64_t now() {
    return eng::Clock::monotonicNanos();
}

// Runs `frame` for warm-up and measured frames; the best median of several tries, in milliseconds.
double frameTime(const std::function<void()>& frame) {
    // Larger than any real median, so the first try replaces it.
    double best = 1e9;
    for (int t = 0; t < kTries; ++t) {
        std::vector<double> times;
        // Warm-up frames run in full but are not recorded. `frame` keeps its state between tries,
        // so the sprites move on through all 3 * 65 = 195 frames.
        for (int f = 0; f < kWarmupFrames + kMeasuredFrames; ++f) {
            int64_t start = now();
            frame();
            if (f >= kWarmupFrames)
                times.push_back(double(now() - start) / 1e6);
        }
        best = std::min(best, median(times));
    }
    return best;
}

// A search for the largest count within the budget: doubling from 500, then bisecting to within 3 %.
struct Search {
    const char* name;
    std::function<double(int)> measure;
    // `good` is the largest count that fitted so far and `bad` the smallest that did not; 0 means
    // none yet. Once both are set, the candidate lies between them.
    int good = 0, bad = 0, candidate = 500;
    bool done = false;

    // Makes one measurement per call and does nothing once done, so a search that ends early can
    // still be stepped along with the others.
    void step() {
        if (done)
            return;
        double ms = measure(candidate);
        std::printf("  %-6s %7d sprites: %6.2f ms\n", name, candidate, ms);
        std::fflush(stdout);
        (ms > kFrameBudgetMs ? bad : good) = candidate;
        // Nothing has been too slow yet, so keep doubling. The last count tried this way is 2 048
        // 000, as the next one, 4 096 000, is over the limit of 2 097 152; `good` then stands as
        // the result.
        if (bad == 0) {
            candidate *= 2;
            done = candidate > (1 << 21);
        } else if (bad - good <= std::max(25, good / 33)) {
            // Close enough: `good` is the answer. With 8000 good and 8250 bad the gap of 250 is
            // still above 8000 / 33 = 242, so 8125 is tried, and either outcome ends the search.
            // The floor of 25 ends it for small counts, where a 33rd would be next to nothing.
            done = true;
        } else {
            candidate = (good + bad) / 2;
        }
    }
};

// Measures the engine's path: a batch node with one sprite per mover, visited and rendered each
// frame. `open` must succeed before `measure`; the atlas and its frames are made once and shared
// by all counts.
class EngineBench {
public:
    bool open() {
        eng::Application::Config config;
        config.windowWidth = kWidth;
        config.windowHeight = kHeight;
        config.vsync = false;
        config.hidden = true;
        if (!app_.init(config))
            return false;
        // The design size equals the window size, so the movers' coordinates need no conversion.
        app_.setDesignSize(eng::Size(kWidth, kHeight));
        app_.renderer().setTimingEnabled(true); // waits for the GPU every frame
        std::vector<uint8_t> pixels = atlasPixels();
        // Nearest-neighbour sampling, as SDL2's renderer samples by default: both sample alike.
        atlas_ = eng::Texture::create(eng::Image(kSprite * kAtlasColumns, kSprite * kAtlasColumns, pixels),
                                      eng::PixelFormat::kRGBA8888, eng::TextureFilter::kNearest);
        // Frame i sits at column i % 8 and row i / 8, the numbering of atlasPixels(): frame 10
        // starts at (64, 32).
        for (int i = 0; i < kAtlasColumns * kAtlasColumns; ++i)
            frames_.push_back(eng::SpriteFrame::create(
                atlas_.get(), eng::Rect(float(i % kAtlasColumns * kSprite),
                                        float(i / kAtlasColumns * kSprite), kSprite, kSprite)));
        return true;
    }

    double measure(int count) {
        // The other contestants make their own contexts current between two calls, so the engine's
        // has to be brought back before anything is created or drawn.
        app_.makeCurrent();
        eng::AutoreleasePool pool;
        eng::RefPtr<eng::Node> root = eng::Node::create();
        eng::SpriteBatchNode* batch = eng::SpriteBatchNode::createWithTexture(atlas_.get(), size_t(count));
        root->addChild(batch);
        std::vector<Mover> movers = makeMovers(count);
        std::vector<eng::Sprite*> sprites;
        // The scene is built once per count, outside the timed frames. `sprites[i]` follows
        // `movers[i]`, so both lists must keep the same order.
        for (const Mover& m : movers) {
            eng::Sprite* sprite = eng::Sprite::createWithSpriteFrame(frames_[size_t(m.frame)].get());
            batch->addSpriteChild(sprite);
            sprites.push_back(sprite);
        }
        eng::Renderer& renderer = app_.renderer();
        return frameTime([&] {
            for (size_t i = 0; i < movers.size(); ++i) {
                move(movers[i], 1.f / 60.f);
                sprites[i]->setPosition(movers[i].x, movers[i].y);
            }
            renderer.beginFrame();
            root->visit(renderer, eng::AffineTransform::identity(), 0);
            renderer.endFrame();
        });
    }

private:
    // Declared first and so destroyed last, after the atlas and frames have been released.
    eng::Application app_;
    eng::RefPtr<eng::Texture> atlas_;
    std::vector<eng::RefPtr<eng::SpriteFrame>> frames_;
};

// Measures the same scene through SDL's renderer, with one copy call per sprite. `open` must
// succeed before `measure`.
class SdlBench {
public:
    // The texture goes first because destroying a renderer also frees its textures. Members are
    // null where `open` stopped early.
    ~SdlBench() {
        if (atlas_)
            SDL_DestroyTexture(atlas_);
        if (renderer_)
            SDL_DestroyRenderer(renderer_);
        if (window_)
            SDL_DestroyWindow(window_);
    }

    bool open() {
        // The hints are read when the renderer is created, so they have to be set before that.
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengles2");
        SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
        SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
        window_ = SDL_CreateWindow("baseline", 0, 0, kWidth, kHeight, SDL_WINDOW_HIDDEN | SDL_WINDOW_OPENGL);
        renderer_ = window_ ? SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED) : nullptr;
        if (!renderer_) {
            std::fprintf(stderr, "baseline: no opengles2 renderer: %s\n", SDL_GetError());
            return false;
        }
        SDL_RendererInfo info;
        SDL_GetRendererInfo(renderer_, &info);
        std::printf("baseline: SDL2 renderer driver %s, batching on, vsync off\n", info.name);
        std::vector<uint8_t> pixels = atlasPixels();
        const int size = kSprite * kAtlasColumns;
        // ABGR8888 names a packed 32-bit value; on a little-endian machine its bytes lie in memory
        // as R, G, B, A, the order atlasPixels() writes.
        atlas_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC, size, size);
        SDL_UpdateTexture(atlas_, nullptr, pixels.data(), size * 4);
        // These pixels keep their straight alpha, so this is the ordinary alpha blend and not the
        // premultiplied one CeilingBench uses.
        SDL_SetTextureBlendMode(atlas_, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(atlas_, SDL_ScaleModeNearest);
        return true;
    }

    double measure(int count) {
        std::vector<Mover> movers = makeMovers(count);
        return frameTime([&] {
            SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
            SDL_RenderClear(renderer_);
            for (Mover& m : movers) {
                move(m, 1.f / 60.f);
                SDL_Rect source{m.frame % kAtlasColumns * kSprite, m.frame / kAtlasColumns * kSprite, kSprite,
                                kSprite};
                // SDL's y points down and its rectangles start at the top left corner, so y is
                // flipped and half a sprite taken off: a centre at y = 100 gives a top edge at
                // 1334 - 100 - 16 = 1218.
                SDL_FRect dest{m.x - kSprite / 2.f, float(kHeight) - m.y - kSprite / 2.f, kSprite, kSprite};
                SDL_RenderCopyF(renderer_, atlas_, &source, &dest);
            }
            // With batching the copies are only queued; the flush hands them to GL, so that the
            // wait below covers this frame's work.
            SDL_RenderFlush(renderer_);
            glFinish(); // the renderer's context is current: wait for the GPU as the engine run does
        });
    }

private:
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* atlas_ = nullptr;
};

// The ceiling: a bare GL ES 2 loop with no engine at all, drawing the same quads (same atlas, same
// nearest-neighbour sampling, same blending) from one vertex buffer in one draw call per frame.
class CeilingBench {
public:
    // The names belong to this window's context, which need not be the current one by now. The
    // window itself is a member and goes after this body. Names still 0 after a failed `open` are
    // ignored by GL.
    ~CeilingBench() {
        if (window_.isOpen()) {
            window_.makeCurrent();
            glDeleteBuffers(1, &vertexBuffer_);
            glDeleteBuffers(1, &indexBuffer_);
            glDeleteTextures(1, &texture_);
            glDeleteProgram(program_);
        }
    }

    bool open() {
        if (!window_.open("ceiling", 0, 0, kWidth, kHeight, SDL_WINDOW_HIDDEN))
            return false;
        // The scale of 2 / size, less 1, takes pixels to clip space: x = 375 becomes 375 * 2 / 750
        // - 1 = 0, the middle.
        const char* vertex = "attribute vec2 a_position; attribute vec2 a_uv; varying vec2 v_uv;\n"
                             "uniform vec2 u_scale;\n"
                             "void main() { v_uv = a_uv; gl_Position = vec4(a_position * u_scale - 1.0, 0.0, 1.0); }";
        const char* fragment = "precision mediump float; varying vec2 v_uv; uniform sampler2D u_texture;\n"
                               "void main() { gl_FragColor = texture2D(u_texture, v_uv); }";
        // The order of the names sets the locations, 0 and 1, that `measure` enables and points at
        // the buffer.
        program_ = bench::linkProgram(vertex, fragment, {"a_position", "a_uv"});
        if (!program_) {
            std::fprintf(stderr, "ceiling: the shaders do not link\n");
            return false;
        }
        // Uniforms go to the program in use, which linkProgram() has just made this one.
        glUniform2f(glGetUniformLocation(program_, "u_scale"), 2.f / kWidth, 2.f / kHeight);
        glUniform1i(glGetUniformLocation(program_, "u_texture"), 0);
        // The atlas premultiplied, as the engine uploads it, blended as (one, 1 - source alpha).
        std::vector<uint8_t> pixels = atlasPixels();
        // Alpha here is either 0 or 255, so a colour becomes black or stays as it was.
        for (size_t i = 0; i < pixels.size(); i += 4)
            for (int c = 0; c < 3; ++c)
                pixels[i + size_t(c)] = uint8_t(pixels[i + size_t(c)] * pixels[i + 3] / 255);
        texture_ = bench::uploadTexture(kSprite * kAtlasColumns, pixels.data(), GL_NEAREST);
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glGenBuffers(1, &vertexBuffer_);
        glGenBuffers(1, &indexBuffer_);
        glViewport(0, 0, kWidth, kHeight);
        return true;
    }

    double measure(int count) {
        window_.makeCurrent();
        std::vector<Mover> movers = makeMovers(count);
        // Four corners of four floats each: x, y, u, v.
        std::vector<float> vertices(size_t(count) * 16);
        // 32-bit indices need an extension in GL ES 2: draw in runs of 16 384 quads with 16-bit indices.
        constexpr int kRun = 16384;
        std::vector<uint16_t> indices(size_t(kRun) * 6);
        // A run has 16 384 * 4 = 65 536 vertices, so its last index, 65 535, just fits 16 bits.
        // The corners go lower left, lower right, upper left, upper right, and the two triangles
        // share the diagonal between the middle two.
        for (int q = 0; q < kRun; ++q) {
            const uint16_t b = uint16_t(q * 4);
            const uint16_t quad[6] = {b, uint16_t(b + 1), uint16_t(b + 2), uint16_t(b + 2), uint16_t(b + 1),
                                      uint16_t(b + 3)};
            std::copy(quad, quad + 6, indices.begin() + q * 6);
        }
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * 2), indices.data(), GL_STATIC_DRAW);
        // This binding stays for all the frames below: both the upload and the attribute pointers
        // refer to it.
        glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
        glEnableVertexAttribArray(0);
        glEnableVertexAttribArray(1);
        const float texel = 1.f / float(kSprite * kAtlasColumns);
        return frameTime([&] {
            float* v = vertices.data();
            for (Mover& m : movers) {
                move(m, 1.f / 60.f);
                // Frame 10 is at column 2, row 1: u runs from 0.25 to 0.375 and v from 0.125 to
                // 0.25.
                const float u0 = float(m.frame % kAtlasColumns * kSprite) * texel, u1 = u0 + kSprite * texel;
                const float v0 = float(m.frame / kAtlasColumns * kSprite) * texel, v1 = v0 + kSprite * texel;
                const float x0 = m.x - kSprite / 2.f, x1 = x0 + kSprite, y0 = m.y - kSprite / 2.f, y1 = y0 + kSprite;
                // The atlas's first row is at v = 0 and is the top of a frame, while y points up
                // here, so the lower corners take `v1`.
                const float quad[16] = {x0, y0, u0, v1, x1, y0, u1, v1, x0, y1, u0, v0, x1, y1, u1, v0};
                std::copy(quad, quad + 16, v);
                v += 16;
            }
            glClearColor(0.f, 0.f, 0.f, 1.f);
            glClear(GL_COLOR_BUFFER_BIT);
            glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(float)), vertices.data(),
                         GL_STREAM_DRAW);
            // Each run uses the same indices from 0, so it is the attribute pointers that move on.
            // 20 000 sprites make runs of 16 384 and 3616, the second starting 16 384 * 64 = 1 048
            // 576 bytes in.
            for (int first = 0; first < count; first += kRun) {
                const int n = std::min(kRun, count - first);
                const size_t offset = size_t(first) * 16 * sizeof(float);
                glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 16, reinterpret_cast<const void*>(offset));
                // A vertex is 16 bytes, with its texture coordinates after the 8 bytes of
                // position.
                glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 16, reinterpret_cast<const void*>(offset + 8));
                glDrawElements(GL_TRIANGLES, n * 6, GL_UNSIGNED_SHORT, nullptr);
            }
            glFinish();
        });
    }

private:
    bench::BareGLWindow window_;
    GLuint program_ = 0, texture_ = 0, vertexBuffer_ = 0, indexBuffer_ = 0;
};

} // namespace

// The three recording modes need exactly two arguments after the option and return without
// benchmarking. Any other command line runs the sprite benchmark first and is then passed to
// Google Benchmark.
int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--make-solve-recording")
        return makeSolveRecording(argv[2], argv[3]);
    if (argc == 4 && std::string(argv[1]) == "--make-screen-recording")
        return makeScreenRecording(argv[2], argv[3]);
    if (argc == 4 && std::string(argv[1]) == "--draw-breakdown")
        return makeScreenRecording(argv[2], argv[3], true);
    const char* threads = std::getenv("LP_NUM_THREADS");
    std::printf("sprite benchmark: %d x %d window, %d x %d sprites from one atlas, LP_NUM_THREADS=%s\n",
                kWidth, kHeight, kSprite, kSprite, threads ? threads : "(all)");
    // Held by pointer so that they can be destroyed before the Google Benchmark functions run.
    auto engine = std::make_unique<EngineBench>();
    auto sdl = std::make_unique<SdlBench>();
    auto ceiling = std::make_unique<CeilingBench>();
    if (!engine->open() || !sdl->open() || !ceiling->open()) {
        std::printf("sprite benchmark incomplete: no GL ES 2 context\n");
        return 1;
    }
    // The searches refer to these pointers, so none may be stepped after the resets below.
    Search engineSearch{"engine", [&](int n) { return engine->measure(n); }};
    Search sdlSearch{"sdl", [&](int n) { return sdl->measure(n); }};
    Search ceilingSearch{"bare", [&](int n) { return ceiling->measure(n); }};
    while (!engineSearch.done || !sdlSearch.done || !ceilingSearch.done) {
        engineSearch.step();
        sdlSearch.step();
        ceilingSearch.step();
    }
    // A count of 0 means that not even the smallest candidate fitted; the ratio is then given as 0
    // instead of dividing by it.
    auto ratio = [](int a, int b) { return b > 0 ? double(a) / double(b) : 0.0; };
    std::printf("sprites at 60 fps: engine %d, SDL2 renderer %d, bare GL ES 2 loop %d; engine / SDL2 %.2f, "
                "engine / bare %.2f\n",
                engineSearch.good, sdlSearch.good, ceilingSearch.good, ratio(engineSearch.good, sdlSearch.good),
                ratio(engineSearch.good, ceilingSearch.good));
    // Closed in the reverse of the order they were opened.
    ceiling.reset();
    sdl.reset();
    engine.reset();

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
