// The service registry of the library and the accessors of the host's and the library's own
// services. Every service is reached only through an accessor of this unit or one built with
// TServiceAccessor. The host's interfaces are only named here: a unit includes the header of
// each host interface it calls.
#pragma once

#include <exception>
#include <vector>

#include "../host/f_DebuggerIntf.h"
#include "../host/f_ServiceFactoryIntf.h"
#include "../platform/p_WindowClass.h"

namespace tarnwick {

// ---- Start and stop procedures, parameters, class registry ----

using TServiceProc = void (*)();

// Created empty on first use; nil and procedures already listed are ignored.
std::vector<TServiceProc>& GetInitProcs();
std::vector<TServiceProc>& GetFinalProcs();
void AddInitProc(TServiceProc proc);
void AddFinalProc(TServiceProc proc);

// The value of `key` in a "key=value;key=value" text: the first case-sensitive occurrence
// of key followed by "=", anywhere in the text, up to the next ";" or the end.
AnsiString GetParamValue(const AnsiString& text, const AnsiString& key);

// The value of "SERVICEDLL" of the last start-up parameter text, and its folder (up to and
// including the last path delimiter or drive colon).
const AnsiString& ServiceDll();
const AnsiString& ServiceDir();

// The host's service-class list, held once found; nil while no factory can be found.
ComPtr<INamedClassList> GetServiceClassList();
void RegisterServiceClass(const WideString& name, TClass cls);
void RegisterServiceClassByIID(const TGUID& iid, TClass cls);
void UnregisterServiceClass(const WideString& name);
void UnregisterServiceClassByIID(const TGUID& iid);

// The start and stop procedures of a service unit: the class T registered under the text of I's
// identifier, and removed again. A unit's Init function adds them with AddServiceUnit<I, T>(),
// once, in the library's service order.
template <class I, class T>
void RegisterService() {
  RegisterServiceClassByIID(I::IID, &T::StaticClass());
}
template <class I>
void UnregisterService() {
  UnregisterServiceClassByIID(I::IID);
}
template <class I, class T>
void AddServiceUnit() {
  AddInitProc(&RegisterService<I, T>);
  AddFinalProc(&UnregisterService<I>);
}

// The steps of the five exports, callable without the export layer.
void RunServicesInit(const WideString& params);
void RunServicesFinal();
TClass FindServiceClass(const WideString& name, WideString& errorText);
void AdoptAppHandle(THandle handle);
THandle SavedAppHandle();
// What the library gives back when it unloads: the held class list and the saved handle.
void ReleaseFrameState();
// Forgets the frame's accessor caches without releasing: they never held a count.
void ForgetServiceCaches();

// ---- Discovery of the host's factory ----

// Nil, silently, while the host has not registered its window class.
ComPtr<IServiceFactory> GetServiceFactory();
bool ServiceFactoryAvailable();
ComPtr<IObjectProvider> GetObjectProvider();
ComPtr<IDebugger> GetDebugger();

// ---- Accessors ----

// What an accessor needs to know of its service.
struct TAccessorInfo {
  TGUID Iid;
  const char16_t* CreationFailure;  // the message raised when the factory cannot create it
  const char16_t* LogTag;           // nil: failures go to the caller; otherwise logged, nil returned
};

// Finds, or creates and registers, the service, queried for `iid`; counted. Raises on failure.
ComPtr<IInterface> AcquireService(const TAccessorInfo& info, void** cacheAddress);
// The accessor's log line of a failure: its tag followed by the message of the exception
// being handled. Only inside a catch block.
void LogAccessorFailure(const TAccessorInfo& info);

// Every accessor cache of the library, the host's and its own, links itself into one list when
// it is made, so that unloading forgets them all (ForgetServiceCaches) without a hand-kept list.
class TServiceCache {
 public:
  TServiceCache();
  TServiceCache(const TServiceCache&) = delete;
  TServiceCache& operator=(const TServiceCache&) = delete;
  virtual void Forget() = 0;

  static void ForgetAll();

 protected:
  ~TServiceCache() = default;

 private:
  TServiceCache* next_;
};

// One cache per accessor: a reference without a count, filled on the first successful call,
// forgotten (never released) when the library unloads or the host clears it.
template <class I>
class TServiceAccessor final : public TServiceCache {
 public:
  explicit TServiceAccessor(TAccessorInfo info) : info_(info) {}

