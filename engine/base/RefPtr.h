/*
 * A smart pointer that retains on copy and releases when destroyed, while a move passes the
 * reference on without touching the count.
 */
#pragma once

#include <cstddef>
#include <functional>
#include <utility>

namespace eng {

// Holds one reference to an `eng::Ref` object for as long as the holder lives.
template <typename T>
class RefPtr {
public:
    RefPtr() = default;
    RefPtr(std::nullptr_t) {}
    // Takes a reference of its own and does not adopt the caller's: a fresh object wrapped here
    // has a count of 2 until its maker releases or autoreleases it.
    RefPtr(T* object) : object_(object) { retainObject(); }
    RefPtr(const RefPtr& other) : object_(other.object_) { retainObject(); }
    RefPtr(RefPtr&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    template <typename U>
    RefPtr(const RefPtr<U>& other) : object_(other.get()) { retainObject(); }
    ~RefPtr() { releaseObject(); }

    RefPtr& operator=(const RefPtr& other) {
        reset(other.object_);
        return *this;
    }
    RefPtr& operator=(RefPtr&& other) noexcept {
        // Moving a holder onto itself would otherwise release the object and leave the holder
        // empty.
        if (this != &other) {
            releaseObject();
            object_ = std::exchange(other.object_, nullptr);
        }
        return *this;
    }
    RefPtr& operator=(T* object) {
        reset(object);
        return *this;
    }

    void reset(T* object = nullptr) {
        if (object == object_)
            return;
        T* old = object_;
        object_ = object;
        // The new object is retained before the old one is released, since the old one may hold
        // the last other reference to it. By then `object_` already points to the new object,
        // whatever the old one's destructor does.
        retainObject();
        if (old)
            old->release();
    }

    T* get() const { return object_; }
    T* operator->() const { return object_; }
    T& operator*() const { return *object_; }
    explicit operator bool() const { return object_ != nullptr; }
    operator T*() const { return object_; }

private:
    void retainObject() {
        if (object_)
            object_->retain();
    }
    void releaseObject() {
        if (object_)
            object_->release();
        object_ = nullptr;
    }

    T* object_ = nullptr;
};

} // namespace eng

// Hashes the address, in line with equality, which compares holders as raw pointers.
template <typename T>
struct std::hash<eng::RefPtr<T>> {
    std::size_t operator()(const eng::RefPtr<T>& p) const noexcept { return std::hash<T*>()(p.get()); }
};
