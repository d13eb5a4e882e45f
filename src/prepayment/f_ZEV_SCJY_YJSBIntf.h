// The prepayment declaration of a period: the enterprise row (table ZEV_SCJY_YJSB_QYXX) with its
// income attachments, the investor rows (table ZEV_SCJY_YJSB_TZZXX) with their schedules, the
// investor list, and the prepayment service that holds one declaration and loads, builds,
// calculates, checks, saves, corrects, downloads and exports it. The host, the schedules and the
// annual declaration call every interface here by slot: the order of the operations is part of
// the contract.
//
// In-out ("var") interface parameters are T**: on entry nil or a reference the caller hands
// over; when the operation puts another object in its place it releases the one handed in and
// stores a counted reference to the new one, which the caller then owns.
#pragma once

#include <cstdint>

#include "../frame/f_BusinessIntf.h"
#include "../host/f_DecFeedIntf.h"
#include "../host/f_ErrorInfoIntf.h"
#include "../host/f_HDXXIntf.h"
#include "../host/f_PrefillIntf.h"
#include "../host/f_ProgressIntf.h"
#include "../host/f_ScheduleIntf.h"
#include "../schedules/f_ZEV_SCJY_JMXXIntf.h"
#include "../schedules/f_ZEV_SCJY_SYJKBXIntf.h"
#include "../schedules/f_ZEV_SCJY_SYYLBXIntf.h"
#include "../schedules/f_ZEV_SCJY_TaxCommonIntf.h"
#include "../schedules/f_ZEV_SCJY_YJXXIntf.h"

namespace tarnwick {

// The enterprise part of one prepayment declaration. Amounts are fixed point; YSSDL is a
// fraction, stored at four decimals.
struct IYJSBQYItem : IBusinessObject {
  static constexpr TGUID IID = GuidFromText("{332BFA76-B181-482A-B488-8D81C6E6E95F}");
  using Parent = IBusinessObject;

  // The business income of the invested unit: the base shared among the investors.
  TW_GET(Currency, BTZDWJYSD)
  TW_GET(Currency, CBFYZE)
  TW_GET(Integer, JSBS)
  TW_GET(Currency, LRZE)
  // 3: a partnership.
  TW_GET(Integer, QYLX)
  TW_GET(WideString, NSQXDM)
  // The levy mode, 1 to 7.
  TW_GET(Integer, SBFS)
  TW_GET(WideString, SKSSQQ)
  TW_GET(WideString, SKSSQZ)
  TW_GET(Currency, SRZE)
  // The loss make-up claimed in this period.
  TW_GET(Currency, YQNDKS)
  TW_GET(Currency, YSSDL)
  TW_GET(Currency, YYNSSDE)
  TW_SET(Currency, BTZDWJYSD)
  TW_SET(Currency, CBFYZE)
  TW_SET(Integer, JSBS)
  TW_SET(Currency, LRZE)
  TW_SET(Integer, QYLX)
  TW_SET(WideString, NSQXDM)
  TW_SET(Integer, SBFS)
  TW_SET(WideString, SKSSQQ)
  TW_SET(WideString, SKSSQZ)
  TW_SET(Currency, SRZE)
  TW_SET(Currency, YQNDKS)
  TW_SET(Currency, YSSDL)
  TW_SET(Currency, YYNSSDE)

  // True for this very row; otherwise every property's text alike (letter case ignored, amounts
  // at two decimals) and the three income lists alike. The prefill information takes no part.
  // False for nil; never raises.
  virtual bool Equals(IYJSBQYItem* other) = 0;

  // The upper limit of the loss make-up (from the remote service; not stored).
  TW_GETSET(Currency, MBYQNDKSSX)
  TW_GET(WideString, CSBZ)
  // The host's prefill information of the business, held for the host; nil allowed.
  virtual void GetPrefillProfitInfo(IPrefillProfitInfo** out) = 0;
  TW_SET(WideString, CSBZ)
  virtual void SetPrefillProfitInfo(IPrefillProfitInfo* info) = 0;

  // The row's own Assign: the properties, then each income list's own copy of the source's
  // lists (deep copies); the prefill information is not copied. A nil source leaves the row as
  // it is. The inherited Assign of IBusinessObject copies the properties alone. (Named apart
  // from it: an overload of Assign would hide the inherited one in every implementation.)
  virtual void AssignFrom(IYJSBQYItem* source) = 0;

