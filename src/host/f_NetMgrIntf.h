// The host's network manager of the remote tax service.
#pragma once

#include "../platform/p_Object.h"

namespace tarnwick {

// No identifier is given by the host; this one is our host's.
struct INetRequest : IInterface {
  static constexpr TGUID IID = GuidFromText("{22D94554-B3D0-48F6-85E5-6C9A22CFC94D}");
  using Parent = IInterface;
};

struct INetManager : IInterface {
  static constexpr TGUID IID = GuidFromText("{AFE0DE50-13C0-40D2-8625-BAEDA0A46CBF}");
  using Parent = IInterface;
};

}  // namespace tarnwick
