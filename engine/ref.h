#pragma once
// Intrusive reference counting for everything the scene graph shares (nodes, actions, textures,
// sprite frames). A fresh object starts at count 0; the first RefPtr (or retain) owns it, and the
// last release deletes it. Objects are always heap-allocated; never delete one that is shared.
#include <cassert>
#include <cstddef>
#include <utility>

namespace engine {

class Ref {
 public:
  Ref() = default;
  Ref(const Ref&) = delete;
  Ref& operator=(const Ref&) = delete;
  virtual ~Ref() = default;

  void retain() { ++refs_; }
  // Deletes the object when the count reaches zero.
  void release() {
    assert(refs_ > 0 && "release of an object nobody retained");
    if (--refs_ == 0) delete this;
  }
  int referenceCount() const { return refs_; }

 private:
  int refs_ = 0;
};

// Owning smart pointer over a Ref. Converts implicitly from RefPtr<Derived>.
template <class T>
class RefPtr {
 public:
  RefPtr() = default;
  RefPtr(std::nullptr_t) {}
  RefPtr(T* p) : p_(p) { if (p_) p_->retain(); }
  RefPtr(const RefPtr& o) : p_(o.p_) { if (p_) p_->retain(); }
  RefPtr(RefPtr&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
  template <class U>
  RefPtr(const RefPtr<U>& o) : p_(o.get()) { if (p_) p_->retain(); }
  ~RefPtr() { if (p_) p_->release(); }

  RefPtr& operator=(const RefPtr& o) { reset(o.p_); return *this; }
  RefPtr& operator=(RefPtr&& o) noexcept {
    if (this != &o) { T* old = p_; p_ = o.p_; o.p_ = nullptr; if (old) old->release(); }
    return *this;
  }
  RefPtr& operator=(T* p) { reset(p); return *this; }

  // Retains the new object before releasing the old one, so self-assignment is safe.
  void reset(T* p = nullptr) {
    if (p) p->retain();
    T* old = p_;
    p_ = p;
    if (old) old->release();
  }

  T* get() const { return p_; }
  T* operator->() const { return p_; }
  T& operator*() const { return *p_; }
  operator T*() const { return p_; }

 private:
  T* p_ = nullptr;
};

// makeRef<Sprite>(args...): new object owned by the returned pointer.
template <class T, class... A>
RefPtr<T> makeRef(A&&... args) {
  return RefPtr<T>(new T(std::forward<A>(args)...));
}

// Downcast that keeps ownership; null when the object is not a T.
template <class T, class U>
RefPtr<T> refCast(const RefPtr<U>& p) {
  return RefPtr<T>(dynamic_cast<T*>(p.get()));
}

}  // namespace engine
