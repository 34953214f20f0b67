// The puzzle model's hot paths: cutting a full editor picture, the border of a full picture, and an
// animation frame of a picture recoloured in place against rebuilding its squares (the baseline).
#include "game/model/AutoCutter.h"
#include "game/model/LevelDataInternal.h"
#include "game/model/Palette.h"
#include "game/ui/PixelDraw.h"

#include "engine/base/AutoreleasePool.h"
#include "engine/base/RefPtr.h"

#include <benchmark/benchmark.h>

using namespace game;

namespace {

// The editor's whole 16 x 18 canvas: 288 cells.
std::set<IVec2> fullCanvas() {
    std::set<IVec2> cells;
    for (int y = 0; y < 18; ++y)
        for (int x = 0; x < 16; ++x)
            cells.insert({x, y});
    return cells;
}

void BM_AutoCutFullCanvasInto22(benchmark::State& state) {
    const std::set<IVec2> cells = fullCanvas();
    std::mt19937 random(5489);
    for (auto _ : state) {
        PieceMap out;
        benchmark::DoNotOptimize(AutoCutter::cut(cells, 22, out, &random));
    }
}
BENCHMARK(BM_AutoCutFullCanvasInto22);

void BM_BorderOfFullCanvas(benchmark::State& state) {
    eng::AutoreleasePool pool;
    eng::RefPtr<LevelDataInternal> picture(LevelDataInternal::create());
    ShapeData& shape = picture->addShape();
    for (IVec2 c : fullCanvas())
        shape.blocks.push_back({c.x, c.y, {1}});
    for (auto _ : state)
        benchmark::DoNotOptimize(picture->getBorder());
}
BENCHMARK(BM_BorderOfFullCanvas);

// Baseline: an animation frame drawn by clearing and adding every square again.
void BM_FrameRebuilt(benchmark::State& state) {
    eng::AutoreleasePool pool;
    eng::RefPtr<PixelDraw> pixels(PixelDraw::create({0, 0}, 42.f));
    const std::set<IVec2> cells = fullCanvas();
    int frame = 0;
    for (auto _ : state) {
        pixels->reset();
        for (IVec2 c : cells)
            pixels->drawPixel(c, getDrawColor(1 + (frame + c.x) % 20));
        ++frame;
    }
}
BENCHMARK(BM_FrameRebuilt);

void BM_FrameRecolouredInPlace(benchmark::State& state) {
    eng::AutoreleasePool pool;
    eng::RefPtr<PixelDraw> pixels(PixelDraw::create({0, 0}, 42.f));
    const std::set<IVec2> cells = fullCanvas();
    pixels->setPixelCount(cells.size());
    for (IVec2 c : cells)
        pixels->drawPixel(c, getDrawColor(1));
    int frame = 0;
    for (auto _ : state) {
        for (IVec2 c : cells)
            pixels->drawPixel(c, getDrawColor(1 + (frame + c.x) % 20));
        ++frame;
    }
}
BENCHMARK(BM_FrameRecolouredInPlace);

} // namespace
