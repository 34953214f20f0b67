#pragma once

#include "engine/base/RefPtr.h"
#include "engine/scene/Action.h"

namespace eng {

// Wraps a finite action and runs it along an easing curve (engine/scene/Easing.h) over the same
// duration. The wrapped action still starts and ends exactly where it would without the easing.
class ActionEase : public ActionInterval {
public:
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float progress) override;
    FiniteTimeAction* getInnerAction() const { return inner_.get(); }

protected:
    explicit ActionEase(FiniteTimeAction* inner) : ActionInterval(inner->getDuration()), inner_(inner) {}
    virtual float ease(float t) const = 0;

private:
    RefPtr<FiniteTimeAction> inner_;
};

// Slow start: t to the power of the rate.
class EaseIn : public ActionEase {
public:
    // Null without an action.
    static EaseIn* create(FiniteTimeAction* action, float rate);

protected:
    float ease(float t) const override;

private:
    EaseIn(FiniteTimeAction* action, float rate) : ActionEase(action), rate_(rate) {}
    float rate_;
};

// Slow end: t to the power of 1 / rate.
class EaseOut : public ActionEase {
public:
    // Null without an action.
    static EaseOut* create(FiniteTimeAction* action, float rate);

protected:
    float ease(float t) const override;

private:
    EaseOut(FiniteTimeAction* action, float rate) : ActionEase(action), rate_(rate) {}
    float rate_;
};

// Slow start and end.
class EaseInOut : public ActionEase {
public:
    // Null without an action.
    static EaseInOut* create(FiniteTimeAction* action, float rate);

protected:
    float ease(float t) const override;

private:
    EaseInOut(FiniteTimeAction* action, float rate) : ActionEase(action), rate_(rate) {}
    float rate_;
};

class EaseSineIn : public ActionEase {
public:
    // Null without an action.
    static EaseSineIn* create(FiniteTimeAction* action);

protected:
    float ease(float t) const override;

private:
    explicit EaseSineIn(FiniteTimeAction* action) : ActionEase(action) {}
};

class EaseSineOut : public ActionEase {
public:
    // Null without an action.
    static EaseSineOut* create(FiniteTimeAction* action);

protected:
    float ease(float t) const override;

private:
    explicit EaseSineOut(FiniteTimeAction* action) : ActionEase(action) {}
};

class EaseSineInOut : public ActionEase {
public:
    // Null without an action.
    static EaseSineInOut* create(FiniteTimeAction* action);

protected:
    float ease(float t) const override;

private:
    explicit EaseSineInOut(FiniteTimeAction* action) : ActionEase(action) {}
};

class EaseExponentialIn : public ActionEase {
public:
    // Null without an action.
    static EaseExponentialIn* create(FiniteTimeAction* action);

protected:
    float ease(float t) const override;

private:
    explicit EaseExponentialIn(FiniteTimeAction* action) : ActionEase(action) {}
};

class EaseExponentialOut : public ActionEase {
public:
    // Null without an action.
    static EaseExponentialOut* create(FiniteTimeAction* action);

protected:
    float ease(float t) const override;

private:
    explicit EaseExponentialOut(FiniteTimeAction* action) : ActionEase(action) {}
};

class EaseExponentialInOut : public ActionEase {
public:
    // Null without an action.
    static EaseExponentialInOut* create(FiniteTimeAction* action);

protected:
    float ease(float t) const override;

private:
    explicit EaseExponentialInOut(FiniteTimeAction* action) : ActionEase(action) {}
};

// Pulls back a little before it goes.
class EaseBackIn : public ActionEase {
public:
    // Null without an action.
    static EaseBackIn* create(FiniteTimeAction* action);

protected:
    float ease(float t) const override;

private:
    explicit EaseBackIn(FiniteTimeAction* action) : ActionEase(action) {}
};

// Overshoots a little, then settles.
class EaseBackOut : public ActionEase {
public:
    // Null without an action.
    static EaseBackOut* create(FiniteTimeAction* action);

protected:
    float ease(float t) const override;

private:
    explicit EaseBackOut(FiniteTimeAction* action) : ActionEase(action) {}
};

// Lands with bounces.
class EaseBounceOut : public ActionEase {
public:
    // Null without an action.
    static EaseBounceOut* create(FiniteTimeAction* action);

protected:
    float ease(float t) const override;

private:
    explicit EaseBounceOut(FiniteTimeAction* action) : ActionEase(action) {}
};

// Overshoots and swings in, `period` seconds of progress per swing.
class EaseElasticOut : public ActionEase {
public:
    // Null without an action.
    static EaseElasticOut* create(FiniteTimeAction* action, float period = 0.3f);

protected:
    float ease(float t) const override;

private:
    EaseElasticOut(FiniteTimeAction* action, float period) : ActionEase(action), period_(period) {}
    float period_;
};

} // namespace eng
