// The host's assessment information (HDXX) of the enterprise and its investors: what the tax
// office assessed for a period (levy mode, deemed profit rate, the investors and their shares)
// and the host's classification of registration-type codes.
#pragma once

#include <cstdint>

#include "../platform/p_Currency.h"
#include "../platform/p_Object.h"

namespace tarnwick {

struct IErrorInfo;

// No identifier is given by the host for the records and the list; these are our host's.

// The assessment of the enterprise for a period.
struct IHDXXQYItem : IInterface {
  static constexpr TGUID IID = GuidFromText("{E1FF133D-5328-4815-9029-69128F4945A9}");
  using Parent = IInterface;

  // The kind of enterprise: 0 individual business, 3 partnership.
  virtual int32_t GetQYLX() = 0;
  // The filing interval code.
  virtual void GetNSQXDM(WideString& out) = 0;
  virtual int32_t GetJSBS() = 0;
  // The deemed profit rate (a fraction).
  virtual Currency GetYSSDL() = 0;
  // The assessed taxable income.
  virtual Currency GetYYNSSDE() = 0;
  // A text whose first four characters are a year.
  virtual void GetText22(WideString& out) = 0;
};

// One assessed investor.
struct IHDXXTZZItem : IInterface {
  static constexpr TGUID IID = GuidFromText("{F4CDC4DC-3454-47BA-9473-BADD37EB01FC}");
  using Parent = IInterface;

  // The name that heads every check message of the investor.
  virtual void GetXM(WideString& out) = 0;
  // Identity document type and number.
  virtual void GetZZLX(WideString& out) = 0;
  virtual void GetZZHM(WideString& out) = 0;
  // The investor's share, in per cent.
  virtual Currency GetFPBL() = 0;
  // Copies the fields of another record into this one; nil copies nothing.
  virtual void Assign(IHDXXTZZItem* source) = 0;
};

// The assessed investors of a period.
struct IHDXXTZZItems : IInterface {
  static constexpr TGUID IID = GuidFromText("{C3EDAF7E-0B95-4639-AF1B-17EC6ECC8940}");
  using Parent = IInterface;

  virtual int32_t GetCount() = 0;
  // Nil when the index is outside the list.
  virtual void GetItem(int32_t index, IHDXXTZZItem** out) = 0;
  // Nil when the person of that NSRID was not assessed.
  virtual void FindByNSRID(const WideString& nsrid, IHDXXTZZItem** out) = 0;
  virtual void Delete(int32_t index) = 0;
};

struct IHDXXManager : IInterface {
  static constexpr TGUID IID = GuidFromText("{7E33E115-FCD3-4ED8-ACCD-E2B8EE21F45E}");
  using Parent = IInterface;

  // The enterprise's assessment of the period: 0 and the record, or -1 with the reason in the
  // error information.
  virtual int32_t QueryHDXX(const WideString& skssqq, const WideString& skssqz, int32_t kjywrid, IHDXXQYItem** out) = 0;
  // The assessed investors of a prepayment period (kind 1); 0, or -1 as above.
  virtual int32_t QueryHDXXTZZItems(const WideString& skssqq, const WideString& skssqz, int32_t kjywrid, int32_t kind,
                                    IHDXXTZZItems** out) = 0;
  // The assessed investors of an annual period (kind 1); 0, or -1 as above.
  virtual int32_t QueryHDXXTZZItemsByYear(const WideString& skssqq, const WideString& skssqz, int32_t kjywrid,
                                          int32_t kind, IHDXXTZZItems** out) = 0;
  virtual void GetErrorInfo(IErrorInfo** out) = 0;
  // The host's class of a registration-type code; the library acts only on class 0.
  virtual int32_t GetCodeKind(const WideString& code) = 0;
  // A reason code (1 to 3) for the period ending SKSSQZ; 0 or less for none.
  virtual int32_t GetCount35(const WideString& skssqz) = 0;
  // Whether a period that does not end in December may be the last of its year.
  virtual bool GetFlag37() = 0;
  // A switch of the period ending SKSSQZ.
  virtual bool GetValue38(const WideString& skssqz) = 0;
  // The assessment mode.
  virtual int32_t GetMode33() = 0;
  // An empty investor record, owned by the caller.
  virtual void NewHDXXTZZItem(IHDXXTZZItem** out) = 0;
};

}  // namespace tarnwick
