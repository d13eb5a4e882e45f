// The host's taxpayer register: the persons (investors) known to the client, by their key
// NSRID, their identity document and their file number at the remote service.
#pragma once

#include "../platform/p_Object.h"

namespace tarnwick {

// No identifier is given by the host for the list and item; these are our host's.
struct INsrItem : IInterface {
  static constexpr TGUID IID = GuidFromText("{FD6B0CCC-3048-40E1-9CDE-97263121DAD5}");
  using Parent = IInterface;

  virtual void GetNSRID(WideString& out) = 0;
  virtual void GetXM(WideString& out) = 0;
  virtual void GetZZLX(WideString& out) = 0;
  virtual void GetZZHM(WideString& out) = 0;
  // The person's file number at the remote service.
  virtual void GetZrrdah(WideString& out) = 0;
};

struct INsrList : IInterface {
  static constexpr TGUID IID = GuidFromText("{20B76230-0428-406F-A9D5-685706C7267A}");
  using Parent = IInterface;
};

struct ITaxNsrManager : IInterface {
  static constexpr TGUID IID = GuidFromText("{523BB025-5142-4072-9513-CB89218CAE6A}");
  using Parent = IInterface;

  // Nil when the register holds no person of that key.
  virtual void FindNsrByNSRID(const WideString& nsrid, INsrItem** out) = 0;
};

}  // namespace tarnwick
