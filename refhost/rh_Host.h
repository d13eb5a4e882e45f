// The reference host: the stand-in for the desktop client that loads the plug-in. It publishes
// its service factory through the window class both sides know, keeps the process-wide
// service-class list and the host function "NewErrorInfo", logs through its debugger, and
// reaches the library only through dlopen and the five exports.
//
// Teardown order: host first, then library. Declare the TLibrary before the TRefHost, so that
// the host is destroyed first: its destructor writes nil into the library's accessor caches and
// drops the services it holds (whose code may live in the library) while the library is still
// loaded. A TLibrary closed while a host still holds cache addresses inside it would leave the
// host writing into unmapped memory.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "../src/frame/f_BusinessIntf.h"
#include "../src/frame/f_ExportsIntf.h"
#include "../src/host/f_DebuggerIntf.h"
#include "../src/host/f_ErrorInfoIntf.h"
#include "../src/host/f_ServiceFactoryIntf.h"
#include "rh_CodeDict.h"
#include "rh_DKDJCompany.h"
#include "rh_DecFeed.h"
#include "rh_Excel.h"
#include "rh_GlobalAccess.h"
#include "rh_HDXX.h"
#include "rh_Schedule.h"
#include "rh_TaxNsr.h"

#ifndef TW_LIBRARY_PATH
#define TW_LIBRARY_PATH "libtarnwick.so"
#endif

namespace tarnwick::refhost {

// One line the debugger received. ErrorA lines hold the 8-bit text converted to wide text;
// the kind keeps which of the two operations the library called.
struct TLogLine {
  enum class Kind { TraceEnter, TraceLeave, ErrorA, ErrorW } kind;
  WideString text;
  WideString extra;
  int32_t level;
};

// The host's logger. Every call is recorded, trace calls included whatever the switch says:
// testing GetEnabled before tracing is the library's duty, and a test must be able to see a
// trace line written while tracing is off. Error lines are also appended, in order, to the log
// file when one is set (UTF-8, one line each), and echoed to stderr when asked (there with
// control and bidirectional characters escaped, EscapeForTerminal).
class TDebugger : public TInterfacedImpl<IDebugger> {
 public:
  TDebugger() = default;

  void SetEnabled(bool enabled) { enabled_ = enabled; }
  const std::vector<TLogLine>& Lines() const { return lines_; }
  void Clear() { lines_.clear(); }
  // Empty: no file (the default). The file is opened for appending on each error line.
  void SetLogFile(const std::string& path) { logFile_ = path; }
  const std::string& LogFile() const { return logFile_; }
  void SetEchoToStderr(bool echo) { echo_ = echo; }

  // IDebugger
  bool GetEnabled() override { return enabled_; }
  void TraceEnter(const WideString& method, const WideString& extra) override;
  void TraceLeave(const WideString& method, const WideString& extra) override;
  void LogErrorA(const AnsiString& message, const AnsiString& extra, int32_t level) override;
  void LogErrorW(const WideString& message, const WideString& extra, int32_t level) override;

 private:
  void WriteError(const TLogLine& line);

  bool enabled_ = false;
  bool echo_ = false;
  std::string logFile_;
  std::vector<TLogLine> lines_;
};

// How often the factory's operations were called; tests compare before and after.
struct TFactoryCounters {
  int Routine = 0;  // calls of the published routine that yielded this factory
  int GetObjectProvider = 0;
  int GetDebugger = 0;
  int FindService = 0;
  int FindNamedService = 0;
  int RegisterService = 0;
  int RegisterNamedService = 0;
  int RegisterCache = 0;
  int IsCacheRegistered = 0;
  int CreateService = 0;
  int CreateNamedService = 0;
  int GetFunction = 0;
};

// The host's service factory and its object provider.
//
// CreateService(name, iid) looks the name up, letter case ignored, first in the host's own class
// table (RegisterHostClass / RegisterHostService), then in the process-wide service-class list
// that the library fills; a library class is constructed through its virtual constructor. The
// result is queried for iid; an unknown name, a refused iid or a failed query answers false.
// The name of a named creation is not used to choose the class.
//
// FindService/RegisterService are keyed by identifier, the named variants by identifier and
// name (letter case ignored); the factory holds counted references. Registering nil removes.
class TServiceFactory : public TInterfacedImpl<IServiceFactory, IObjectProvider> {
 public:
  // Makes a fresh instance of a host-side service.
  using TMaker = std::function<ComPtr<IInterface>()>;

