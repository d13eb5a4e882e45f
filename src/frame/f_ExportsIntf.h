// The five entry points of the library, with C linkage, and their types for a host that
// loads the library and looks them up by name. In-texts are NUL-terminated UTF-16, as a
// system-allocated wide string would be; the error text comes back by reference.
#pragma once

#include "../platform/p_Object.h"
#include "../platform/p_WindowClass.h"

#if defined(TW_BUILDING_LIBRARY)
#define TW_EXPORT extern "C" __attribute__((visibility("default")))
#else
#define TW_EXPORT extern "C"
#endif

namespace tarnwick {

using TGetServiceClassFn = TClass (*)(const char16_t* name, WideString* errorText);
using TServicesFinalFn = void (*)();
using TServicesInitFn = void (*)(const char16_t* params);
using TSetServiceFactoryFn = void (*)(void* factory);
using TSetAppHandleFn = void (*)(THandle handle);

inline constexpr const char* kGetServiceClassExport = "GetServiceClass_50F165E61988";
inline constexpr const char* kServicesFinalExport = "ServicesFinal_50F165E61988";
inline constexpr const char* kServicesInitExport = "ServicesInit_50F165E61988";
inline constexpr const char* kSetServiceFactoryExport = "SetServiceFactory_50F165E61988";
inline constexpr const char* kSetAppHandleExport = "SetAppHandle_50F165E61988";

}  // namespace tarnwick
