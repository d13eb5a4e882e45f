// The service registry of the library and the accessors of the host's and the library's own
// services. Every service is reached only through an accessor of this unit or one built with
// TServiceAccessor.
#pragma once

#include <vector>

#include "../host/f_CodeDictIntf.h"
#include "../host/f_DBIntf.h"
#include "../host/f_DebuggerIntf.h"
#include "../host/f_DecFeedIntf.h"
#include "../host/f_DKDJCompanyIntf.h"
#include "../host/f_ExcelIntf.h"
#include "../host/f_GlobalAccessIntf.h"
#include "../host/f_HDXXIntf.h"
#include "../host/f_NetMgrIntf.h"
#include "../host/f_ScheduleIntf.h"
#include "../host/f_ServiceFactoryIntf.h"
#include "../host/f_TaxNsrIntf.h"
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

namespace detail {
// Finds, or creates and registers, the service, queried for `iid`; counted. Raises on failure.
ComPtr<IInterface> AcquireService(const TAccessorInfo& info, void** cacheAddress);
void LogAccessorFailure(const TAccessorInfo& info, const std::exception& e);
}  // namespace detail

// One cache per accessor: a reference without a count, filled on the first successful call,
// forgotten (never released) when the library unloads or the host clears it.
template <class I>
class TServiceAccessor {
 public:
  explicit constexpr TServiceAccessor(TAccessorInfo info) : info_(info) {}

  ComPtr<I> Get() {
    if (!info_.LogTag) return Acquire();
    try {
      return Acquire();
    } catch (const std::exception& e) {
      detail::LogAccessorFailure(info_, e);
      return nullptr;
    } catch (...) {
      // A host's factory or service may throw anything; a logging accessor still never raises.
      detail::LogAccessorFailure(info_, Exception(WideString(u"unknown exception")));
      return nullptr;
    }
  }
  void Forget() { cache_.forget(); }

 private:
  ComPtr<I> Acquire() {
    if (!cache_) {
      ComPtr<IInterface> svc = detail::AcquireService(info_, cache_.address());
      cache_.store(svc.template as<I>().get());
    }
    return cache_.lock();
  }

  TAccessorInfo info_;
  WeakRef<I> cache_;
};

// The host's services. GetGlobalAccess, GetCodeDict and GetExcelService raise on failure; the
// others log it and return nil.
ComPtr<IGlobalAccess> GetGlobalAccess();
ComPtr<ITaxNsrManager> GetTaxNsrManager();
ComPtr<IHDXXManager> GetHDXXManager();
ComPtr<IScheduleManager> GetScheduleManager();
ComPtr<ISCJYDecFeedManager> GetDecFeedManager();
ComPtr<ICodeDict> GetCodeDict();
ComPtr<IDKDJCompanyManager> GetDKDJCompanyManager();
// Looked up and created under the name "Default"; its cache is not registered with the host.
ComPtr<IExcelService> GetExcelService();

// Forwarders: one operation of the global access or the code dictionary.
ComPtr<IDBMechanism> GetDBMechanism();
ComPtr<IAppService> GetAppService();
ComPtr<IBaseFuncs> GetBaseFuncs();
// Nil, never an exception, when the global access cannot give it.
ComPtr<IKjywrInfo> GetKjywrInfo();
ComPtr<IAppPaths> GetAppPaths();
ComPtr<IAppOptions> GetAppOptions();
ComPtr<IDBQuery> GetDBQuery();
ComPtr<INetManager> GetNetManager();
ComPtr<ICodeTable20> GetCodeTable20();
ComPtr<ICodeTable21> GetCodeTable21();
ComPtr<ICodeTable22> GetCodeTable22();
ComPtr<ICodeTable30> GetCodeTable30();
ComPtr<ICodeTable34> GetCodeTable34();
ComPtr<ICodeTable48> GetCodeTable48();
ComPtr<ICodeTable65> GetCodeTable65();

}  // namespace tarnwick
