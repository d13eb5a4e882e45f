// The host's taxpayer register.
#pragma once

#include "../platform/p_Object.h"

namespace tarnwick {

// No identifier is given by the host for the list and item; these are our host's.
struct INsrItem : IInterface {
  static constexpr TGUID IID = GuidFromText("{FD6B0CCC-3048-40E1-9CDE-97263121DAD5}");
  using Parent = IInterface;
};

struct INsrList : IInterface {
  static constexpr TGUID IID = GuidFromText("{20B76230-0428-406F-A9D5-685706C7267A}");
  using Parent = IInterface;
};

struct ITaxNsrManager : IInterface {
  static constexpr TGUID IID = GuidFromText("{523BB025-5142-4072-9513-CB89218CAE6A}");
  using Parent = IInterface;
};

}  // namespace tarnwick
