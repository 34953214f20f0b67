/*
 * Checks the basic value types (colours, rectangles, affine transforms) and the clock against
 * hand-computed results. The value types need no setup, while the clock is global state that its
 * test must hand back to system time.
 */
#include "engine/base/Geometry.h"
#include "engine/base/AffineTransform.h"
#include "engine/base/Clock.h"
#include "engine/base/Color.h"

#include <gtest/gtest.h>

using namespace eng;

TEST(Color, ArgbWordsRoundTripThroughBytes) {
    const uint32_t words[] = {0xFFD1DEF2, 0x00000000, 0x80FF0000, 0xFF333333, 0x0A0B0C0D};
    for (uint32_t word : words) {
        Color4B c = Color4B::fromArgb(word);
        EXPECT_EQ(c.toArgb(), word) << std::hex << word;
        EXPECT_EQ(Color4F::fromArgb(word).toColor4B(), c) << std::hex << word;
    }
    // Alpha is the top byte of the word but the last constructor argument, so 0x80 moves from
    // front to back.
    EXPECT_EQ(Color4B::fromArgb(0x80FF2040), Color4B(0xFF, 0x20, 0x40, 0x80));
}

TEST(Rect, EdgesCountAsInsideAndEmptyOverlapsHaveNoSize) {
    Rect r(10, 20, 30, 40);
    EXPECT_TRUE(r.containsPoint({10, 20}));
    EXPECT_TRUE(r.containsPoint({40, 60}));
    EXPECT_FALSE(r.containsPoint({40.01f, 60}));
    EXPECT_EQ(r.unionWithRect(Rect(0, 0, 5, 5)), Rect(0, 0, 40, 60));
    EXPECT_EQ(r.intersection(Rect(100, 100, 5, 5)).size, Size(0, 0));
    // The far corner of r is (10+30, 20+40) = (40, 60), so the overlap runs from (30, 50) to
    // there.
    EXPECT_EQ(r.intersection(Rect(30, 50, 50, 50)), Rect(30, 50, 10, 10));
}

TEST(AffineTransform, ComposesInOrderAndInverts) {
    auto move = AffineTransform::translation(10, 5);
    auto scale = AffineTransform::scaling(2, 3);
    auto turn = AffineTransform::rotation(degreesToRadians(90));
    // Scale first, then move.
    EXPECT_EQ((move * scale).apply({1, 1}), Vec2(12, 8));
    // The right-hand transform applies first: (1, 1) moves to (11, 6), then scales to (22, 18).
    EXPECT_EQ((scale * move).apply({1, 1}), Vec2(22, 18));
    EXPECT_TRUE(turn.apply({1, 0}).fuzzyEquals({0, 1}, 1e-6f));

    auto all = move * turn * scale;
    Vec2 p(3, -4);
    EXPECT_TRUE(all.inverted().apply(all.apply(p)).fuzzyEquals(p, 1e-5f));
    // A zero scale cannot be undone, so the inverse falls back to identity.
    EXPECT_EQ(AffineTransform::scaling(0, 1).inverted(), AffineTransform::identity());
}

TEST(Clock, ManualTimeMovesBothReadingsTogether) {
    Clock::setManual(1'000'000.0, 5);
    Clock::advance(1.5);
    EXPECT_DOUBLE_EQ(Clock::now(), 1'000'001.5);
    EXPECT_EQ(Clock::monotonicNanos(), 5 + 1'500'000'000);
    // Setting the wall time leaves the monotonic reading where advance() put it.
    Clock::setNow(86'400.0 * 2);
    EXPECT_EQ(Clock::nowSeconds(), 172'800);
    EXPECT_EQ(Clock::monotonicNanos(), 5 + 1'500'000'000);
    Clock::useSystemTime();
    EXPECT_GT(Clock::now(), 1.6e9);
}
