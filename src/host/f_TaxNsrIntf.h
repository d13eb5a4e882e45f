// The host's taxpayer register: the persons (investors) known to the client, by their key
// NSRID, their identity document and their file number at the remote service.
#pragma once

#include "../platform/p_Object.h"

namespace tarnwick {

struct IErrorInfo;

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
  // The taxpayer identification number.
  virtual void GetNsrsbh(WideString& out) = 0;
  // Name, address and telephone shown on the tax-treaty sheet.
  virtual void GetMC(WideString& out) = 0;
  virtual void GetLXDZ(WideString& out) = 0;
  virtual void GetLXDH(WideString& out) = 0;
  // The person's country code for tax treaties.
  virtual void GetProp22(WideString& out) = 0;
  // Person categories of the reductions.
  virtual bool IsDisabled() = 0;
  virtual bool IsLonelyOld() = 0;
  virtual bool IsMartyrFamily() = 0;
  // Fill a scratch record.
  virtual void SetXM(const WideString& v) = 0;
  virtual void SetZZLX(const WideString& v) = 0;
  virtual void SetZZHM(const WideString& v) = 0;
  virtual void SetGJ(const WideString& v) = 0;
  // Checks the record by the host's rule text; 0 when it passes, otherwise the reason is in
  // the record's error information.
  virtual int32_t VerifyProp(const WideString& rule, WideString& var) = 0;
  // -1 when the identity-document type does not fit the nationality.
  virtual int32_t CheckZZLXWithGJ(const WideString& zzlx, const WideString& gj) = 0;
  virtual void GetErrorInfo(IErrorInfo** out) = 0;
};

struct INsrList : IInterface {
  static constexpr TGUID IID = GuidFromText("{20B76230-0428-406F-A9D5-685706C7267A}");
  using Parent = IInterface;

  // Nil when no person has that file number.
  virtual void FindByZrrdah(const WideString& zrrdah, INsrItem** out) = 0;
  virtual void GetItem(int32_t index, INsrItem** out) = 0;
  // -1 when absent.
  virtual int32_t IndexOfNSRID(const WideString& nsrid) = 0;
  virtual int32_t IndexOfZZ(const WideString& zzlx, const WideString& zzhm) = 0;
  virtual int32_t GetCount() = 0;
};

struct ITaxNsrManager : IInterface {
  static constexpr TGUID IID = GuidFromText("{523BB025-5142-4072-9513-CB89218CAE6A}");
  using Parent = IInterface;

  // Nil when the register holds no person of that key.
  virtual void FindNsrByNSRID(const WideString& nsrid, INsrItem** out) = 0;
  // Nil when no person has that identity document.
  virtual void FindNsrByZZ(const WideString& zzlx, const WideString& zzhm, INsrItem** out) = 0;
  // The whole register.
  virtual void GetNsrList(INsrList** out) = 0;
  // A scratch record, not stored.
  virtual void NewNsrItem(INsrItem** out) = 0;
};

}  // namespace tarnwick