  explicit TServiceFactory(ComPtr<TDebugger> debugger);
  ~TServiceFactory() override;

  // ---- Host side ----
  // A host service made by `make` on each creation under `className`.
  void RegisterHostClass(const WideString& className, TMaker make);
  // A host service that every creation under its identifier text hands out again (the host's
  // services are one per host). It is created, not found: the accessors' find-create-register
  // path runs in full, and RefuseCreation applies to it.
  void RegisterHostService(const TGUID& iid, IInterface* service);
  // Writes nil, by a plain store without a release, into every recorded cache address and
  // forgets the addresses.
  void ClearCaches();
  // Drops the registered services (counted references), named ones included.
  void ReleaseServices();
  size_t CacheCount() const { return caches_.size(); }

  // ---- Test switches ----
  // CreateService and CreateNamedService answer false for this identifier.
  void RefuseCreation(const TGUID& iid, bool refuse = true);
  // GetFunction answers nil for a name made unavailable; "NewErrorInfo" is available at first.
  void SetFunctionAvailable(const WideString& name, bool available);
  // GetDebugger answers nil while false.
  void SetDebuggerAvailable(bool available) { debuggerAvailable_ = available; }
  const TFactoryCounters& Counters() const { return counters_; }
  void ResetCounters() { counters_ = {}; }
  void CountRoutineCall() { ++counters_.Routine; }

  // IServiceFactory
  void GetObjectProvider(IObjectProvider** out) override;
  void GetDebugger(IDebugger** out) override;
  void FindService(const TGUID& iid, IInterface** out) override;
  void FindNamedService(const TGUID& iid, const WideString& name, IInterface** out) override;
  void RegisterService(const TGUID& iid, IInterface* service) override;
  void RegisterNamedService(const TGUID& iid, const WideString& name, IInterface* service) override;
  void RegisterCache(void** cacheAddress) override;
  bool IsCacheRegistered(void** cacheAddress) override;
  bool CreateService(const WideString& className, const TGUID& iid, IInterface** out) override;
  bool CreateNamedService(const WideString& className, const TGUID& iid, const WideString& name,
                          IInterface** out) override;
  void* GetFunction(const WideString& name) override;

  // IObjectProvider. Numbers other than 389 answer nil.
  void GetNamedClassList(int32_t number, INamedClassList** out) override;
  void NewNamedValueList(int32_t number, INamedValueList** out) override;
  void NewStringList(IStringList** out) override;

 private:
  bool Create(const WideString& className, const TGUID& iid, IInterface** out);

  ComPtr<TDebugger> debugger_;
  bool debuggerAvailable_ = true;
  std::map<WideString, TMaker> hostClasses_;  // by upper-case name
  std::vector<std::pair<TGUID, ComPtr<IInterface>>> services_;
  std::vector<std::tuple<TGUID, WideString, ComPtr<IInterface>>> namedServices_;
  std::set<void**> caches_;
  std::vector<TGUID> refused_;
  std::set<WideString> unavailableFunctions_;  // by upper-case name
  TFactoryCounters counters_;
};

// One host per test. Construction makes the debugger, the factory and the global access
// (registered as a host service under its identifier), publishes the factory routines through
// the window class (once per process) and installs this host as the process's current host.
class TRefHost {
 public:
  TRefHost();
  // ClearCaches(), ReleaseServices(), then uninstall: the published routine then yields the
  // previously installed host, or nil when there was none.
  ~TRefHost();
  TRefHost(const TRefHost&) = delete;
  TRefHost& operator=(const TRefHost&) = delete;

