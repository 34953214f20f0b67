/*
 * Collects references to be dropped later and releases them in one go when a pool drains. Scoped
 * pools sit on one shared stack, so they must be destroyed in the reverse order of their
 * construction.
 */
#include "engine/base/AutoreleasePool.h"

#include "engine/base/Ref.h"

#include <algorithm>
#include <cassert>

namespace eng {
namespace {

std::vector<AutoreleasePool*>& scopedPools() {
    static std::vector<AutoreleasePool*> pools;
    return pools;
}

} // namespace

AutoreleasePool::AutoreleasePool() : scoped_(true) { scopedPools().push_back(this); }

AutoreleasePool::~AutoreleasePool() {
    if (!scoped_)
        return;
    drain();
    auto& pools = scopedPools();
    assert(!pools.empty() && pools.back() == this && "scoped autorelease pools must nest");
    pools.pop_back();
}

AutoreleasePool& AutoreleasePool::main() {
    // Allocated once and never deleted, so it stays usable while other statics are being
    // destroyed.
    static AutoreleasePool* pool = new AutoreleasePool(MainTag{});
    return *pool;
}

AutoreleasePool& AutoreleasePool::current() {
    auto& pools = scopedPools();
    return pools.empty() ? main() : *pools.back();
}

// Each entry stands for one reference, so an object added twice is released twice.
void AutoreleasePool::addObject(Ref* object) { objects_.push_back(object); }

bool AutoreleasePool::contains(const Ref* object) const {
    return std::find(objects_.begin(), objects_.end(), object) != objects_.end();
}

void AutoreleasePool::drain() {
    std::vector<Ref*> releasing;
    // A release can run a destructor that autoreleases more objects; swapping first keeps such
    // additions from changing the vector being walked.
    releasing.swap(objects_);
    for (Ref* object : releasing)
        object->release();
}

} // namespace eng
