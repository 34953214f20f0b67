// The sprite benchmark: moving 32 x 32 sprites from one atlas in a 750 x 1334 offscreen window, drawn by
// the engine (scene graph, batching renderer, GL ES 2 backend) and, in the same run, by SDL2's own renderer
// (the opengles2 driver with batching, the same atlas texture, vsync off) as the baseline. For each it
// finds the largest sprite count whose frames (update, draw, and waiting for the GPU) stay within 1/60 s
// at the 95th percentile, and prints the ratio. Then any Google Benchmark functions registered in bench/
// run.

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Clock.h"
#include "engine/nodes/Sprite.h"
#include "engine/nodes/SpriteBatchNode.h"
#include "engine/platform/Application.h"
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
#include <random>
#include <vector>

namespace {

constexpr int kWidth = 750;
constexpr int kHeight = 1334;
constexpr int kSprite = 32;
constexpr int kAtlasColumns = 8; // 8 x 8 frames in a 256 x 256 atlas
constexpr double kFrameBudgetMs = 1000.0 / 60.0;
constexpr int kWarmupFrames = 10;
constexpr int kMeasuredFrames = 60;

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

struct Mover {
    float x, y, vx, vy;
    int frame;
};

std::vector<Mover> makeMovers(int count) {
    std::mt19937 rng(5489u);
    std::uniform_real_distribution<float> px(0.f, kWidth), py(0.f, kHeight), v(-120.f, 120.f);
    std::vector<Mover> movers(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        movers[size_t(i)] = {px(rng), py(rng), v(rng), v(rng), i % (kAtlasColumns * kAtlasColumns)};
    return movers;
}

void move(Mover& m, float dt) {
    m.x += m.vx * dt, m.y += m.vy * dt;
    if (m.x < 0.f || m.x > kWidth)
        m.vx = -m.vx;
    if (m.y < 0.f || m.y > kHeight)
        m.vy = -m.vy;
}

// The 95th percentile frame time of a run of frames.
double percentile95(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    return times[size_t(double(times.size() - 1) * 0.95)];
}

// The largest count whose frames fit the budget, by doubling and then bisecting to within 3 %.
int largestCountAt60(const std::function<double(int)>& frameTimeAt, const char* name) {
    int good = 0, bad = 0;
    for (int n = 1000;; n *= 2) {
        double ms = frameTimeAt(n);
        std::printf("  %-6s %7d sprites: %6.2f ms\n", name, n, ms);
        if (ms > kFrameBudgetMs) {
            bad = n;
            break;
        }
        good = n;
        if (n >= 1 << 22)
            return n;
    }
    while (bad - good > std::max(50, good / 33)) {
        int mid = (good + bad) / 2;
        double ms = frameTimeAt(mid);
        std::printf("  %-6s %7d sprites: %6.2f ms\n", name, mid, ms);
        (ms > kFrameBudgetMs ? bad : good) = mid;
    }
    return good;
}

int64_t now() {
    return eng::Clock::monotonicNanos();
}

// The engine: one batch node of sprites on the atlas, positions updated every frame.
int runEngine() {
    eng::Application app;
    eng::Application::Config config;
    config.windowWidth = kWidth;
    config.windowHeight = kHeight;
    config.vsync = false;
    config.hidden = true;
    if (!app.init(config))
        return -1;
    app.setDesignSize(eng::Size(kWidth, kHeight));
    eng::Renderer& renderer = app.renderer();
    renderer.setTimingEnabled(true); // waits for the GPU every frame
    std::vector<uint8_t> pixels = atlasPixels();
    eng::RefPtr<eng::Texture> atlas =
        eng::Texture::create(eng::Image(kSprite * kAtlasColumns, kSprite * kAtlasColumns, pixels));
    std::vector<eng::RefPtr<eng::SpriteFrame>> frames;
    for (int i = 0; i < kAtlasColumns * kAtlasColumns; ++i)
        frames.push_back(eng::SpriteFrame::create(atlas.get(), eng::Rect(float(i % kAtlasColumns * kSprite),
                                                                         float(i / kAtlasColumns * kSprite),
                                                                         kSprite, kSprite)));

    auto frameTimeAt = [&](int count) {
        eng::AutoreleasePool pool;
        eng::RefPtr<eng::Node> root = eng::Node::create();
        eng::SpriteBatchNode* batch = eng::SpriteBatchNode::createWithTexture(atlas.get(), size_t(count));
        root->addChild(batch);
        std::vector<Mover> movers = makeMovers(count);
        std::vector<eng::Sprite*> sprites;
        for (const Mover& m : movers) {
            eng::Sprite* sprite = eng::Sprite::createWithSpriteFrame(frames[size_t(m.frame)].get());
            batch->addSpriteChild(sprite);
            sprites.push_back(sprite);
        }
        std::vector<double> times;
        for (int f = 0; f < kWarmupFrames + kMeasuredFrames; ++f) {
            int64_t start = now();
            for (size_t i = 0; i < movers.size(); ++i) {
                move(movers[i], 1.f / 60.f);
                sprites[i]->setPosition(movers[i].x, movers[i].y);
            }
            renderer.beginFrame();
            root->visit(renderer, eng::AffineTransform::identity(), 0);
            renderer.endFrame();
            if (f >= kWarmupFrames)
                times.push_back(double(now() - start) / 1e6);
        }
        if (std::getenv("BENCH_DEBUG"))
            std::printf("    cpu %.2f gpu %.2f\n", renderer.lastFrameStats().cpuMilliseconds,
                        renderer.lastFrameStats().gpuMilliseconds);
        return percentile95(times);
    };
    int best = largestCountAt60(frameTimeAt, "engine");
    return best;
}

// The baseline: SDL2's renderer on its opengles2 driver with batching, the same atlas, vsync off.
int runSdlRenderer() {
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengles2");
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return -1;
    SDL_Window* window =
        SDL_CreateWindow("baseline", 0, 0, kWidth, kHeight, SDL_WINDOW_HIDDEN | SDL_WINDOW_OPENGL);
    SDL_Renderer* sdl = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED) : nullptr;
    if (!sdl) {
        std::fprintf(stderr, "baseline: no opengles2 renderer: %s\n", SDL_GetError());
        return -1;
    }
    SDL_RendererInfo info;
    SDL_GetRendererInfo(sdl, &info);
    std::printf("  baseline driver: %s\n", info.name);
    std::vector<uint8_t> pixels = atlasPixels();
    const int size = kSprite * kAtlasColumns;
    SDL_Texture* atlas =
        SDL_CreateTexture(sdl, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC, size, size);
    SDL_UpdateTexture(atlas, nullptr, pixels.data(), size * 4);
    SDL_SetTextureBlendMode(atlas, SDL_BLENDMODE_BLEND);

    auto frameTimeAt = [&](int count) {
        std::vector<Mover> movers = makeMovers(count);
        std::vector<double> times;
        for (int f = 0; f < kWarmupFrames + kMeasuredFrames; ++f) {
            int64_t start = now();
            SDL_SetRenderDrawColor(sdl, 0, 0, 0, 255);
            SDL_RenderClear(sdl);
            for (Mover& m : movers) {
                move(m, 1.f / 60.f);
                SDL_Rect source{m.frame % kAtlasColumns * kSprite, m.frame / kAtlasColumns * kSprite, kSprite,
                                kSprite};
                SDL_FRect dest{m.x - kSprite / 2.f, float(kHeight) - m.y - kSprite / 2.f, kSprite, kSprite};
                SDL_RenderCopyF(sdl, atlas, &source, &dest);
            }
            SDL_RenderFlush(sdl);
            glFinish(); // the renderer's context is current: wait for the GPU as the engine run does
            if (f >= kWarmupFrames)
                times.push_back(double(now() - start) / 1e6);
            SDL_RenderPresent(sdl);
        }
        return percentile95(times);
    };
    int best = largestCountAt60(frameTimeAt, "sdl");
    SDL_DestroyTexture(atlas);
    SDL_DestroyRenderer(sdl);
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return best;
}

} // namespace

