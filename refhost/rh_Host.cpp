/*
 * Builds one host out of its services, enters each service in the host's factory, and makes that
 * factory reachable through a routine table published under a window class. The routine is a plain
 * function with no host argument, so it finds the factory through the file's global pointer. Hosts
 * stack: a constructor saves the current host and installs the new one, and the destructor of the
 * host in place puts the saved one back.
 */
#include "rh_Host.h"

#include "../src/platform/p_WindowClass.h"
#include "rh_ErrorInfo.h"
#include "rh_Lists.h"

namespace tarnwick::refhost {
namespace {

TRefHost* gCurrentHost = nullptr;
long gRoutineCalls = 0;

// Routine 1 of the published table. A library keeps the table for its life, so the routine
// answers whichever host is current at the time of the call.
void GetCurrentFactory(IServiceFactory** out) {
  // Counted before either early return, so the total includes calls with a null out and calls made
  // while no host is installed.
  ++gRoutineCalls;
  if (!out) return;
  *out = nullptr;
  if (!gCurrentHost) return;
  TServiceFactory& factory = gCurrentHost->Factory();
  factory.CountRoutineCall();
  ComPtr<IServiceFactory>(static_cast<IServiceFactory*>(&factory)).copy_to(out);
}

const TServiceFactoryRoutines kRoutines{&GetCurrentFactory, nullptr};

}  // namespace

// Members are initialised in the order the class declares them, so debugger_ must stay declared
// before factory_, and globalAccess_ and taxNsr_ before the services that receive them.
TRefHost::TRefHost()
    : debugger_(MakeObject<TDebugger>()),
      factory_(MakeObject<TServiceFactory>(debugger_)),
      globalAccess_(MakeObject<TGlobalAccess>()),
      taxNsr_(MakeObject<TTaxNsrManager>()),
      hdxx_(MakeObject<THDXXManager>()),
      codeDict_(MakeObject<TCodeDict>()),
      dkdjCompany_(MakeObject<TDKDJCompanyManager>()),
      schedule_(MakeObject<TScheduleManager>(globalAccess_, taxNsr_)),
      decFeed_(MakeObject<TSCJYDecFeedManager>(globalAccess_)),
      excel_(MakeObject<TExcelService>()) {
  factory_->RegisterHostService(IGlobalAccess::IID, static_cast<IGlobalAccess*>(globalAccess_.get()));
  factory_->RegisterHostService(ITaxNsrManager::IID, static_cast<ITaxNsrManager*>(taxNsr_.get()));
  factory_->RegisterHostService(IHDXXManager::IID, static_cast<IHDXXManager*>(hdxx_.get()));
  factory_->RegisterHostService(ICodeDict::IID, static_cast<ICodeDict*>(codeDict_.get()));
  factory_->RegisterHostService(IDKDJCompanyManager::IID, static_cast<IDKDJCompanyManager*>(dkdjCompany_.get()));
  factory_->RegisterHostService(IScheduleManager::IID, static_cast<IScheduleManager*>(schedule_.get()));
  factory_->RegisterHostService(ISCJYDecFeedManager::IID, static_cast<ISCJYDecFeedManager*>(decFeed_.get()));
  factory_->RegisterHostService(IExcelService::IID, static_cast<IExcelService*>(excel_.get()));
  // The line above serves creations by identifier text; this one lets a lookup by identifier and
  // name find the same object without a creation.
  factory_->RegisterNamedService(IExcelService::IID, u"Default", static_cast<IExcelService*>(excel_.get()));
  factory_->ResetCounters();  // the host's own registration is no call of the library's
  PublishWindowClass();
  // Installing comes last, so the routine cannot yield this factory before its services are
  // registered.
  previous_ = gCurrentHost;
  gCurrentHost = this;
}

TRefHost::~TRefHost() {
  // The caches go first: they hold plain addresses without a counted reference, and one left in
  // place could outlive the service it points to.
  factory_->ClearCaches();
  factory_->ReleaseServices();
  // With host A built before host B, destroying B makes A current again, and destroying A then
  // leaves nil.
  if (gCurrentHost == this) gCurrentHost = previous_;
}

INamedClassList* TRefHost::ClassList() { return &ProcessClassList(); }

TRefHost* TRefHost::Current() { return gCurrentHost; }

std::vector<std::tuple<bool, int32_t, WideString>> TRefHost::Entries(IErrorInfo* info) {
  std::vector<std::tuple<bool, int32_t, WideString>> r;
  if (ComPtr<IErrorEntries> own = QueryAs<IErrorEntries>(info)) {
    for (const TErrorEntry& e : own->Entries()) r.emplace_back(e.IsHint, e.Code, e.Text);
  }
  return r;
}

void TRefHost::PublishWindowClass() { RegisterWindowClass(HostWindowClassName(), &kRoutines); }

void TRefHost::WithdrawWindowClass() { UnregisterWindowClass(HostWindowClassName()); }

long TRefHost::RoutineCalls() { return gRoutineCalls; }

}  // namespace tarnwick::refhost
