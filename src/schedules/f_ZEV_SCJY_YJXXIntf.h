// Prepaid-tax information of the investors and its downloads from the remote tax service: the
// item of one person and period (IYJXXItem), the list one download fills (IYJXXItems), the
// conversion-to-enterprise record of the withholding agent (IQYXXGZRInfo) and the manager that
// downloads both and calculates an investor's prepaid tax (IYJXXManager). The manager is a
// plain object that each declaration manager makes for itself; no service, no accessor.
#pragma once

#include <cstdint>

#include "../frame/f_BusinessIntf.h"
#include "../host/f_ErrorInfoIntf.h"
#include "../host/f_ProgressIntf.h"
#include "../host/f_TaxNsrIntf.h"

namespace tarnwick {

// The prepaid-tax information of one person for one period. UPDATESTATUS is no save status:
// 2 until a prepaid-tax download filled the item, 1 after.
struct IYJXXItem : IBusinessObject {
  static constexpr TGUID IID = GuidFromText("{F0AC111D-27F8-4C7E-8F6A-7A70A8726209}");
  using Parent = IBusinessObject;

  TW_GETSET(WideString, NSRID)
  TW_GETSET(WideString, SKSSQQ)
  TW_GETSET(WideString, SKSSQZ)
  TW_GETSET(Currency, ZRRYSYYJSE)
  TW_GETSET(Currency, YJSEYE)
  TW_GETSET(Currency, YSYYJSE)
  TW_GETSET(Currency, ZRRYSBSYYJSE)
  TW_GETSET(Currency, YJSE)
  TW_GETSET(WideString, YJXXLIST)
  TW_GETSET(Integer, UPDATESTATUS)
  TW_GETSET(Currency, HXZGSRE)
  TW_GETSET(Currency, HXZGYJSE)
  TW_GETSET(Boolean, GtgzJbzs)
  TW_GET(Integer, JBZSLX)
  TW_GET(WideString, GZQLX)
  TW_GET(WideString, GZQQDJZCLX)
  TW_GET(Currency, GZQJBZSE)
  TW_SET(Integer, JBZSLX)
  TW_SET(WideString, GZQLX)
  TW_SET(WideString, GZQQDJZCLX)
  TW_SET(Currency, GZQJBZSE)
};

struct IYJXXItems : IItems {
  static constexpr TGUID IID = GuidFromText("{59F11067-ECD2-4BB3-B92E-D36389F44432}");
  using Parent = IItems;

  // Nil when the index is outside the list.
  virtual void GetItem(int32_t index, IYJXXItem** out) = 0;
  // Replaces the entry at the index; a bad index raises the list's index error.
  virtual void SetItem(int32_t index, IYJXXItem* item) = 0;
  // The first entry whose NSRID equals the text exactly (letter case counts); nil when none.
  virtual void FindByNSRID(const WideString& nsrid, IYJXXItem** out) = 0;
};

// Whether the withholding agent is an individual business converted into an enterprise, as the
// remote service answers for a period. A result object, owned by the caller, never stored.
struct IQYXXGZRInfo : IBusinessObject {
  static constexpr TGUID IID = GuidFromText("{28571157-AFB4-411E-83BA-051A612DB0B7}");
  using Parent = IBusinessObject;

  // "1" when the enterprise is a converted individual business.
  TW_GET(WideString, SFGZQGTGSH)
  // The registration-type codes before and after the conversion.
  TW_GET(WideString, ZXQDJZCLXDM)
  TW_GET(WideString, ZXHDJZCLXDM)
  // The time of the conversion, as the service sends it.
  TW_GET(WideString, ZXSJ)
  // The former owner: a scratch record of the taxpayer register (not stored), or nil.
  TW_GET(Intf, TZZXX, INsrItem)
  TW_SET(WideString, SFGZQGTGSH)
  TW_SET(WideString, ZXQDJZCLXDM)
  TW_SET(WideString, ZXHDJZCLXDM)
  TW_SET(WideString, ZXSJ)
  TW_SET(Intf, TZZXX, INsrItem)
};

struct IYJXXManager : IBusinessObject {
  static constexpr TGUID IID = GuidFromText("{03928A52-EC68-4174-B1B2-1B20DEB5107D}");
  using Parent = IBusinessObject;

  virtual void GetErrorInfo(IErrorInfo** out) = 0;
  virtual void NewYJXXItems(IYJXXItems** out) = 0;
  // A new item with every property empty (UPDATESTATUS 0).
  virtual void NewYJXXItem(IYJXXItem** out) = 0;
  // Downloads the prepaid-tax information of the period for the persons of the items (request
  // NR009, 180 persons a request, queued in one request group) and fills each item the answers
  // name (UPDATESTATUS 1). `formCode` is the declaration's form: "A061001031" prepayment,
  // "A061001032" annual. The progress view may be nil. A batch none of whose persons has a
  // taxpayer record is not sent. 0, or -1: at once, without a message, for an empty period
  // text or an empty list; with the reason in the error information when the remote service
  // fails or answers without prepaid-tax data ("data" null, missing or no array).
  virtual int32_t DownLoadYJXX(const WideString& skssqq, const WideString& skssqz, IYJXXItems* items,
                               const WideString& formCode, IProgressView* progress) = 0;
  // The prepaid tax of one investor from a downloaded item: `sblx` is the investor's
  // declaration kind (0 normal, otherwise a correction), `ynse` the tax payable, `jmse` the
  // reduction, `fpbl` the investor's share in per cent. Yields the prepaid tax on record
  // (SJYJ), the usable share of the prepaid balance (SJYuJ) and the prepaid tax counted
  // (YYJSE). 0, or -1 after a caught exception (logged; the outs then mean nothing).
  virtual int32_t CalculateYYJSE(int32_t sblx, IYJXXItem* item, Currency ynse, Currency jmse, Currency fpbl,
                                 Currency& sjyj, Currency& sjyuj, Currency& yyjse) = 0;
  // Asks the remote service whether the withholding agent is a converted individual business
  // (request NR037) and hands out the answer as a new record. 0, or -1 with the reason in the
  // error information (which is not cleared first).
  virtual int32_t DownLoadGZQXX(const WideString& skssqq, const WideString& skssqz, IQYXXGZRInfo** out,
                                IProgressView* progress) = 0;
  // Writes the enterprise's halved-levy kind into every item and, unless the kind is 0 or 3,
  // asks the remote service for each investor with a taxpayer record whether the person's
  // individual business was converted (request NR038, one per person: sent one by one when
  // `sync`, otherwise queued in one request group); an investor without a record gets GZQLX
  // "0". 0 also for an empty period text or an empty list (nothing done); -1 with the reason
  // in the error information. `formCode` is not sent.
  virtual int32_t DownLoadGZQJBZS(int32_t jbzslx, const WideString& skssqq, const WideString& skssqz, IYJXXItems* items,
                                  const WideString& formCode, bool sync, IProgressView* progress) = 0;
};

}  // namespace tarnwick
