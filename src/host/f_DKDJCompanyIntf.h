// The host's withholding-company manager and its parameters.
#pragma once

#include "../platform/p_Object.h"

namespace tarnwick {

struct IDKDJCompanyManager : IInterface {
  static constexpr TGUID IID = GuidFromText("{D68E0B5B-4805-4120-9E24-DFAF1E6903EA}");
  using Parent = IInterface;
};

}  // namespace tarnwick
