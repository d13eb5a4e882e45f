// The host's service factory and the object provider with its lists. The library finds the
// factory through the host's window class (see f_ServiceIntf.h) and reaches everything else
// of the host through it.
#pragma once

#include <cstdint>

#include "../platform/p_Object.h"

namespace tarnwick {

struct IDebugger;
struct INamedClassList;
struct INamedValueList;
struct IStringList;

struct IObjectProvider : IInterface {
  // The host gives this interface no identifier of its own; this one is our host's.
  static constexpr TGUID IID = GuidFromText("{D7BBB958-03C4-457A-9114-ED95651A151E}");
  using Parent = IInterface;

  // The host's service-class list; the library always passes 389.
  virtual void GetNamedClassList(int32_t number, INamedClassList** out) = 0;
  // A fresh, empty list of names with text values.
  virtual void NewNamedValueList(int32_t number, INamedValueList** out) = 0;
  // A fresh, empty list of texts.
  virtual void NewStringList(IStringList** out) = 0;
};

struct IServiceFactory : IInterface {
  static constexpr TGUID IID = GuidFromText("{B822F3A3-8EEF-4176-A790-35A9112982E5}");
  using Parent = IInterface;

  virtual void GetObjectProvider(IObjectProvider** out) = 0;
  virtual void GetDebugger(IDebugger** out) = 0;
  // The live service registered for the identifier; nil when there is none.
  virtual void FindService(const TGUID& iid, IInterface** out) = 0;
  virtual void FindNamedService(const TGUID& iid, const WideString& name, IInterface** out) = 0;
  virtual void RegisterService(const TGUID& iid, IInterface* service) = 0;
  virtual void RegisterNamedService(const TGUID& iid, const WideString& name, IInterface* service) = 0;
  // Records the address of an accessor's uncounted cache; the host writes nil there when it
  // goes away, so no cache outlives the service it points to.
  virtual void RegisterCache(void** cacheAddress) = 0;
  virtual bool IsCacheRegistered(void** cacheAddress) = 0;
  // Creates the service known under the class name (for the library's own services, the
  // identifier text under which they are registered in the class list) as the identifier's
  // interface; false on failure.
  virtual bool CreateService(const WideString& className, const TGUID& iid, IInterface** out) = 0;
  virtual bool CreateNamedService(const WideString& className, const TGUID& iid, const WideString& name,
                                  IInterface** out) = 0;
  // A host routine by name; nil when the host has none of that name.
  virtual void* GetFunction(const WideString& name) = 0;
};

// The host's list of service classes: names mapped to class references.
struct INamedClassList : IInterface {
  static constexpr TGUID IID = GuidFromText("{48F523B4-3FE6-4274-A7C1-BE4EC9CF6FF4}");
  using Parent = IInterface;

  virtual TClass GetClass(int32_t index) = 0;
  virtual void SetClass(int32_t index, TClass cls) = 0;
  virtual void Add(const WideString& name, TClass cls) = 0;
  virtual int32_t IndexOf(const WideString& name) = 0;
  virtual void Delete(int32_t index) = 0;
  // Operations the host has beyond those the library calls.
  virtual int32_t GetCount() = 0;
  virtual void GetName(int32_t index, WideString& out) = 0;
};

struct IStringList : IInterface {
  static constexpr TGUID IID = GuidFromText("{4F95C302-BDB9-4FB2-B7D2-56DD8C6230C9}");
  using Parent = IInterface;

  virtual void Add(const WideString& text) = 0;
  virtual void Assign(IStringList* source) = 0;
  virtual void Clear() = 0;
  virtual void GetCommaText(WideString& out) = 0;
  virtual int32_t GetCount() = 0;
  virtual void GetString(int32_t index, WideString& out) = 0;
  virtual int32_t IndexOf(const WideString& text) = 0;
  virtual void SetCommaText(const WideString& text) = 0;
};

struct INamedValueList : IInterface {
  static constexpr TGUID IID = GuidFromText("{539D1989-B7E8-442F-BAEE-77621EFBA2C9}");
  using Parent = IInterface;

  virtual void Add(const WideString& name, const WideString& value) = 0;
  virtual void GetValue(const WideString& name, int32_t valueIndex, WideString& out) = 0;
  virtual void SetValue(const WideString& name, int32_t valueIndex, const WideString& value) = 0;
  virtual int32_t GetCount() = 0;
  virtual void GetName(int32_t index, WideString& out) = 0;
  virtual void GetValueAt(int32_t index, WideString& out) = 0;
};

// What the host publishes in the window-procedure field of its window class: a table of two
// routine addresses. The first fills its argument with a counted reference to the factory.
using TGetServiceFactoryProc = void (*)(IServiceFactory** out);
struct TServiceFactoryRoutines {
  TGetServiceFactoryProc GetFactory;
  const void* Reserved;
};

// The host routine published under the name "NewErrorInfo".
struct IErrorInfo;
using TNewErrorInfoProc = void (*)(IErrorInfo** out);

}  // namespace tarnwick
