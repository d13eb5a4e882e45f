/*
 * Opens the shared library, resolves its five exports into typed pointers and forwards calls
 * through them. The pointers are valid only while the handle is open, so closing it is the
 * destructor's last step.
 */
#include <dlfcn.h>

#include "../src/platform/p_Exceptions.h"
#include "rh_Host.h"
#include "rh_Lists.h"

namespace tarnwick::refhost {
namespace {

// A constructor that throws never gets its destructor run, so the handle is closed here before the
// exception leaves.
template <class Fn>
Fn Resolve(void* handle, const char* name, const std::string& path) {
  void* p = dlsym(handle, name);
  if (!p) {
    dlclose(handle);
    throw Exception(std::string_view("the library " + path + " has no export " + name));
  }
  return reinterpret_cast<Fn>(p);
}

}  // namespace

TLibrary::TLibrary(const std::string& path) : path_(path) {
  // RTLD_NOW makes an unresolved symbol fail here instead of at a first call; RTLD_LOCAL keeps the
  // library's symbols from resolving references in libraries loaded later.
  handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle_) {
    const char* why = dlerror();
    throw Exception(std::string_view("cannot load the library " + path + ": " + (why ? why : "unknown error")));
  }
  getServiceClass_ = Resolve<TGetServiceClassFn>(handle_, kGetServiceClassExport, path);
  servicesFinal_ = Resolve<TServicesFinalFn>(handle_, kServicesFinalExport, path);
  servicesInit_ = Resolve<TServicesInitFn>(handle_, kServicesInitExport, path);
  setServiceFactory_ = Resolve<TSetServiceFactoryFn>(handle_, kSetServiceFactoryExport, path);
  setAppHandle_ = Resolve<TSetAppHandleFn>(handle_, kSetAppHandleExport, path);
}

TLibrary::~TLibrary() {
  Dl_info self{};
  // The address of one export gives the library's load base. This must precede dlclose, after
  // which dladdr could no longer place the library's classes.
  if (dladdr(reinterpret_cast<void*>(getServiceClass_), &self) && self.dli_fbase) {
    const void* base = self.dli_fbase;
    ProcessClassList().RemoveIf([base](TClass cls) {
      Dl_info info{};
      // A class is removed only when its address lies in the image with that base; a nil class, or
      // one dladdr cannot place, stays.
      return cls && dladdr(cls, &info) && info.dli_fbase == base;
    });
  }
  dlclose(handle_);
}

TClass TLibrary::GetServiceClass(const WideString& name, WideString& error) {
  return getServiceClass_(name.c_str(), &error);
}

void TLibrary::ServicesInit(const WideString& params) { servicesInit_(params.c_str()); }

void TLibrary::ServicesFinal() { servicesFinal_(); }

void TLibrary::SetAppHandle(THandle h) { setAppHandle_(h); }

void TLibrary::SetServiceFactory(void* f) { setServiceFactory_(f); }

}  // namespace tarnwick::refhost
