#pragma once

namespace eng {

// Intrusive reference count shared by nodes and shared records. An object starts with a count of one,
// owned by whoever made it; `create()` functions hand that reference to the autorelease pool, so the
// object lives until the end of the frame unless somebody retains it. Main thread only.
class Ref {
public:
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;

    void retain();
    // Drops one reference; the object deletes itself when the count reaches zero.
    void release();
    // Hands one reference to the current autorelease pool, which releases it when drained.
    Ref* autorelease();

    unsigned referenceCount() const { return referenceCount_; }

protected:
    Ref() = default;
    virtual ~Ref();

private:
    unsigned referenceCount_ = 1;
};

// The end of a `create()`: `object`, just made with `new`, goes to the autorelease pool when its set-up
// succeeded and is released otherwise. Returns it, or null when it was released:
//     auto* dialog = new UploadDialog();
//     return autoreleasedIf(dialog, dialog->init(level));
template <typename T>
T* autoreleasedIf(T* object, bool initialised) {
    if (!initialised) {
        object->release();
        return nullptr;
    }
    object->autorelease();
    return object;
}

} // namespace eng
