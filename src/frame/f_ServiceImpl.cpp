// The service registry, the discovery of the host's factory and the accessors.
//
// All state here is plain globals used from the host's one calling thread.
#include <algorithm>

#include <type_traits>

#include "../host/f_CodeDictIntf.h"
#include "../host/f_DBIntf.h"
#include "../host/f_DKDJCompanyIntf.h"
#include "../host/f_DecFeedIntf.h"
#include "../host/f_ExcelIntf.h"
#include "../host/f_GlobalAccessIntf.h"
#include "../host/f_HDXXIntf.h"
#include "../host/f_NetMgrIntf.h"
#include "../host/f_ScheduleIntf.h"
#include "../host/f_TaxNsrIntf.h"
#include "../platform/p_Application.h"
#include "../platform/p_WindowClass.h"
#include "f_CommonIntf.h"
#include "f_ServiceIntf.h"

namespace tarnwick {

namespace {

// Shared by everything in this unit. Discovery fills the routine table and the class list lazily,
// RunServicesInit fills the two paths, and AdoptAppHandle and ReleaseFrameState work as a pair on
// the application handle.
struct TRegistryState {
  std::vector<TServiceProc> initProcs;
  std::vector<TServiceProc> finalProcs;
  // Value of SERVICEDLL in the start parameters; empty until RunServicesInit has run, or when the
  // parameter is absent.
  AnsiString serviceDll;
  AnsiString serviceDir;
  // Stays nil until the host has handed out its list, so each later request tries again.
  ComPtr<INamedClassList> classList;
  THandle savedAppHandle = 0;
  // Kept apart from the handle because 0 is also what an unset handle reads as.
  bool appHandleSaved = false;
  // Found once, kept for the life of the library: the host's routine table.
  const TServiceFactoryRoutines* factoryRoutines = nullptr;
};

// Made on first use, whichever unit comes first during loading, and freed when the library
// unloads (ReleaseFrameState), so that it outlives every unit that registers procedures.
TRegistryState* gState = nullptr;

// A call after ReleaseFrameState builds a fresh, empty state, so the release belongs after the
// last use of the registry.
TRegistryState& State() {
  if (!gState) gState = new TRegistryState;
  return *gState;
}

// Keeps the order of first registration. A nil procedure or one already listed is dropped, so
// registering twice still runs it once.
void AddUnique(std::vector<TServiceProc>& list, TServiceProc proc) {
  if (!proc) return;
  if (std::find(list.begin(), list.end(), proc) != list.end()) return;
  list.push_back(proc);
}

// The separator stays on the result, so a file name can be appended directly: "C:\app\svc.dll"
// gives "C:\app\", "C:svc.dll" gives "C:", and a bare "svc.dll" gives an empty text.
AnsiString FolderOf(const AnsiString& path) {
  const size_t pos = path.find_last_of("\\/:");
  return pos == AnsiString::npos ? AnsiString() : path.substr(0, pos + 1);
}

}  // namespace

// These hand out the live lists, not copies: changes made through them bypass the checks of
// AddUnique, and the references end with ReleaseFrameState.
std::vector<TServiceProc>& GetInitProcs() { return State().initProcs; }
std::vector<TServiceProc>& GetFinalProcs() { return State().finalProcs; }
void AddInitProc(TServiceProc proc) { AddUnique(State().initProcs, proc); }
void AddFinalProc(TServiceProc proc) { AddUnique(State().finalProcs, proc); }

// Reads one value from "key=value" pairs separated by semicolons. For the text
// "SERVICEDLL=C:\a.dll;X=1" and the key "SERVICEDLL", the value starts at 11, the semicolon stands
// at 19, and the 8 characters between them are returned. The last value needs no semicolon, and a
// missing key gives an empty text.
AnsiString GetParamValue(const AnsiString& text, const AnsiString& key) {
  if (key.empty()) return AnsiString();
  const size_t at = text.find(key + "=");
  if (at == AnsiString::npos) return AnsiString();
  const size_t from = at + key.size() + 1;
  const size_t end = text.find(';', from);
  return text.substr(from, end == AnsiString::npos ? AnsiString::npos : end - from);
}

// Both references point into the registry state and must not be kept past ReleaseFrameState.
const AnsiString& ServiceDll() { return State().serviceDll; }
const AnsiString& ServiceDir() { return State().serviceDir; }

// ---- Discovery ----

ComPtr<IServiceFactory> GetServiceFactory() {
  TRegistryState& s = State();
  // Only a successful search is remembered. While the host's window class is not registered, every
  // call searches again, so the library may be loaded before the host is ready.
  if (!s.factoryRoutines) {
    TWndClassInfo info;
    // The class's WndProc field is read here as the address of the host's routine table, not as a
    // window procedure to call.
    if (GetClassInfo(0, HostWindowClassName(), info) && info.WndProc)
      s.factoryRoutines = static_cast<const TServiceFactoryRoutines*>(info.WndProc);
  }
  ComPtr<IServiceFactory> factory;
  // The table is cached but the factory is not: each call asks the host for it anew, and the
  // result is nil when the host gives none.
  if (s.factoryRoutines && s.factoryRoutines->GetFactory) s.factoryRoutines->GetFactory(factory.put());
  return factory;
}

bool ServiceFactoryAvailable() { return static_cast<bool>(GetServiceFactory()); }

ComPtr<IObjectProvider> GetObjectProvider() {
  ComPtr<IObjectProvider> provider;
  if (ComPtr<IServiceFactory> f = GetServiceFactory()) f->GetObjectProvider(provider.put());
  return provider;
}

ComPtr<IDebugger> GetDebugger() {
  ComPtr<IDebugger> debugger;
  if (ComPtr<IServiceFactory> f = GetServiceFactory()) f->GetDebugger(debugger.put());
  return debugger;
}

// ---- Class registry ----

ComPtr<INamedClassList> GetServiceClassList() {
  // The registry functions below all reach the host's list through here and must allow for nil,
  // which means no factory, no provider or no list.
  TRegistryState& s = State();
  if (!s.classList) {
    if (ComPtr<IObjectProvider> provider = GetObjectProvider()) provider->GetNamedClassList(389, s.classList.put());
  }
  return s.classList;
}

void RegisterServiceClass(const WideString& name, TClass cls) {
  if (name.empty()) return;
  ComPtr<INamedClassList> list = GetServiceClassList();
  if (!list) return;
  // A name already listed gets its class replaced, so registering again leaves a single entry.
  const int32_t index = list->IndexOf(name);
  if (index < 0)
    list->Add(name, cls);
  else
    list->SetClass(index, cls);
}

// The key is the GUID's text form. Registering and unregistering both use GuidToString, and a
// lookup through FindServiceClass must pass the same text.
void RegisterServiceClassByIID(const TGUID& iid, TClass cls) { RegisterServiceClass(GuidToString(iid), cls); }

void UnregisterServiceClass(const WideString& name) {
  ComPtr<INamedClassList> list = GetServiceClassList();
  if (!list) return;
  try {
    const int32_t index = list->IndexOf(name);
    if (index >= 0) list->Delete(index);
  } catch (...) {
    // The host's list errors during shut-down change nothing the host could act on.
  }
}

void UnregisterServiceClassByIID(const TGUID& iid) { UnregisterServiceClass(GuidToString(iid)); }

// ---- The steps behind the exports ----

void RunServicesInit(const WideString& params) {
  TRegistryState& s = State();
  const AnsiString text = ToAnsi(params);
  // Both paths are set before the start procedures run, so that these can already read ServiceDll
  // and ServiceDir.
  s.serviceDll = GetParamValue(text, "SERVICEDLL");
  s.serviceDir = FolderOf(s.serviceDll);
  // Index loop: a start procedure may add further procedures.
  for (size_t i = 0; i < s.initProcs.size(); ++i) {
    // An entry can have become nil through the list that GetInitProcs hands out.
    if (!s.initProcs[i]) continue;
    try {
      s.initProcs[i]();
    } catch (...) {
      // One service that cannot register must not keep the others from the host.
    }
  }
}

void RunServicesFinal() {
  TRegistryState& s = State();
  // Runs in reverse order of registration, so a service ends before those registered ahead of it.
  // The test decrements after comparing, which lets the unsigned index stop at 0: three entries
  // run as 2, 1, 0.
  for (size_t i = s.finalProcs.size(); i-- > 0;) {
    // A final procedure may shorten the list while it runs, so the index is checked against the
    // current size each time.
    if (i >= s.finalProcs.size() || !s.finalProcs[i]) continue;
    try {
      s.finalProcs[i]();
    } catch (...) {}
  }
}

// No exception leaves this function: every failure comes back as nullptr with the reason in
// errorText, which is cleared first so that no earlier text survives a success.
TClass FindServiceClass(const WideString& name, WideString& errorText) {
  errorText.clear();
  try {
    ComPtr<INamedClassList> list = GetServiceClassList();
    if (!list) {
      errorText = u"无法获取宿主的服务类列表（未找到宿主服务工厂），" + name + u"服务不可用！";
      return nullptr;
    }
    const int32_t index = list->IndexOf(name);
    if (index < 0) {
      errorText = name + u"服务不存在或尚未注册！";
      return nullptr;
    }
    return list->GetClass(index);
  } catch (const std::exception& e) {
    errorText = ExceptionMessage(e);
  } catch (...) {
    errorText = u"unknown exception";
  }
  return nullptr;
}

void AdoptAppHandle(THandle handle) {
  TRegistryState& s = State();
  // The old handle must be read before SetHandle replaces it; ReleaseFrameState puts it back.
  s.savedAppHandle = Application().Handle();
  s.appHandleSaved = true;
  Application().SetHandle(handle);
}

THandle SavedAppHandle() { return State().savedAppHandle; }

// Does nothing when no state was ever made or it is already released, so a repeated call is
// harmless.
void ReleaseFrameState() {
  if (!gState) return;
  gState->classList.reset();
  // A saved handle of 0 is not restored; the adopted one then stays in place.
  if (gState->appHandleSaved && gState->savedAppHandle != 0) Application().SetHandle(gState->savedAppHandle);
  delete gState;
  gState = nullptr;
}

// ---- Accessors ----

ComPtr<IInterface> AcquireService(const TAccessorInfo& info, void** cacheAddress) {
  // Prefers the instance the factory already has, and creates and registers one only when
  // FindService yields nothing. A creation that reports success but delivers nil counts as a
  // failure. Failures are raised with the accessor's own message.
  ComPtr<IServiceFactory> factory = GetServiceFactory();
  if (!factory) throw Exception(WideString(info.CreationFailure));
  ComPtr<IInterface> found;
  factory->FindService(info.Iid, found.put());
  if (!found) {
    if (!factory->CreateService(GuidToString(info.Iid), info.Iid, found.put()) || !found)
      throw Exception(WideString(info.CreationFailure));
    factory->RegisterService(info.Iid, found.get());
  }
  // The check keeps one cache address from being registered twice, since this path runs again
  // whenever a cache has to be refilled.
  if (cacheAddress && !factory->IsCacheRegistered(cacheAddress)) factory->RegisterCache(cacheAddress);
  return found;
}

void LogAccessorFailure(const TAccessorInfo& info) { LogError(WideString(info.LogTag) + CurrentExceptionMessage()); }

namespace {

// The head of the list of every accessor cache; constant-initialised, so that accessors made
// during loading in any unit's order find it, and never destroyed.
constinit TServiceCache* gCaches = nullptr;

}  // namespace

// Each cache puts itself at the head of the list, linking to the former head first. Nothing takes
// a cache out again, so these objects must live as long as ForgetAll can be called.
TServiceCache::TServiceCache() : next_(gCaches) { gCaches = this; }

void TServiceCache::ForgetAll() {
  for (TServiceCache* c = gCaches; c; c = c->next_) c->Forget();
}

namespace {

// One cache object per entry of TW_HOST_SERVICES, carrying the interface's IID, its failure
// message and its log tag.
#define TW_DEFINE_HOST_CACHE(I, Name, failure, tag) TServiceAccessor<I> g##Name({I::IID, failure, tag});
TW_HOST_SERVICES(TW_DEFINE_HOST_CACHE)
#undef TW_DEFINE_HOST_CACHE

// The Excel service is looked up by name and its cache is one the host never learns of.
class TExcelServiceCache final : public TServiceCache {
 public:
  // Reached through ForgetAll, because the base constructor has listed this cache like the others.
  void Forget() override { cache.forget(); }
  WeakRef<IExcelService> cache;
};
TExcelServiceCache gExcelService;

// Calls a getter that delivers through an out parameter and returns its result; a nil source gives
// nil without a call.
template <class I, class Src>
ComPtr<I> Forward(const ComPtr<Src>& source, void (Src::*op)(I**)) {
  ComPtr<I> result;
  if (source) (source.get()->*op)(result.put());
  return result;
}

}  // namespace

// Expands the same list as the caches above, so the two cannot drift apart. The variadic part
// swallows the message and tag, which only the cache needs.
#define TW_DEFINE_HOST_ACCESSOR(I, Name, ...) \
  ComPtr<I> Name() { return g##Name.Get(); }
TW_HOST_SERVICES(TW_DEFINE_HOST_ACCESSOR)
#undef TW_DEFINE_HOST_ACCESSOR

#define TW_DEFINE_HOST_FORWARDER(I, Name, Source, Op) \
  ComPtr<I> Name() { return Forward(Source(), &std::remove_cvref_t<decltype(*Source())>::Op); }
TW_HOST_FORWARDERS(TW_DEFINE_HOST_FORWARDER)
#undef TW_DEFINE_HOST_FORWARDER

ComPtr<IExcelService> GetExcelService() {
  static const WideString kName = u"Default";
  // Same order as AcquireService, but by name: find, else create and register. The cache is stored
  // only at the end, so a failed attempt raises and the next call starts over.
  if (!gExcelService.cache) {
    ComPtr<IServiceFactory> factory = GetServiceFactory();
    if (!factory) throw Exception(WideString(u"创建Excel管理组件接口失败！"));
    ComPtr<IInterface> found;
    factory->FindNamedService(IExcelService::IID, kName, found.put());
    if (!found) {
      if (!factory->CreateNamedService(GuidToString(IExcelService::IID), IExcelService::IID, kName, found.put()) ||
          !found)
        throw Exception(WideString(u"创建Excel管理组件接口失败！"));
      factory->RegisterNamedService(IExcelService::IID, kName, found.get());
    }
    gExcelService.cache.store(found.as<IExcelService>().get());
  }
  return gExcelService.cache.lock();
}

ComPtr<IKjywrInfo> GetKjywrInfo() {
  ComPtr<IGlobalAccess> access = GetGlobalAccess();
  // Nil stands both for missing global access and for a getter that raised, so callers must test
  // the result.
  if (!access) return nullptr;
  try {
    return Forward(access, &IGlobalAccess::GetKjywrInfo);
  } catch (...) {
    return nullptr;
  }
}

// Covers the Excel cache too; its next use looks the service up through the factory again.
void ForgetServiceCaches() { TServiceCache::ForgetAll(); }

}  // namespace tarnwick
