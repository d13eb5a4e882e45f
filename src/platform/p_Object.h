// Objects with class references, and the counted-interface implementation base.
#pragma once

#include <atomic>
#include <cstdint>
#include <utility>

#include "p_ComPtr.h"
#include "p_String.h"

namespace tarnwick {

class TMetaClass;
class TBusinessObjectClass;

// Root of the objects that the library and the host hand each other by object, not by interface.
class TObject {
 public:
  virtual ~TObject();
  virtual WideString ClassName() const;
};

// A class reference: what the host keeps in its class lists. Descendants add the virtual
// constructors of their family (the business objects add Create and CreateWithPropList).
class TMetaClass {
 public:
  virtual ~TMetaClass();
  virtual const WideString& ClassName() const = 0;
  virtual const TMetaClass* ClassParent() const = 0;
  bool InheritsFrom(const TMetaClass* other) const;
  // The business classes answer themselves; every other class reference nil.
  virtual const TBusinessObjectClass* AsBusinessClass() const { return nullptr; }
};
using TClass = const TMetaClass*;

namespace detail {
// Walks an interface and its parents (declared as `using Parent = ...`), answering the first
// whose identifier matches. IInterface itself is answered by the implementing class.
template <class Intf, class Self>
bool QueryChain(Self* self, const TGUID& iid, void** out) {
  if constexpr (std::is_same_v<Intf, IInterface>) {
    return false;
  } else {
    if (Intf::IID == iid) {
      *out = static_cast<Intf*>(self);
      return true;
    }
    return QueryChain<typename Intf::Parent>(static_cast<Intf*>(self), iid, out);
  }
}
}  // namespace detail

// The counted implementation of one or more interfaces, in the manner of the runtime's
// reference-counted interface object. The count starts at 1 so that references taken and
// dropped inside a constructor cannot destroy the object; MakeObject lowers it again once the
// object is complete, and the first reference handed out raises it to 1.
template <class First, class... Rest>
class TInterfacedImpl : public TObject, public First, public Rest... {
 public:
  HRESULT QueryInterface(const TGUID& iid, void** out) override {
    if (!out) return E_NOINTERFACE;
    *out = nullptr;
    if (iid == IInterface::IID) {
      *out = static_cast<IInterface*>(static_cast<First*>(this));
    } else if (!(detail::QueryChain<First>(this, iid, out) || (detail::QueryChain<Rest>(this, iid, out) || ...))) {
      return E_NOINTERFACE;
    }
    _AddRef();
    return S_OK;
  }
  int32_t _AddRef() override { return refCount_.fetch_add(1, std::memory_order_relaxed) + 1; }
  int32_t _Release() override {
    const int32_t n = refCount_.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (n == 0) delete this;
    return n;
  }
  int32_t RefCount() const { return refCount_.load(); }
  void AfterConstruction() { refCount_.fetch_sub(1, std::memory_order_relaxed); }

 protected:
  TInterfacedImpl() = default;
  ~TInterfacedImpl() override = default;

 private:
  std::atomic<int32_t> refCount_{1};
};

// Makes a counted object and hands out its first reference.
template <class T, class... Args>
ComPtr<T> MakeObject(Args&&... args) {
  T* p = new T(std::forward<Args>(args)...);
  p->AfterConstruction();
  return ComPtr<T>(p);
}

}  // namespace tarnwick
