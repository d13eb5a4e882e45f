/*
 * Serves as the host's registry of services and its maker of objects by class name. Services are
 * entered and found by interface id, with or without a name, in two separate lists; Create instead
 * makes an object, trying the host's own classes first and the process-wide class list second. The
 * host side can hide functions, refuse interfaces and drop services or caches, which changes what
 * later calls answer. Class, service and function names are compared without regard to letter
 * case, and the IServiceFactory methods count their calls.
 */
#include <algorithm>
#include <exception>

#include "rh_ErrorInfo.h"
#include "rh_Host.h"
#include "rh_Lists.h"

namespace tarnwick::refhost {

// The debugger must not be nil: Create logs to it even while GetDebugger is set to answer nil.
TServiceFactory::TServiceFactory(ComPtr<TDebugger> debugger) : debugger_(std::move(debugger)) {}

TServiceFactory::~TServiceFactory() = default;

// ---- Host side ----

void TServiceFactory::RegisterHostClass(const WideString& className, TMaker make) {
  hostClasses_[UpperCase(className)] = std::move(make);
}

void TServiceFactory::RegisterHostService(const TGUID& iid, IInterface* service) {
  // The maker captures this reference, so the service stays alive as long as its entry, and each
  // creation hands out the same object. Its class name is the text form of the interface id.
  ComPtr<IInterface> held(service);
  RegisterHostClass(GuidToString(iid), [held] { return held; });
}

// Writes through every registered address, so the variables behind them must still exist. The
// addresses are then forgotten, and a cache has to register again to be reset next time.
void TServiceFactory::ClearCaches() {
  for (void** address : caches_) *address = nullptr;
  caches_.clear();
}

void TServiceFactory::ReleaseServices() {
  // Moved out first: releasing a service may call back into the factory.
  auto services = std::move(services_);
  auto named = std::move(namedServices_);
  // The members are empty before the moved-out lists are destroyed at the end of the function. A
  // call back during the release therefore finds no half-released entry, and a service it
  // registers stays in the new list.
  services_.clear();
  namedServices_.clear();
}

void TServiceFactory::RefuseCreation(const TGUID& iid, bool refuse) {
  // An id is entered at most once, so a single erase lifts the refusal however often it was asked
  // for.
  auto it = std::find(refused_.begin(), refused_.end(), iid);
  if (refuse && it == refused_.end()) refused_.push_back(iid);
  if (!refuse && it != refused_.end()) refused_.erase(it);
}

// Only hidden names are stored. Making a name available lifts an earlier ban but does not add a
// function that GetFunction does not know.
void TServiceFactory::SetFunctionAvailable(const WideString& name, bool available) {
  if (available) {
    unavailableFunctions_.erase(UpperCase(name));
  } else {
    unavailableFunctions_.insert(UpperCase(name));
  }
}

// ---- IServiceFactory ----

void TServiceFactory::GetObjectProvider(IObjectProvider** out) {
  ++counters_.GetObjectProvider;
  ComPtr<IObjectProvider>(static_cast<IObjectProvider*>(this)).copy_to(out);
}

void TServiceFactory::GetDebugger(IDebugger** out) {
  ++counters_.GetDebugger;
  if (debuggerAvailable_) {
    ComPtr<IDebugger>(debugger_.get()).copy_to(out);
  } else {
    *out = nullptr;
  }
}

void TServiceFactory::FindService(const TGUID& iid, IInterface** out) {
  ++counters_.FindService;
  *out = nullptr;
  for (auto& [key, service] : services_) {
    if (key == iid) {
      service.copy_to(out);
      return;
    }
  }
}

void TServiceFactory::FindNamedService(const TGUID& iid, const WideString& name, IInterface** out) {
  ++counters_.FindNamedService;
  *out = nullptr;
  for (auto& [key, keyName, service] : namedServices_) {
    if (key == iid && SameText(keyName, name)) {
      service.copy_to(out);
      return;
    }
  }
}

// Keeps at most one entry per id: nil removes it, a second service replaces the first in its
// place, and removing an absent id does nothing.
void TServiceFactory::RegisterService(const TGUID& iid, IInterface* service) {
  ++counters_.RegisterService;
  auto it = std::find_if(services_.begin(), services_.end(), [&](const auto& e) { return e.first == iid; });
  if (!service) {
    if (it != services_.end()) services_.erase(it);
  } else if (it != services_.end()) {
    it->second = service;
  } else {
    services_.emplace_back(iid, ComPtr<IInterface>(service));
  }
}

void TServiceFactory::RegisterNamedService(const TGUID& iid, const WideString& name, IInterface* service) {
  ++counters_.RegisterNamedService;
  auto it = std::find_if(namedServices_.begin(), namedServices_.end(),
                         [&](const auto& e) { return std::get<0>(e) == iid && SameText(std::get<1>(e), name); });
  if (!service) {
    if (it != namedServices_.end()) namedServices_.erase(it);
  } else if (it != namedServices_.end()) {
    std::get<2>(*it) = service;
  } else {
    namedServices_.emplace_back(iid, name, ComPtr<IInterface>(service));
  }
}

void TServiceFactory::RegisterCache(void** cacheAddress) {
  ++counters_.RegisterCache;
  // Nil is left out because ClearCaches writes through each stored address.
  if (cacheAddress) caches_.insert(cacheAddress);
}

bool TServiceFactory::IsCacheRegistered(void** cacheAddress) {
  ++counters_.IsCacheRegistered;
  return caches_.count(cacheAddress) != 0;
}

bool TServiceFactory::CreateService(const WideString& className, const TGUID& iid, IInterface** out) {
  ++counters_.CreateService;
  return Create(className, iid, out);
}

// The name has no influence on what is made; apart from the counter this equals CreateService.
bool TServiceFactory::CreateNamedService(const WideString& className, const TGUID& iid, const WideString& /*name*/,
                                         IInterface** out) {
  ++counters_.CreateNamedService;
  return Create(className, iid, out);
}

bool TServiceFactory::Create(const WideString& className, const TGUID& iid, IInterface** out) {
  *out = nullptr;
  // Refusal goes by the requested interface, whatever the class name, and comes before any maker
  // runs.
  if (std::find(refused_.begin(), refused_.end(), iid) != refused_.end()) return false;
  ComPtr<IInterface> made;
  try {
    // A host class is found first and so takes the place of a class with the same name in the
    // process list.
    if (auto it = hostClasses_.find(UpperCase(className)); it != hostClasses_.end()) {
      made = it->second();
    } else {
      TNamedClassList& list = ProcessClassList();
      const int32_t index = list.IndexOf(className);
      if (index < 0) return false;
      TClass cls = list.GetClass(index);
      const TBusinessObjectClass* business = cls ? cls->AsBusinessClass() : nullptr;
      if (!business) return false;
      made = business->Create();
    }
  } catch (const std::exception& e) {
    // The interface answers false on failure; the cause goes to the host's log.
    debugger_->LogErrorW(u"CreateService " + className + u": " + ExceptionMessage(e), WideString(), 0);
    return false;
  }
  if (!made) return false;
  // The caller gets its own reference from QueryInterface, while `made` gives up its reference on
  // return. An object without the requested interface is thus let go and the call answers false.
  return made->QueryInterface(iid, reinterpret_cast<void**>(out)) == S_OK && *out;
}

void* TServiceFactory::GetFunction(const WideString& name) {
  ++counters_.GetFunction;
  const WideString key = UpperCase(name);
  if (unavailableFunctions_.count(key)) return nullptr;
  // The address travels as an untyped pointer, so the caller must cast it back to the exact type
  // of NewErrorInfo.
  if (key == u"NEWERRORINFO") return reinterpret_cast<void*>(&NewErrorInfo);
  return nullptr;
}

// ---- IObjectProvider ----

void TServiceFactory::GetNamedClassList(int32_t number, INamedClassList** out) {
  *out = nullptr;
  // Any other number is answered with nil, here and in NewNamedValueList.
  if (number != 389) return;
  // This is the same list that Create searches, not a copy.
  ComPtr<INamedClassList>(&ProcessClassList()).copy_to(out);
}

void TServiceFactory::NewNamedValueList(int32_t number, INamedValueList** out) {
  *out = nullptr;
  if (number != 389) return;
  *out = MakeObject<TNamedValueList>().detach();
}

void TServiceFactory::NewStringList(IStringList** out) { *out = MakeObject<TStringList>().detach(); }

}  // namespace tarnwick::refhost
