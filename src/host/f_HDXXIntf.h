// The host's assessment information (HDXX) of the enterprise and its investors.
#pragma once

#include "../platform/p_Object.h"

namespace tarnwick {

struct IHDXXManager : IInterface {
  static constexpr TGUID IID = GuidFromText("{7E33E115-FCD3-4ED8-ACCD-E2B8EE21F45E}");
  using Parent = IInterface;
};

}  // namespace tarnwick