  // The shares of the income: self-operated export, entrusted export, export agency fee, gains
  // from disposals of equity investments; exempt and separately taxed income.
  TW_GET(Currency, ZYCKSR)
  TW_GET(Currency, WTCKSR)
  TW_GET(Currency, CKDLFSR)
  TW_GET(Currency, QYXTZCZSY)
  TW_GET(Currency, MSSR)
  TW_GET(Currency, DDJSSR)
  // The three income attachments the row owns.
  TW_GET(Intf, SRCKDLItems, ISRCKDLItems)
  TW_GET(Intf, SRQYXTZCZSYItems, ISRQYXTZCZSYItems)
  TW_GET(Intf, SRMSSXItems, ISRMSSXItems)
  TW_SET(Currency, ZYCKSR)
  TW_SET(Currency, WTCKSR)
  TW_SET(Currency, CKDLFSR)
  TW_SET(Currency, QYXTZCZSY)
  TW_SET(Currency, MSSR)
  TW_SET(Currency, DDJSSR)
  TW_SET(Intf, SRCKDLItems, ISRCKDLItems)
  TW_SET(Intf, SRQYXTZCZSYItems, ISRQYXTZCZSYItems)
  TW_SET(Intf, SRMSSXItems, ISRMSSXItems)

  // The halved-levy type of the business, from the conversion-to-enterprise information (not
  // stored).
  TW_GETSET(Integer, JBZSLX)
};

// One investor of a prepayment declaration. FPBL is the share in per cent (stored at four
// decimals), SL a fraction. SBLX and SBZT are the declaration status (not stored with the row),
// UPDATESTATUS the row's save status: 0 as stored, 1 to be written, 2 deleted, 3 new or reset.
struct IYJSBTZZItem : IBusinessObject {
  static constexpr TGUID IID = GuidFromText("{1A94F425-BB52-4DC8-92DF-04ED8B960614}");
  using Parent = IBusinessObject;

  TW_GETSET(WideString, NSRID)
  TW_GETSET(WideString, SKSSQQ)
  TW_GETSET(WideString, SKSSQZ)
  // Last year's taxable income.
  TW_GETSET(Currency, SNYYNSSDE)
  TW_GETSET(Currency, FPBL)
  TW_GETSET(Currency, YNSSDE)
  TW_GETSET(Currency, YNSE)
  TW_GETSET(Currency, SL)
  TW_GETSET(Currency, SSKCS)
  TW_GETSET(Currency, YYJSE)
  TW_GETSET(Currency, SJYJ)
  TW_GETSET(Currency, SJYuJ)
  TW_GETSET(Currency, TZZJCFY)
  TW_GETSET(Currency, JMSE)
  TW_GETSET(Currency, SYJKBX)
  TW_GETSET(Currency, SYYLBX)
  TW_GETSET(Currency, JBYLAOBXF)
  TW_GETSET(Currency, JBYLBXF)
  TW_GETSET(Currency, SYBXF)
  TW_GETSET(Currency, ZFGJJ)
  TW_GETSET(Currency, QTKC)
  TW_GETSET(Currency, YBTSE)

  // The investor's schedules and prepaid-tax information, owned by the row.
  TW_GET(Intf, JMSXItems, IJMSXItems)
  TW_GET(Intf, SYJKBXItems, ISYJKBXItems)
  TW_GET(Intf, SYYLBXItems, ISYYLBXItems)
  TW_SET(Intf, JMSXItems, IJMSXItems)
  TW_SET(Intf, SYJKBXItems, ISYJKBXItems)
  TW_SET(Intf, SYYLBXItems, ISYYLBXItems)
  TW_GETSET(Intf, YJXXItem, IYJXXItem)

  // SBLX 0 normal, 1 correction; SBZT 1 not declared, 2 awaiting feedback, 4 declared.
  TW_GET(Integer, SBLX)
  TW_GET(Integer, SBZT)
  TW_SET(Integer, SBLX)
  TW_SET(Integer, SBZT)
  // The investor's assessment record from the host; its name heads every check message.
  TW_GETSET(Intf, HDXXTZZItem, IHDXXTZZItem)

