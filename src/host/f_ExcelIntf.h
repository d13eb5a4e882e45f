// The host's Excel service for the form exports.
#pragma once

#include "../platform/p_Object.h"

namespace tarnwick {

struct IExcelService : IInterface {
  static constexpr TGUID IID = GuidFromText("{580C2705-B3F5-4ACA-9D8E-9A870658781E}");
  using Parent = IInterface;
};

}  // namespace tarnwick
