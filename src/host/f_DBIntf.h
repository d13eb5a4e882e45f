// The host's database: transactions, statements and queries with their rows.
#pragma once

#include "../platform/p_Object.h"

namespace tarnwick {

struct IDBObject : IInterface {
  static constexpr TGUID IID = GuidFromText("{55873A85-864C-407D-9755-0702B5FC0F38}");
  using Parent = IInterface;
};

struct IDBQuery : IInterface {
  static constexpr TGUID IID = GuidFromText("{4DF36505-4E53-421A-94BF-77D27B99BB95}");
  using Parent = IInterface;
};

struct IDBMechanism : IInterface {
  static constexpr TGUID IID = GuidFromText("{0A375635-B6CB-4859-8E08-AD839F88BF38}");
  using Parent = IInterface;
};

}  // namespace tarnwick
