/*
 * Resolves an address through the dynamic loader's dladdr.
 */
#include "p_Module.h"

#include <dlfcn.h>

namespace tarnwick {

AnsiString GetModuleFileName(const void* addressInModule) {
  Dl_info info{};
  // Here 0 means failure; AnsiString cannot be built from null.
  if (!addressInModule || dladdr(addressInModule, &info) == 0 || !info.dli_fname) return {};
  return info.dli_fname;
}

}  // namespace tarnwick
