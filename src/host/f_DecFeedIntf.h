// The host's declaration feedback and declaration records.
#pragma once

#include "../platform/p_Object.h"

namespace tarnwick {

struct ISCJYDecFeedManager : IInterface {
  static constexpr TGUID IID = GuidFromText("{886C5BEB-008C-43D5-B5D3-0E7A17B5A6F6}");
  using Parent = IInterface;
};

}  // namespace tarnwick
