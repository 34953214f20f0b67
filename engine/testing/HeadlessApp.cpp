#include "engine/testing/HeadlessApp.h"

#include "engine/base/AutoreleasePool.h"
#include "engine/base/BackgroundWork.h"
#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/nodes/LabelCache.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/NullRenderBackend.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/Scene.h"

#include <cassert>
#include <cmath>
#include <cstdlib>
#include <filesystem>

namespace eng {
namespace {

// Manual time starts here (2026-01-01 00:00:00 UTC) unless the caller set manual time already.
constexpr double kStartWallSeconds = 1767225600.0;
constexpr int64_t kStartMonotonicNanos = 1'000'000'000;

bool instanceExists = false;

std::string makeTemporaryDirectory() {
    std::error_code error;
    std::string pattern = (std::filesystem::temp_directory_path(error) / "tessaly-headless-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        logError("HeadlessApp: cannot make a temporary directory");
        std::abort();
    }
    return pattern + "/";
}

} // namespace

HeadlessApp::HeadlessApp(Size designSize) : director_(Director::getInstance()) {
    assert(!instanceExists && "only one HeadlessApp at a time");
    instanceExists = true;

    clockWasManual_ = Clock::isManual();
    if (clockWasManual_) {
        previousWall_ = Clock::now();
        previousMonotonic_ = Clock::monotonicNanos();
    } else {
        Clock::setManual(kStartWallSeconds, kStartMonotonicNanos);
    }

    director_->reset();
    director_->setDesignResolutionSize(designSize);
    director_->setFrameSize(designSize);
    previousBackend_ = RenderBackend::current();
    renderBackend_ = std::make_unique<NullRenderBackend>();
    renderer_ = std::make_unique<Renderer>(renderBackend_.get());
    renderer_->setSurface(int(designSize.width), int(designSize.height), designSize);
    director_->setRenderer(renderer_.get());

    writablePath_ = makeTemporaryDirectory();
    FileUtils& files = FileUtils::getInstance();
    previousWritablePath_ = files.getWritablePath();
    files.setWritablePath(writablePath_);
}

HeadlessApp::~HeadlessApp() {
    runUntilIdle();
    director_->reset();
    // Textures of this run belong to its null backend; the next run starts with empty caches.
    SpriteFrameCache::getInstance().removeSpriteFrames();
    TextureCache::getInstance().removeAllTextures();
    LabelCache::getInstance().clear();
    AutoreleasePool::main().drain();
    // What the last frames posted belongs to this run; the next one starts with an empty queue.
    MainThreadQueue::shared().drain();

    FileUtils::getInstance().setWritablePath(previousWritablePath_);
    std::error_code ignored;
    std::filesystem::remove_all(writablePath_, ignored);

    renderer_.reset();
    RenderBackend::setCurrent(previousBackend_);
    renderBackend_.reset();

    if (clockWasManual_)
        Clock::setManual(previousWall_, previousMonotonic_);
    else
        Clock::useSystemTime();
    instanceExists = false;
}

void HeadlessApp::runScene(Scene* scene) {
    if (director_->getRunningScene())
        director_->replaceScene(scene);
    else
        director_->runWithScene(scene);
}

Scene* HeadlessApp::runningScene() const {
    return director_->getRunningScene();
}

void HeadlessApp::advance(double seconds) {
    if (!(seconds > 0.0))
        return;
    // Frame boundaries are whole nanoseconds from the start, so the steps add up to the total exactly.
    const double startWall = Clock::now();
    // Whole nanoseconds of all the time asked for so far, so that many short calls (tick) add up as
    // exactly as one long one.
    requestedNanos_ += seconds * 1e9;
    const int64_t total = std::llround(requestedNanos_) - deliveredNanos_;
    deliveredNanos_ += total;
    const double frameNanos = kFrameSeconds * 1e9;
    int64_t done = 0;
    for (int64_t frame = 1; done < total; ++frame) {
        int64_t boundary = std::min<int64_t>(total, std::llround(double(frame) * frameNanos));
        int64_t step = boundary - done;
        done = boundary;
        Clock::advance(double(step) / 1e9);
        director_->tick(float(double(step) / 1e9));
    }
    Clock::setNow(startWall + double(total) / 1e9);
}

void HeadlessApp::advanceFrames(int count) {
    for (int i = 0; i < count; ++i)
        tick();
}

void HeadlessApp::touchDown(Vec2 point) {
    director_->getEventDispatcher()->touchBegan(kTouchId, point);
}

void HeadlessApp::touchMove(Vec2 point) {
    director_->getEventDispatcher()->touchMoved(kTouchId, point);
}

void HeadlessApp::touchUp(Vec2 point) {
    director_->getEventDispatcher()->touchEnded(kTouchId, point);
}

void HeadlessApp::touchCancel() {
    director_->getEventDispatcher()->touchCancelled(kTouchId);
}

void HeadlessApp::tap(Vec2 point) {
    touchDown(point);
    tick();
    touchUp(point);
}

void HeadlessApp::drag(Vec2 from, Vec2 to, int steps) {
    steps = std::max(1, steps);
    touchDown(from);
    for (int i = 1; i <= steps; ++i) {
        tick();
        touchMove(i == steps ? to : from.lerp(to, float(i) / float(steps)));
    }
    tick();
    touchUp(to);
}

void HeadlessApp::pressBack() {
    director_->getEventDispatcher()->keyPressed(KeyCode::kBack);
    director_->getEventDispatcher()->keyReleased(KeyCode::kBack);
}

void HeadlessApp::pressKey(KeyCode key) {
    director_->getEventDispatcher()->keyPressed(key);
    director_->getEventDispatcher()->keyReleased(key);
}

void HeadlessApp::runUntilIdle() {
    // A completion may hand new work to a worker, so stop only after a round in which nothing ran.
    do
        BackgroundWork::waitForAll();
    while (MainThreadQueue::shared().drain() > 0);
}

} // namespace eng
