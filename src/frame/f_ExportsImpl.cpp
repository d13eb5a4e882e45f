// The five entry points. Nothing raised inside may reach the host.
#include "f_ExportsIntf.h"
#include "f_ServiceIntf.h"

using namespace tarnwick;

TW_EXPORT TClass GetServiceClass_50F165E61988(const char16_t* name, WideString* errorText) {
  WideString error;
  TClass cls = nullptr;
  try {
    cls = FindServiceClass(name ? WideString(name) : WideString(), error);
    if (errorText) *errorText = error;
  } catch (...) {
    // Only an allocation can fail here; the reason is handed on where it still fits.
    try {
      if (errorText) *errorText = u"unknown exception";
    } catch (...) {}
  }
  return cls;
}

TW_EXPORT void ServicesFinal_50F165E61988() {
  try {
    RunServicesFinal();
  } catch (...) {}
}

TW_EXPORT void ServicesInit_50F165E61988(const char16_t* params) {
  try {
    RunServicesInit(params ? WideString(params) : WideString());
  } catch (...) {}
}

// The library finds the factory by itself through the host's window class.
TW_EXPORT void SetServiceFactory_50F165E61988(void* /*factory*/) {}

TW_EXPORT void SetAppHandle_50F165E61988(THandle handle) {
  // The first call may allocate the library's registry state.
  try {
    AdoptAppHandle(handle);
  } catch (...) {}
}
