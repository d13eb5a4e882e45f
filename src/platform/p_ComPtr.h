// Counted and uncounted references to interfaces.
//
// ComPtr owns one reference. Ownership changes only through named calls: attach() adopts a
// reference without counting, detach() gives it up, copy_to() hands out a new counted one.
// Out-parameters are filled through put(), which first drops what the pointer held.
#pragma once

#include <cstddef>
#include <type_traits>
#include <utility>

#include "p_Exceptions.h"
#include "p_Interface.h"

namespace tarnwick {

template <class T>
class ComPtr {
 public:
  ComPtr() noexcept = default;
  ComPtr(std::nullptr_t) noexcept {}
  // Takes a new counted reference to p.
  ComPtr(T* p) noexcept : p_(p) {
    if (p_) p_->_AddRef();
  }
  ComPtr(const ComPtr& o) noexcept : ComPtr(o.p_) {}
  ComPtr(ComPtr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  ComPtr(const ComPtr<U>& o) noexcept : ComPtr(static_cast<T*>(o.get())) {}
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  ComPtr(ComPtr<U>&& o) noexcept : p_(static_cast<T*>(o.detach())) {}
  ~ComPtr() { reset(); }

  ComPtr& operator=(ComPtr o) noexcept {
    std::swap(p_, o.p_);
    return *this;
  }

  T* get() const noexcept { return p_; }
  T* operator->() const noexcept { return p_; }
  T& operator*() const noexcept { return *p_; }
  explicit operator bool() const noexcept { return p_ != nullptr; }

  void reset() noexcept {
    if (T* p = std::exchange(p_, nullptr)) p->_Release();
  }
  // Address for an out-parameter; whatever was held is released first.
  T** put() noexcept {
    reset();
    return &p_;
  }
  void** put_void() noexcept { return reinterpret_cast<void**>(put()); }
  // Adopts a reference that is already counted for us.
  void attach(T* p) noexcept {
    reset();
    p_ = p;
  }
  // Gives up the reference without releasing it.
  T* detach() noexcept { return std::exchange(p_, nullptr); }
  // Hands out a new counted reference.
  void copy_to(T** out) const noexcept {
    if (p_) p_->_AddRef();
    *out = p_;
  }

  // Interface query that must succeed: a miss raises the interface-cast error.
  template <class U>
  ComPtr<U> as() const {
    ComPtr<U> r = try_as<U>();
    if (!r) throw EIntfCastError(std::u16string(u"Interface not supported"));
    return r;
  }
  // Interface query that may miss: an empty pointer on a miss or on an empty source.
  template <class U>
  ComPtr<U> try_as() const noexcept {
    ComPtr<U> r;
    if (p_) p_->QueryInterface(U::IID, r.put_void());
    return r;
  }

  friend bool operator==(const ComPtr& a, const ComPtr& b) noexcept { return a.p_ == b.p_; }
  friend bool operator==(const ComPtr& a, std::nullptr_t) noexcept { return a.p_ == nullptr; }

 private:
  T* p_ = nullptr;
};

// A reference that holds no count, for the accessor caches whose services the host keeps
// alive. It can neither release nor be released by mistake: there is no reset that counts.
template <class T>
class WeakRef {
 public:
  WeakRef() noexcept = default;
  T* get() const noexcept { return p_; }
  explicit operator bool() const noexcept { return p_ != nullptr; }
  void store(T* p) noexcept { p_ = p; }
  // Plain store of nil, without a release: the cache never held a count.
  void forget() noexcept { p_ = nullptr; }
  // A counted reference for a caller.
  ComPtr<T> lock() const noexcept { return ComPtr<T>(p_); }
  // The address of the cache variable itself, which the host records and clears at teardown.
  void** address() noexcept { return reinterpret_cast<void**>(&p_); }

 private:
  T* p_ = nullptr;
};

// Query through a raw interface pointer that may be nil.
template <class U, class T>
ComPtr<U> QueryAs(T* p) noexcept {
  ComPtr<U> r;
  if (p) p->QueryInterface(U::IID, r.put_void());
  return r;
}

}  // namespace tarnwick