  // The deep copy: the properties, then new copies of every schedule row and the own objects
  // filled from the source's. The row's own slot, which the host calls here; the inherited
  // Assign of IBusinessObject is the same operation. (Named apart from it: an overload of Assign
  // would hide the inherited one, and an override of it would not make a slot of its own.)
  virtual void AssignFrom(IBusinessObject* source) = 0;

  // JBYLAOBXF + JBYLBXF + SYBXF + ZFGJJ, and SYJKBX + SYYLBX + QTKC + XZFJJCFY: exact sums.
  virtual Currency GetZXKCHJ() = 0;
  virtual Currency GetYFQDDQTKCHJ() = 0;

  TW_GETSET(Integer, UPDATESTATUS)
  // Whether the declaration awaits feedback or was declared (SBZT 2 or 4): the row is then left
  // as it is by every calculation and download.
  virtual bool SBLock() = 0;

  TW_GETSET(Currency, ZYKCDGRJZZC)
  // The tax-treaty benefit, the donation deduction summary and the declaration record (nil
  // until the declaration records are read).
  TW_GETSET(Intf, SSXDItem, ISSXDItem)
  TW_GETSET(Intf, ZYKCDJZZCSummaryItem, IZEV_ZYKCDJZZCSummaryItem)
  TW_GETSET(Intf, SCJYDeclareInfo, ISCJYDeclareInfo)
  TW_GETSET(Currency, HXZGYJSE)
  // Flags of the remote deduction check (not stored).
  TW_GETSET(Boolean, SFZHSDWXSJCFY)
  TW_GETSET(Intf, GTGSJMSXItems, IGTGSJMSXItems)
  TW_GET(Currency, XZFJJCFY)
  TW_GET(Boolean, SFXSXZFJCFY)
  TW_SET(Currency, XZFJJCFY)
  TW_SET(Boolean, SFXSXZFJCFY)
};

struct IYJSBTZZItems : IItems {
  static constexpr TGUID IID = GuidFromText("{FCCD9C04-061E-4F57-A7AA-5C00AD21E1AB}");
  using Parent = IItems;

  // Nil outside the list.
  virtual void GetItem(int32_t index, IYJSBTZZItem** out) = 0;
  // A bad index raises the list's index error.
  virtual void SetItem(int32_t index, IYJSBTZZItem* item) = 0;
  // The first row whose NSRID equals the text exactly (letter case counts); nil when none.
  virtual void FindByNSRID(const WideString& nsrid, IYJSBTZZItem** out) = 0;
};

// What the remote service answers about a deferred payment of the prepaid tax.
struct IYQJNInfo : IBusinessObject {
  static constexpr TGUID IID = GuidFromText("{AFE862C4-9D4B-4923-8738-91F1E02CB5E3}");
  using Parent = IBusinessObject;

  TW_GET(WideString, QYHXLXDM)
  TW_GET(Boolean, SFSCSB)
  TW_SET(WideString, QYHXLXDM)
  TW_SET(Boolean, SFSCSB)
};

// The prepayment service, registered under the text of its identifier and reached through
// GetYJSBManager. Integer results are 0 for success and -1 for failure with the message in the
// service's error information. The getters hand out the held objects themselves, not copies.
struct IYJSBManager : IBusinessObject {
  static constexpr TGUID IID = GuidFromText("{76BEAE87-EC7B-4A58-A8CA-C168C2B8779B}");
  using Parent = IBusinessObject;