int main(int argc, char** argv) {
    const char* threads = std::getenv("LP_NUM_THREADS");
    const char* roundsText = std::getenv("SPRITE_BENCH_ROUNDS");
    int rounds = roundsText ? std::max(1, std::atoi(roundsText)) : 3;
    std::printf("sprite benchmark: %d x %d, %d x %d sprites from one atlas, LP_NUM_THREADS=%s, %d rounds\n",
                kWidth, kHeight, kSprite, kSprite, threads ? threads : "(all)", rounds);
    // Each round measures both, one right after the other, so that a busy machine slows both alike; the
    // median round is the result.
    std::vector<double> ratios;
    std::vector<std::pair<int, int>> counts;
    for (int round = 0; round < rounds; ++round) {
        int engine = runEngine();
        int baseline = runSdlRenderer();
        if (engine <= 0 || baseline <= 0) {
            std::printf("sprite benchmark incomplete (engine %d, baseline %d)\n", engine, baseline);
            return 1;
        }
        std::printf("round %d: engine %d, SDL2 renderer %d, ratio %.2f\n", round + 1, engine, baseline,
                    double(engine) / double(baseline));
        ratios.push_back(double(engine) / double(baseline));
        counts.emplace_back(engine, baseline);
    }
    std::vector<size_t> order(ratios.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return ratios[a] < ratios[b]; });
    size_t median = order[order.size() / 2];
    std::printf("sprites at 60 fps (median round): engine %d, SDL2 renderer %d, ratio %.2f\n",
                counts[median].first, counts[median].second, ratios[median]);

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
