// The host's prefilled profit information of a business: what the host fetched to prefill the
// enterprise part of a declaration. The library only holds it for the host and reads nothing
// of it.
#pragma once

#include "../platform/p_Object.h"

namespace tarnwick {

// No identifier is given by the host; this one is our host's.
struct IPrefillProfitInfo : IInterface {
  static constexpr TGUID IID = GuidFromText("{6A1537E9-BD94-4EFE-9EEE-2923CD9F85D5}");
  using Parent = IInterface;
};

}  // namespace tarnwick
