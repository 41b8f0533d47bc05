#pragma once
// Base of everything that lives in the scene (objects and components) and the weak handle `Ref<T>`.
//
// Every Object owns a small shared control block. Destroying the object clears the block's pointer, so
// every Ref to it reads null from then on, while the memory itself is freed later (end of frame). A
// callback held through a dead Ref is therefore skipped instead of calling into freed memory.
#include <cstddef>
#include <memory>
#include <type_traits>

namespace engine {

class Object;

struct ControlBlock {
    Object* ptr = nullptr;
};

class Object {
  public:
    Object() : cb_(std::make_shared<ControlBlock>(ControlBlock{this})) {}
    // A copy is a new object with a handle of its own.
    Object(const Object&) : cb_(std::make_shared<ControlBlock>(ControlBlock{this})) {}
    Object& operator=(const Object&) = delete;
    virtual ~Object() { cb_->ptr = nullptr; }

    // True once Destroy ran on this object (the memory may still be there until the frame ends).
    bool IsDestroyed() const { return cb_->ptr == nullptr; }
    const std::shared_ptr<ControlBlock>& Control() const { return cb_; }

  protected:
    void MarkDestroyed() { cb_->ptr = nullptr; }

  private:
    std::shared_ptr<ControlBlock> cb_;
};

template <class T> class Ref {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) { Reset(p); }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& o) : cb_(o.cb_), p_(o.p_) {}

    T* Get() const { return cb_ && cb_->ptr ? p_ : nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    // A handle made from an object that is already destroyed is dead, not empty: it reads null but keeps
    // its identity, so "tied to an owner that is gone" stays distinguishable from "no owner".
    void Reset(T* p = nullptr) {
        if (p) {
            cb_ = p->Control();
            p_ = p;
        } else {
            cb_.reset();
            p_ = nullptr;
        }
    }
    // Identity of the target, valid also after it died (for comparing handles); null for an empty handle.
    const void* Identity() const { return cb_.get(); }
    template <class U> bool operator==(const Ref<U>& o) const { return Get() == o.Get(); }
    bool operator==(const T* p) const { return Get() == p; }
    bool operator==(std::nullptr_t) const { return Get() == nullptr; }

  private:
    template <class U> friend class Ref;
    std::shared_ptr<ControlBlock> cb_;
    T* p_ = nullptr;
};

template <class T> Ref<T> MakeRef(T* p) { return Ref<T>(p); }

} // namespace engine
