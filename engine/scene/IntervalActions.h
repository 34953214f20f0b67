#pragma once

#include "engine/base/Color.h"
#include "engine/base/Geometry.h"
#include "engine/scene/Action.h"

#include <cstdint>

namespace eng {

// The actions that change one property of their target over a duration. "To" actions end exactly on the
// value given; "By" actions end exactly on the start value plus the change.

class MoveBy : public ActionInterval {
public:
    static MoveBy* create(float duration, Vec2 delta);
    void startWithTarget(Node* target) override;
    void update(float progress) override;

protected:
    MoveBy(float duration, Vec2 delta) : ActionInterval(duration), delta_(delta) {}

    Vec2 delta_;
    Vec2 start_;
    // Where this action last put the target: moves made by others meanwhile (a parallel MoveBy) are kept.
    Vec2 previous_;
};

class MoveTo : public ActionInterval {
public:
    static MoveTo* create(float duration, Vec2 position);
    void startWithTarget(Node* target) override;
    void update(float progress) override;

private:
    MoveTo(float duration, Vec2 position) : ActionInterval(duration), end_(position) {}

    Vec2 end_;
    Vec2 start_;
};

class ScaleTo : public ActionInterval {
public:
    static ScaleTo* create(float duration, float scale) { return create(duration, scale, scale); }
    static ScaleTo* create(float duration, float scaleX, float scaleY);
    void startWithTarget(Node* target) override;
    void update(float progress) override;

protected:
    ScaleTo(float duration, float scaleX, float scaleY)
        : ActionInterval(duration), endX_(scaleX), endY_(scaleY) {}

    float endX_, endY_;
    float startX_ = 1.f, startY_ = 1.f;
};

// Multiplies the scale.
class ScaleBy : public ScaleTo {
public:
    static ScaleBy* create(float duration, float factor) { return create(duration, factor, factor); }
    static ScaleBy* create(float duration, float factorX, float factorY);
    void startWithTarget(Node* target) override;

private:
    ScaleBy(float duration, float factorX, float factorY)
        : ScaleTo(duration, factorX, factorY), factorX_(factorX), factorY_(factorY) {}

    float factorX_, factorY_;
};

// Turns the shorter way round to the angle (degrees, clockwise) and ends on it exactly.
class RotateTo : public ActionInterval {
public:
    static RotateTo* create(float duration, float degrees);
    void startWithTarget(Node* target) override;
    void update(float progress) override;

private:
    RotateTo(float duration, float degrees) : ActionInterval(duration), end_(degrees) {}

    float end_;
    float start_ = 0.f;
};

class RotateBy : public ActionInterval {
public:
    static RotateBy* create(float duration, float degrees);
    void startWithTarget(Node* target) override;
    void update(float progress) override;

private:
    RotateBy(float duration, float degrees) : ActionInterval(duration), delta_(degrees) {}

    float delta_;
    float start_ = 0.f;
};

class FadeTo : public ActionInterval {
public:
    static FadeTo* create(float duration, uint8_t opacity);
    void startWithTarget(Node* target) override;
    void update(float progress) override;

protected:
    FadeTo(float duration, uint8_t opacity) : ActionInterval(duration), end_(opacity) {}

    uint8_t end_;
    uint8_t start_ = 255;
};

// To full opacity.
class FadeIn : public FadeTo {
public:
    static FadeIn* create(float duration);

private:
    explicit FadeIn(float duration) : FadeTo(duration, 255) {}
};

// To transparent.
class FadeOut : public FadeTo {
public:
    static FadeOut* create(float duration);

private:
    explicit FadeOut(float duration) : FadeTo(duration, 0) {}
};

class TintTo : public ActionInterval {
public:
    static TintTo* create(float duration, Color3B color);
    static TintTo* create(float duration, uint8_t r, uint8_t g, uint8_t b) {
        return create(duration, {r, g, b});
    }
    void startWithTarget(Node* target) override;
    void update(float progress) override;

private:
    TintTo(float duration, Color3B color) : ActionInterval(duration), end_(color) {}

    Color3B end_;
    Color3B start_;
};

// Adds to each channel (the sum clamped to 0..255).
class TintBy : public ActionInterval {
public:
    static TintBy* create(float duration, int16_t deltaR, int16_t deltaG, int16_t deltaB);
    void startWithTarget(Node* target) override;
    void update(float progress) override;

private:
    TintBy(float duration, int16_t r, int16_t g, int16_t b) : ActionInterval(duration), delta_{r, g, b} {}

    int16_t delta_[3];
    int16_t start_[3] = {255, 255, 255};
};

// Hops along the way: `jumps` arcs of `height` points over the move by `delta`.
class JumpBy : public ActionInterval {
public:
    static JumpBy* create(float duration, Vec2 delta, float height, unsigned jumps);
    void startWithTarget(Node* target) override;
    void update(float progress) override;

protected:
    JumpBy(float duration, Vec2 delta, float height, unsigned jumps)
        : ActionInterval(duration), delta_(delta), height_(height), jumps_(jumps) {}

    Vec2 delta_;
    float height_;
    unsigned jumps_;
    Vec2 start_;
    Vec2 previous_;
};

// Hops to a position, ending on it exactly.
class JumpTo : public JumpBy {
public:
    static JumpTo* create(float duration, Vec2 position, float height, unsigned jumps);
    void startWithTarget(Node* target) override;
    void update(float progress) override;

private:
    JumpTo(float duration, Vec2 position, float height, unsigned jumps)
        : JumpBy(duration, {}, height, jumps), end_(position) {}

    Vec2 end_;
};

// Hides and shows the target `blinks` times, then leaves it as visible as it was.
class Blink : public ActionInterval {
public:
    static Blink* create(float duration, unsigned blinks);
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float progress) override;

private:
    Blink(float duration, unsigned blinks) : ActionInterval(duration), blinks_(blinks) {}

    unsigned blinks_;
    bool wasVisible_ = true;
};

// Waits.
class DelayTime : public ActionInterval {
public:
    static DelayTime* create(float duration);
    void update(float) override {}

private:
    explicit DelayTime(float duration) : ActionInterval(duration) {}
};

} // namespace eng
