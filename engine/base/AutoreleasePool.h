#pragma once

#include <cstddef>
#include <vector>

namespace eng {

class Ref;

// Objects handed over with `Ref::autorelease()` are released when the pool is drained. The director
// drains the main pool after every frame. A scoped pool (constructed on the stack) becomes the current
// one until it goes away and drains itself then, which tests and tools use outside the frame loop.
class AutoreleasePool {
public:
    AutoreleasePool();
    ~AutoreleasePool();
    AutoreleasePool(const AutoreleasePool&) = delete;
    AutoreleasePool& operator=(const AutoreleasePool&) = delete;

    // The innermost scoped pool, or the process-wide main pool.
    static AutoreleasePool& current();
    static AutoreleasePool& main();

    void addObject(Ref* object);
    bool contains(const Ref* object) const;
    std::size_t size() const { return objects_.size(); }

    // Releases every object added before the call; objects autoreleased while draining wait for the next
    // drain.
    void drain();

private:
    struct MainTag {};
    explicit AutoreleasePool(MainTag) {}

    std::vector<Ref*> objects_;
    bool scoped_ = false;
};

} // namespace eng