  TServiceFactory& Factory() { return *factory_; }
  TDebugger& Debugger() { return *debugger_; }
  TGlobalAccess& GlobalAccess() { return *globalAccess_; }
  // The taxpayer register, registered as the host's ITaxNsrManager; empty at first.
  TTaxNsrManager& TaxNsr() { return *taxNsr_; }
  // The assessment information, registered as the host's IHDXXManager; empty at first.
  THDXXManager& HDXX() { return *hdxx_; }
  // The code dictionary, registered as the host's ICodeDict; empty at first.
  TCodeDict& CodeDict() { return *codeDict_; }
  // The withholding-company parameters, registered as the host's IDKDJCompanyManager.
  TDKDJCompanyManager& DKDJCompany() { return *dkdjCompany_; }
  // The schedule manager (donation summaries), registered as the host's IScheduleManager; it
  // stores on the database of the global access.
  TScheduleManager& Schedule() { return *schedule_; }
  // The declaration feedback, registered as the host's ISCJYDecFeedManager; its records are the
  // rows of ZEV_SCJY_SBZB in the database of the global access.
  TSCJYDecFeedManager& DecFeed() { return *decFeed_; }
  // The Excel service, registered under the name "Default" and as the host class of its
  // identifier (a creation hands out the same service).
  TExcelService& Excel() { return *excel_; }
  // The process-wide service-class list: the library holds it until it unloads, so it outlives
  // every host.
  static INamedClassList* ClassList();
  // The host currently installed, nil when none.
  static TRefHost* Current();

  // Error entries of a collection made by this host's "NewErrorInfo": (isHint, code, text);
  // hints carry code 0. Empty for nil or a collection of another maker.
  static std::vector<std::tuple<bool, int32_t, WideString>> Entries(IErrorInfo* info);

  // The window class under which the routine table is published. Withdrawing it simulates a
  // machine without the host for a library that has not yet found the class; a library that
  // found it keeps the routine table for its life, and then only "no host installed" (the
  // routine yields nil) simulates that.
  static void PublishWindowClass();
  static void WithdrawWindowClass();
  // Calls of the published routine in this process, whether or not a host was installed.
  static long RoutineCalls();

 private:
  ComPtr<TDebugger> debugger_;
  ComPtr<TServiceFactory> factory_;
  ComPtr<TGlobalAccess> globalAccess_;
  ComPtr<TTaxNsrManager> taxNsr_;
  ComPtr<THDXXManager> hdxx_;
  ComPtr<TCodeDict> codeDict_;
  ComPtr<TDKDJCompanyManager> dkdjCompany_;
  ComPtr<TScheduleManager> schedule_;
  ComPtr<TSCJYDecFeedManager> decFeed_;
  ComPtr<TExcelService> excel_;
  TRefHost* previous_ = nullptr;
};

// The built plug-in, opened with dlopen, and its five exports. Construction raises a
// tarnwick::Exception naming the cause when the library cannot be opened or lacks an export.
// The destructor drops from the process-wide class list every class that lives in this
// library (a library closed without ServicesFinal must not leave dangling classes), then
// closes it. See the teardown order at the top.
class TLibrary {
 public:
  explicit TLibrary(const std::string& path = TW_LIBRARY_PATH);
  ~TLibrary();
  TLibrary(const TLibrary&) = delete;
  TLibrary& operator=(const TLibrary&) = delete;

  const std::string& Path() const { return path_; }

  TClass GetServiceClass(const WideString& name, WideString& error);
  void ServicesInit(const WideString& params);
  void ServicesFinal();
  void SetAppHandle(THandle h);
  void SetServiceFactory(void* f);

 private:
  std::string path_;
  void* handle_ = nullptr;
  TGetServiceClassFn getServiceClass_ = nullptr;
  TServicesFinalFn servicesFinal_ = nullptr;
  TServicesInitFn servicesInit_ = nullptr;
  TSetServiceFactoryFn setServiceFactory_ = nullptr;
  TSetAppHandleFn setAppHandle_ = nullptr;
};

}  // namespace tarnwick::refhost