  virtual void GetYJSBQYItem(IYJSBQYItem** out) = 0;
  virtual void GetYJSBTZZItems(IYJSBTZZItems** out) = 0;
  // Replace the held row or list by the given reference (nil allowed), not a copy.
  virtual void SetYJSBQYItem(IYJSBQYItem* item) = 0;
  virtual void SetYJSBTZZItems(IYJSBTZZItems* items) = 0;
  virtual void GetErrorInfo(IErrorInfo** out) = 0;
  // New objects, owned by the caller; the held declaration is not touched.
  virtual void NewYJSBQYItem(IYJSBQYItem** out) = 0;
  virtual void NewYJSBTZZItem(IYJSBTZZItem** out) = 0;
  virtual void NewYJSBTZZItems(IYJSBTZZItems** out) = 0;
  virtual int32_t DownloadHDXX_SNYYNSSDE(const WideString& skssqq, const WideString& skssqz,
                                         IProgressView* progress) = 0;
  virtual int32_t DownloadYJXX(const WideString& skssqq, const WideString& skssqz, IYJSBTZZItems* items,
                               IProgressView* progress) = 0;
  // Loads the saved declaration of the period: the enterprise row with its income attachments,
  // the investors with their declaration status and schedules. Clears the error information
  // first; an empty period text answers -1 without a message.
  virtual int32_t Init(const WideString& skssqq, const WideString& skssqz) = 0;
  // On the held investor list.
  virtual int32_t CheckYJSBData() = 0;
  virtual int32_t CheckDataForTZZItem(IYJSBTZZItem* item) = 0;
  virtual int32_t CalculateTax() = 0;
  virtual int32_t CalculateTaxForTZZItem(IYJSBTZZItem* item) = 0;
  virtual int32_t SaveObject() = 0;
  virtual int32_t InitByHDXX(const WideString& skssqq, const WideString& skssqz) = 0;
  // The display name of a levy mode.
  virtual void GetSBFSName(int32_t sbfs, WideString& out) = 0;
  // `context` is held and not read.
  virtual int32_t ExportYJSBData(const WideString& fileName, IYJSBTZZItem* row, IInterface* context) = 0;
  virtual int32_t MatchWithHDXX(const WideString& skssqq, const WideString& skssqz, IYJSBTZZItems** missing,
                                IYJSBTZZItems** missingLocked) = 0;
  virtual int32_t CheckCanRunGZForTZZItem(IYJSBTZZItem* item) = 0;
  virtual int32_t RunGZ(IYJSBTZZItems* items, IProgressView* progress) = 0;
  virtual int32_t CheckCanRollBackGZForTZZItem(IYJSBTZZItem* item) = 0;
  virtual int32_t RollBackGZ(IYJSBTZZItems* items, IProgressView* progress) = 0;
  virtual void ResetTax() = 0;
  // The stored investor rows of the latest period end saved for the current agent (stored
  // columns only: no schedules, status 0, UPDATESTATUS 0) in place of what *items held (*items
  // nil: a new list). True also without rows; false when the query fails (the message in the
  // error information) or after a logged exception.
  virtual bool GetLastFilledYJSBTZZItems(IYJSBTZZItems** items) = 0;
  virtual int32_t DeleteInvalidYJSBTZZItems() = 0;
  virtual bool SaveYJSBQYItem() = 0;
  virtual int32_t CheckYjsbData4Profit() = 0;
  // On the given list.
  virtual int32_t CheckYJSBData(IYJSBTZZItems* items) = 0;
  virtual int32_t SaveYJSBData(IYJSBTZZItems* items) = 0;
  virtual void NewYQJNInfo(IYQJNInfo** out) = 0;
  virtual int32_t QueryYqjnxx(const WideString& skssqq, const WideString& skssqz, IYQJNInfo** info) = 0;
  virtual int32_t QuerySfscsb(const WideString& skssqq, const WideString& skssqz, IYQJNInfo** info) = 0;
  // Two 8-bit texts in the system code page.
  virtual int32_t SaveYqjnqygm(const AnsiString& qyhxlxDm, const AnsiString& mdnd) = 0;
  virtual bool IsLastPeriodOfYear(const WideString& skssqz) = 0;
  virtual int32_t DownloadMBYQNDKSSX(IProgressView* progress) = 0;
  // `skssqq` is not used.
  virtual int32_t CheckZhsdJcfy(const WideString& skssqq, const WideString& skssqz, IYJSBTZZItems* items,
                                IProgressView* progress) = 0;
  virtual int32_t DownloadGZQXX(const WideString& skssqq, const WideString& skssqz, IYJSBTZZItems* items,
                                IProgressView* progress) = 0;
};

// The prepayment service: found, or created and registered, through the host's factory. Logs the
// failure under "[YJSBManager]" and answers nil when it cannot be had.
ComPtr<IYJSBManager> GetYJSBManager();

}  // namespace tarnwick