  ComPtr<I> Get() {
    if (!info_.LogTag) return Acquire();
    try {
      return Acquire();
    } catch (...) {
      // A host's factory or service may throw anything; a logging accessor still never raises.
      LogAccessorFailure(info_);
      return nullptr;
    }
  }
  void Forget() override { cache_.forget(); }

 private:
  ComPtr<I> Acquire() {
    if (!cache_) {
      ComPtr<IInterface> svc = AcquireService(info_, cache_.address());
      cache_.store(svc.template as<I>().get());
    }
    return cache_.lock();
  }

  TAccessorInfo info_;
  WeakRef<I> cache_;
};

// ---- The host's services, declared once ----
// X(interface, accessor, creation-failure message, log tag): the tag nil makes the accessor
// raise on failure; with a tag it logs the failure and answers nil.
#define TW_HOST_SERVICES(X)                                                                             \
  X(IGlobalAccess, GetGlobalAccess, u"创建全局访问接口失败！", nullptr)                                 \
  X(ITaxNsrManager, GetTaxNsrManager, u"创建纳税人管理接口失败！", u"[TaxNsrManager]")                  \
  X(IHDXXManager, GetHDXXManager, u"创建核定信息系统管理接口失败！", u"[HDXXManager]")                  \
  X(IScheduleManager, GetScheduleManager, u"创建附表管理接口失败！", u"[ZEV_ScheduleManager]")          \
  X(ISCJYDecFeedManager, GetDecFeedManager, u"创建生产经营申报反馈接口失败！", u"[SCJYDecFeedManager]") \
  X(ICodeDict, GetCodeDict, u"创建编码字典访问接口失败！", nullptr)                                     \
  X(IDKDJCompanyManager, GetDKDJCompanyManager, u"创建代扣代缴系统管理接口失败！", u"[DKDJCompanyManager]")

// X(interface, accessor, source accessor, operation of the source): one operation of a host
// service, nil when the source is nil.
#define TW_HOST_FORWARDERS(X)                                      \
  X(IDBMechanism, GetDBMechanism, GetGlobalAccess, GetDBMechanism) \
  X(IAppService, GetAppService, GetGlobalAccess, GetAppService)    \
  X(IBaseFuncs, GetBaseFuncs, GetGlobalAccess, GetBaseFuncs)       \
  X(IAppPaths, GetAppPaths, GetGlobalAccess, GetAppPaths)          \
  X(IAppOptions, GetAppOptions, GetGlobalAccess, GetAppOptions)    \
  X(IDBQuery, GetDBQuery, GetGlobalAccess, GetDBQuery)             \
  X(INetManager, GetNetManager, GetGlobalAccess, GetNetManager)    \
  X(ICodeTable20, GetCodeTable20, GetCodeDict, GetCodeTable20)     \
  X(ICodeTable21, GetCodeTable21, GetCodeDict, GetCodeTable21)     \
  X(ICodeTable22, GetCodeTable22, GetCodeDict, GetCodeTable22)     \
  X(ICodeTable30, GetCodeTable30, GetCodeDict, GetCodeTable30)     \
  X(ICodeTable34, GetCodeTable34, GetCodeDict, GetCodeTable34)     \
  X(ICodeTable48, GetCodeTable48, GetCodeDict, GetCodeTable48)     \
  X(ICodeTable65, GetCodeTable65, GetCodeDict, GetCodeTable65)

#define TW_DECLARE_HOST_ACCESSOR(I, Name, ...) \
  struct I;                                    \
  ComPtr<I> Name();
TW_HOST_SERVICES(TW_DECLARE_HOST_ACCESSOR)
TW_HOST_FORWARDERS(TW_DECLARE_HOST_ACCESSOR)
#undef TW_DECLARE_HOST_ACCESSOR

// Nil, never an exception, when the global access cannot give it.
struct IKjywrInfo;
ComPtr<IKjywrInfo> GetKjywrInfo();
// Looked up and created under the name "Default"; raises on failure.
struct IExcelService;
ComPtr<IExcelService> GetExcelService();

}  // namespace tarnwick
