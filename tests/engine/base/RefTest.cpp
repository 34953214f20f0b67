/*
 * Checks reference counting, the autorelease pool and RefPtr by watching when objects die. Counted
 * keeps a static tally of live instances, which each test resets before it creates any. Objects
 * start with one reference; autorelease() leaves that reference for the current pool to drop at
 * its next drain, and a RefPtr adds one of its own.
 */
#include "engine/base/Ref.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/RefPtr.h"

#include <gtest/gtest.h>

using namespace eng;

namespace {

// Counts how many instances are alive, so a test can see exactly when one is destroyed.
class Counted : public Ref {
public:
    static int alive;
    // The caller gets a borrowed pointer: the pool holds the single reference, so the object must
    // be retained to outlive the drain.
    static Counted* create() {
        auto* object = new Counted();
        object->autorelease();
        return object;
    }
    Counted() { ++alive; }
    ~Counted() override { --alive; }
};
int Counted::alive = 0;

} // namespace

TEST(AutoreleasePool, CreatedObjectLivesUntilTheDrain) {
    Counted::alive = 0;
    {
        AutoreleasePool pool;
        Counted* object = Counted::create();
        EXPECT_EQ(object->referenceCount(), 1u);
        EXPECT_TRUE(pool.contains(object));
        pool.drain();
        EXPECT_EQ(Counted::alive, 0);
    }
}

TEST(AutoreleasePool, RetainedObjectOutlivesTheDrain) {
    Counted::alive = 0;
    RefPtr<Counted> kept;
    {
        AutoreleasePool pool;
        kept = Counted::create();
        // One reference belongs to the pool and one to kept; leaving the scope drops the pool's.
        EXPECT_EQ(kept->referenceCount(), 2u);
    }
    EXPECT_EQ(Counted::alive, 1);
    EXPECT_EQ(kept->referenceCount(), 1u);
    kept = nullptr;
    EXPECT_EQ(Counted::alive, 0);
}

TEST(AutoreleasePool, ObjectsAutoreleasedDuringADrainWaitForTheNext) {
    Counted::alive = 0;
    AutoreleasePool pool;
    // A destructor that autoreleases another object, as a node releasing its children might.
    struct Chain : Ref {
        RefPtr<Counted> next;
        // retain() takes the count from 1 to 2 and autorelease() assigns one of these to the pool.
        // The member's own destructor then drops the other, leaving the object alive with the pool
        // as sole owner.
        ~Chain() override { next->retain(), next->autorelease(); }
    };
    auto* chain = new Chain();
    chain->next = new Counted();
    chain->next->release(); // the RefPtr is now the only owner
    chain->autorelease();
    pool.drain();
    // The first drain destroyed the chain, and the object added meanwhile is now the pool's one
    // entry.
    EXPECT_EQ(Counted::alive, 1);
    EXPECT_EQ(pool.size(), 1u);
    pool.drain();
    EXPECT_EQ(Counted::alive, 0);
}

TEST(AutoreleasePool, ScopedPoolsNestAndDrainOnExit) {
    Counted::alive = 0;
    AutoreleasePool outer;
    {
        AutoreleasePool inner;
        EXPECT_EQ(&AutoreleasePool::current(), &inner);
        Counted::create();
        EXPECT_EQ(Counted::alive, 1);
    }
    EXPECT_EQ(Counted::alive, 0);
    EXPECT_EQ(&AutoreleasePool::current(), &outer);
}

TEST(RefPtr, CopiesMovesAndResetsKeepTheCountExact) {
    Counted::alive = 0;
    auto* raw = new Counted();
    {
        RefPtr<Counted> a(raw);
        raw->release(); // a holds the only reference
        RefPtr<Counted> b = a;
        EXPECT_EQ(raw->referenceCount(), 2u);
        // Moving hands over b's reference, so the count stays at 2 and b is left empty.
        RefPtr<Counted> c = std::move(b);
        EXPECT_FALSE(b);
        EXPECT_EQ(raw->referenceCount(), 2u);
        c = c; // self-assignment keeps the object
        EXPECT_EQ(raw->referenceCount(), 2u);
        c.reset();
        EXPECT_EQ(raw->referenceCount(), 1u);
        EXPECT_EQ(Counted::alive, 1);
    }
    EXPECT_EQ(Counted::alive, 0);
}
