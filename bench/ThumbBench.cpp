// Level thumbnails of full 16 x 18 pictures (288 cells, two frames) on the headless engine:
// - a recycled thumbnail rebound from one picture to another, reusing its sprites, against making a new
//   thumbnail for every picture (the baseline);
// - one frame of a gallery page of twelve thumbnails drawn by the renderer, each thumbnail's cells, bars and
//   shadows in one sprite batch, against the same sprites as loose children of plain nodes (the baseline).
// The frames report the draw calls they took.
#include "game/library/LevelData.h"
#include "game/model/LevelDataInternal.h"
#include "game/ui/LevelThumb.h"
#include "game/ui/LevelThumb2.h"

#include "engine/base/AutoreleasePool.h"
#include "engine/nodes/Sprite.h"
#include "engine/nodes/SpriteBatchNode.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/scene/Scene.h"
#include "engine/testing/HeadlessApp.h"

#include <benchmark/benchmark.h>

#include <memory>

using namespace game;

namespace {

constexpr int kColumns = 16;
constexpr int kRows = 18;
constexpr int kPageThumbs = 12;
const eng::Size kThumbBox(200.f, 225.f);

// The headless engine with the packaged cell sheet, for one benchmark at a time.
class Stage {
public:
    Stage() {
        auto& files = eng::FileUtils::getInstance();
        savedPaths_ = files.getSearchPaths();
        files.setSearchPaths({TESSALY_RES_DIR});
        ready_ = eng::SpriteFrameCache::getInstance().addSpriteFramesWithFile("res/v2.plist");
    }
    ~Stage() { eng::FileUtils::getInstance().setSearchPaths(savedPaths_); }
    bool ready() const { return ready_; }
    eng::HeadlessApp& app() { return app_; }

private:
    eng::HeadlessApp app_;
    std::vector<std::string> savedPaths_;
    bool ready_ = false;
};

// A whole canvas, one piece per row, colours varying by cell and frame; `seed` varies the colours.
LevelData* fullPicture(int seed) {
    LevelData* level = LevelData::create(0);
    level->data = LevelDataInternal::create();
    for (int y = 0; y < kRows; ++y) {
        ShapeData& piece = level->data->addShape();
        piece.offset = {0, y};
        for (int x = 0; x < kColumns; ++x)
            piece.blocks.push_back(
                {int8_t(x), 0, {uint8_t(1 + (x + y + seed) % 20), uint8_t(1 + (x * y + seed) % 20)}});
    }
    return level;
}

void BM_ThumbnailMadeForEachPicture(benchmark::State& state) {
    Stage stage;
    if (!stage.ready()) {
        state.SkipWithError("res/v2.plist did not load");
        return;
    }
    eng::RefPtr<LevelData> pictures[] = {eng::RefPtr<LevelData>(fullPicture(0)),
                                         eng::RefPtr<LevelData>(fullPicture(7))};
    int next = 0;
    for (auto _ : state) {
        eng::AutoreleasePool pool;
        eng::RefPtr<LevelThumb2> thumb(LevelThumb2::create(kThumbBox));
        thumb->setData(pictures[next].get());
        benchmark::DoNotOptimize(thumb->getBatch()->getChildrenCount());
        next = 1 - next;
    }
}
BENCHMARK(BM_ThumbnailMadeForEachPicture);

void BM_ThumbnailRebound(benchmark::State& state) {
    Stage stage;
    if (!stage.ready()) {
        state.SkipWithError("res/v2.plist did not load");
        return;
    }
    eng::AutoreleasePool pool;
    eng::RefPtr<LevelData> pictures[] = {eng::RefPtr<LevelData>(fullPicture(0)),
                                         eng::RefPtr<LevelData>(fullPicture(7))};
    eng::RefPtr<LevelThumb2> thumb(LevelThumb2::create(kThumbBox));
    int next = 0;
    for (auto _ : state) {
        thumb->setData(pictures[next].get());
        benchmark::DoNotOptimize(thumb->getBatch()->getChildrenCount());
        next = 1 - next;
    }
}
BENCHMARK(BM_ThumbnailRebound);

// Twelve thumbnails in a 3 x 4 grid.
eng::Scene* galleryPage(const std::vector<eng::RefPtr<LevelData>>& pictures) {
    eng::Scene* page = eng::Scene::create();
    for (int i = 0; i < kPageThumbs; ++i) {
        LevelThumb* thumb = LevelThumb::create(pictures[size_t(i)].get(), kThumbBox, 12.f, true);
        thumb->setPosition(150.f + 225.f * float(i % 3), 200.f + 300.f * float(i / 3));
        page->addChild(thumb);
    }
    return page;
}

// The same page with each thumbnail's sprites moved out of its batch into a plain node.
void unbatch(eng::Scene* page) {
    for (const auto& child : page->getChildren()) {
        auto* thumb = static_cast<LevelThumb*>(child.get());
        eng::SpriteBatchNode* batch = thumb->getBatch();
        eng::Node* loose = eng::Node::create();
        thumb->addChild(loose);
        while (!batch->getChildren().empty()) {
            eng::RefPtr<eng::Node> sprite = batch->getChildren().back();
            const int z = sprite->getLocalZOrder();
            sprite->removeFromParent();
            loose->addChild(sprite.get(), z);
        }
    }
}

void drawPageFrames(benchmark::State& state, bool batched) {
    Stage stage;
    if (!stage.ready()) {
        state.SkipWithError("res/v2.plist did not load");
        return;
    }
    eng::AutoreleasePool pool;
    std::vector<eng::RefPtr<LevelData>> pictures;
    for (int i = 0; i < kPageThumbs; ++i)
        pictures.emplace_back(fullPicture(i));
    eng::RefPtr<eng::Scene> page(galleryPage(pictures));
    if (!batched)
        unbatch(page.get());
    eng::Renderer& renderer = stage.app().renderer();
    for (auto _ : state) {
        renderer.beginFrame();
        page->visit(renderer, eng::AffineTransform::identity(), eng::Node::kFlagTransformDirty);
        renderer.endFrame();
    }
    state.counters["draw_calls"] = renderer.lastFrameStats().drawCalls;
    state.counters["quads"] = renderer.lastFrameStats().quads;
}

void BM_GalleryPageFrameLooseSprites(benchmark::State& state) {
    drawPageFrames(state, false);
}
BENCHMARK(BM_GalleryPageFrameLooseSprites);

void BM_GalleryPageFrameBatched(benchmark::State& state) {
    drawPageFrames(state, true);
}
BENCHMARK(BM_GalleryPageFrameBatched);

} // namespace
