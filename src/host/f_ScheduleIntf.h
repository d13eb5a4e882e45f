// The host's schedule manager (donation schedules).
#pragma once

#include "../platform/p_Object.h"

namespace tarnwick {

struct IScheduleManager : IInterface {
  static constexpr TGUID IID = GuidFromText("{5E910801-BD8B-4DA2-B5CE-63B6417A4D4D}");
  using Parent = IInterface;
};

}  // namespace tarnwick
