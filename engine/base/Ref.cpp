/*
 * Works on a plain, non-atomic count: the release that reaches zero deletes the object, while
 * `autorelease` leaves the count alone and defers one release to the pool.
 */
#include "engine/base/Ref.h"

#include "engine/base/AutoreleasePool.h"

#include <cassert>

namespace eng {

Ref::~Ref() = default;

void Ref::retain() {
    assert(referenceCount_ > 0 && "retain on an object that is already being destroyed");
    ++referenceCount_;
}

void Ref::release() {
    assert(referenceCount_ > 0 && "release without a matching reference");
    if (--referenceCount_ == 0)
        delete this;
}

Ref* Ref::autorelease() {
    AutoreleasePool::current().addObject(this);
    return this;
}

} // namespace eng
