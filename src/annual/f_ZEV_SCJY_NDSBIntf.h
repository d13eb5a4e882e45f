// The annual declaration of a period: the enterprise row (table ZEV_SCJY_NDSB_QYXX) with its
// income attachments and its loss make-up schedule (table ZEV_SCJY_MBYQNDKCFB), the investor rows
// (table ZEV_SCJY_NDSB_TZZXX) with their schedules, the investor list, and the annual service
// that holds one declaration. The host and the schedules call every interface here by slot: the
// order of the operations is part of the contract.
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
#include "../host/f_ServiceFactoryIntf.h"
#include "../schedules/f_ZEV_SCJY_JMXXIntf.h"
#include "../schedules/f_ZEV_SCJY_SYJKBXIntf.h"
#include "../schedules/f_ZEV_SCJY_SYYLBXIntf.h"
#include "../schedules/f_ZEV_SCJY_TaxCommonIntf.h"
#include "../schedules/f_ZEV_SCJY_YJXXIntf.h"

namespace tarnwick {

// ---- The loss make-up schedule ----

// One year of the loss make-up schedule. NDLX "Y00" is the declaration year, "Y01" to "Y05" the
// years before; SFKT "0" marks an earlier year whose amounts do not count.
struct IMBYQNDKSItem : IBusinessObject {
  static constexpr TGUID IID = GuidFromText("{593D5ED4-B98F-423A-98E8-DB3D8588FEF5}");
  using Parent = IBusinessObject;

  TW_GET(WideString, NDMC)
  TW_GET(WideString, MBND)
  TW_GET(Currency, NSTZHSD)
  TW_GET(Currency, DNKSE)
  TW_GET(Currency, DNDMBKSE)
  TW_GET(Currency, BNDSDMBYQKSE)
  TW_GET(Currency, KJZYHNDMBKSE)
  TW_GET(WideString, SFKT)
  TW_GET(WideString, NDLX)
  TW_SET(WideString, NDMC)
  TW_SET(WideString, MBND)
  TW_SET(Currency, NSTZHSD)
  TW_SET(Currency, DNKSE)
  TW_SET(Currency, DNDMBKSE)
  TW_SET(Currency, BNDSDMBYQKSE)
  TW_SET(Currency, KJZYHNDMBKSE)
  TW_SET(WideString, SFKT)
  TW_SET(WideString, NDLX)

  // The line's own figures: an earlier year with SFKT "0" loses its amounts; otherwise the loss
  // of the year from its income, and what is carried forward. `context` is the host's and not
  // read.
  virtual void Calculate(int32_t context) = 0;
  // Every property's text alike (letter case ignored, amounts at two decimals); false for nil.
  virtual bool Equals(IMBYQNDKSItem* other) = 0;
  // The five amounts 0, the texts kept.
  virtual void ClearAmounts() = 0;
};

struct IMBYQNDKSItems : IItems {
  static constexpr TGUID IID = GuidFromText("{EDFD6B2B-619C-46FB-B75A-38CD4EC59298}");
  using Parent = IItems;

  // Nil outside the list.
  virtual void GetItem(int32_t index, IMBYQNDKSItem** out) = 0;
  // A bad index raises the list's index error.
  virtual void SetItem(int32_t index, IMBYQNDKSItem* item) = 0;
  // The typed Add: appends the line and answers its index. (Named apart from IItems::Add: an
  // overload of it would hide the inherited one in every implementation.)
  virtual int32_t AddItem(IMBYQNDKSItem* item) = 0;
  // Each line's Calculate; the current-year line ("Y00" exactly) then takes the sum of the other
  // lines' BNDSDMBYQKSE as they stood before their own calculation.
  virtual void CalculateAll(int32_t context) = 0;
  // The same lines in the same order; a nil other equals an empty schedule.
  virtual bool Equals(IMBYQNDKSItems* other) = 0;
  // A new schedule of new lines copied from these.
  virtual void Clone(IMBYQNDKSItems** out) = 0;
  // Copies nothing when the schedules are equal already; otherwise new lines copied from the
  // source's (nil: empty).
  virtual void Assign(IMBYQNDKSItems* source) = 0;
  // The first line whose NDLX is "Y00", letter case ignored; nil when none.
  virtual void FindCurrentYearItem(IMBYQNDKSItem** out) = 0;
};

// ---- The enterprise row ----

// The enterprise part of one annual declaration, with the 22 tax-adjustment items and their two
// subtotals, the older and the newer layout of the income statement, the loss make-up schedule
// and the three income attachments.
struct INDSBQYItem : IBusinessObject {
  static constexpr TGUID IID = GuidFromText("{8C7C2133-F131-48B7-A982-22F01949CAF9}");
  using Parent = IBusinessObject;

  TW_GETSET(WideString, SKSSQQ)
  TW_GETSET(WideString, SKSSQZ)
  TW_GETSET(Integer, QYLX)
  TW_GETSET(Currency, SRZE)
  TW_GETSET(Currency, GZLXSR)
  TW_GETSET(Currency, CBFYZE)
  TW_GETSET(Currency, CBFYZE_YYCB)
  TW_GETSET(Currency, CBFYZE_YYFY)
  TW_GETSET(Currency, CBFYZE_GLFY)
  TW_GETSET(Currency, CBFYZE_CWFY)
  TW_GETSET(Currency, CBFYZE_SJ)
  TW_GETSET(Currency, CBFYZE_SS)
  TW_GETSET(Currency, CBFYZE_QTZC)
  TW_GETSET(Currency, LRZE)
  TW_GETSET(Currency, NSTZZJE)
  TW_GETSET(Currency, NSTZZJE_CGGDBZDXMJEHJ)
  TW_GETSET(Currency, NSTZZJE_ZGFLF)
  TW_GETSET(Currency, NSTZZJE_ZGJYJF)
  TW_GETSET(Currency, NSTZZJE_GHJF)
  TW_GETSET(Currency, NSTZZJE_LXZC)
  TW_GETSET(Currency, NSTZZJE_YWZDF)
  TW_GETSET(Currency, NSTZZJE_GGFHYWXCF)
  TW_GETSET(Currency, NSTZZJE_JYHGYSYJZ)
  TW_GETSET(Currency, NSTZZJE_ZFGJJ)
  TW_GETSET(Currency, NSTZZJE_SHBXF)
  TW_GETSET(Currency, NSTZZJE_ZJFY)
  TW_GETSET(Currency, NSTZZJE_WXZCTX)
  TW_GETSET(Currency, NSTZZJE_ZCSS)
  TW_GETSET(Currency, NSTZZJE_QT)
  TW_GETSET(Currency, NSTZZJE_BYXKCDXMJEHJ)
  TW_GETSET(Currency, NSTZZJE_GRSDSSK)
  TW_GETSET(Currency, NSTZZJE_SSZNJ)
  TW_GETSET(Currency, NSTZZJE_FJFKHBMSCWDSS)
  TW_GETSET(Currency, NSTZZJE_BFHKCGDDJZZC)
  TW_GETSET(Currency, NSTZZJE_ZZZC)
  TW_GETSET(Currency, NSTZZJE_YYGRHJTDZC)
  TW_GETSET(Currency, NSTZZJE_YQDSCJYSRWGDQTZC)
  TW_GETSET(Currency, NSTZZJE_TZZGZXJZC)
  TW_GETSET(Currency, NSTZZJE_GJSWZJGDBZKCDZC)
  TW_GETSET(Currency, NSTZJSE)
  TW_GETSET(Currency, NSTZHSD)
  TW_GETSET(Currency, YQNDKS)

  // The stored part reset: texts empty, QYLX and every amount 0 but the two subtotals and
  // MBYQNDKSSX; the income attachments emptied, the loss make-up schedule and JBZSLX kept.
  virtual void Clear() = 0;
  // CBFYZE := the sum of its seven parts.
  virtual void CalcCBFYZE() = 0;
  // The two subtotals of the 13 and the 9 items, then NSTZZJE := their sum.
  virtual void CalcNSTZZJE() = 0;
  // True for this very row; otherwise every property's text alike (letter case ignored, amounts
  // at two decimals), the schedules alike (a missing one as empty) and the three income lists
  // alike. False for nil; never raises.
  virtual bool Equals(INDSBQYItem* other) = 0;
  // 0 with `msg` empty, or -1 with the message of the first adjustment item below 0.
  virtual int32_t Verify(WideString& msg) = 0;

  TW_GET(Intf, MBYQNDKSItems, IMBYQNDKSItems)
  TW_SET(Intf, MBYQNDKSItems, IMBYQNDKSItems)
  // The upper limit of the loss make-up (from the remote service; not stored).
  TW_GETSET(Currency, MBYQNDKSSX)
  TW_GET(WideString, CSBZ)
  // The host's prefill information of the business, held for the host; nil allowed.
  virtual void GetPrefillProfitInfo(IPrefillProfitInfo** out) = 0;
  TW_SET(WideString, CSBZ)
  virtual void SetPrefillProfitInfo(IPrefillProfitInfo* info) = 0;

  TW_GET(Currency, ZYCKSR)
  TW_GET(Currency, WTCKSR)
  TW_GET(Currency, CKDLFSR)
  TW_GET(Currency, YYZC)
  TW_GET(Currency, SYYSS)
  TW_GET(Currency, YYLR)
  TW_GET(Currency, YYWSR)
  TW_GET(Currency, YYWZC)
  TW_GET(Currency, MSSR)
  TW_GET(Currency, DDJSSR)
  TW_GET(Currency, YYZC_YYCB)
  TW_GET(Currency, YYZC_SJJFJ)
  TW_GET(Currency, YYZC_XSFY)
  TW_GET(Currency, YYZC_GLFY)
  TW_GET(Currency, YYZC_CWFY)
  TW_GET(Currency, SYYSS_TZSY)
  TW_GET(Currency, SYYSS_QYXTZCZSY)
  TW_GET(Currency, SYYSS_ZCCZSY)
  TW_GET(Currency, SYYSS_JCKTQSY)
  TW_GET(Currency, SYYSS_GYJZBDSY)
  TW_GET(Currency, SYYSS_QTSY)
  TW_GET(Currency, SYYSS_XYJZSS)
  TW_GET(Currency, SYYSS_ZCJZSS)
  TW_GET(Intf, SRCKDLItems, ISRCKDLItems)
  TW_GET(Intf, SRQYXTZCZSYItems, ISRQYXTZCZSYItems)
  TW_GET(Intf, SRMSSXItems, ISRMSSXItems)
  TW_SET(Currency, ZYCKSR)
  TW_SET(Currency, WTCKSR)
  TW_SET(Currency, CKDLFSR)
  TW_SET(Currency, YYZC)
  TW_SET(Currency, SYYSS)
  TW_SET(Currency, YYLR)
  TW_SET(Currency, YYWSR)
  TW_SET(Currency, YYWZC)
  TW_SET(Currency, MSSR)
  TW_SET(Currency, DDJSSR)
  TW_SET(Currency, YYZC_YYCB)
  TW_SET(Currency, YYZC_SJJFJ)
  TW_SET(Currency, YYZC_XSFY)
  TW_SET(Currency, YYZC_GLFY)
  TW_SET(Currency, YYZC_CWFY)
  TW_SET(Currency, SYYSS_TZSY)
  TW_SET(Currency, SYYSS_QYXTZCZSY)
  TW_SET(Currency, SYYSS_ZCCZSY)
  TW_SET(Currency, SYYSS_JCKTQSY)
  TW_SET(Currency, SYYSS_GYJZBDSY)
  TW_SET(Currency, SYYSS_QTSY)
  TW_SET(Currency, SYYSS_XYJZSS)
  TW_SET(Currency, SYYSS_ZCJZSS)
  TW_SET(Intf, SRCKDLItems, ISRCKDLItems)
  TW_SET(Intf, SRQYXTZCZSYItems, ISRQYXTZCZSYItems)
  TW_SET(Intf, SRMSSXItems, ISRMSSXItems)

  // YYZC and SYYSS := the sums of their parts; MSSR := the JMSE of the exempt-income items.
  virtual void CalcYYZC() = 0;
  virtual void CalcSYYSS() = 0;
  virtual void CalcMSSR() = 0;
  // The halved-levy type of the declaration (not stored).
  TW_GETSET(Integer, JBZSLX)
};

// ---- The investor row and list ----

// One investor of an annual declaration. FPBL is the share in per cent, SL a fraction. SBLX and
// SBZT are the declaration status (not stored with the row), UPDATESTATUS the row's save status:
// 0 as stored, 1 to be written, 2 deleted, 3 new or reset.
struct INDSBTZZItem : IBusinessObject {
  static constexpr TGUID IID = GuidFromText("{3B1E2EA2-E194-4CDB-8229-674AB5AE096E}");
  using Parent = IBusinessObject;

  TW_GETSET(WideString, NSRID)
  TW_GETSET(WideString, SKSSQQ)
  TW_GETSET(WideString, SKSSQZ)
  TW_GETSET(Currency, FPBL)
  TW_GETSET(Currency, YXKCDGRFYJQTKC)
  TW_GETSET(Currency, TZZJCFY)
  TW_GETSET(Currency, ZXKCHJ)
  TW_GETSET(Currency, ZXKC_JBYLAOBXF)
  TW_GETSET(Currency, ZXKC_JBYLBXF)
  TW_GETSET(Currency, ZXKC_SYBXF)
  TW_GETSET(Currency, ZXKC_ZFGJJ)
  TW_GETSET(Currency, ZXFJKCHJ)
  TW_GETSET(Currency, ZXFJKC_ZNJY)
  TW_GETSET(Currency, ZXFJKC_JXJY)
  TW_GETSET(Currency, ZXFJKC_DBYL)
  TW_GETSET(Currency, ZXFJKC_ZFDKLX)
  TW_GETSET(Currency, ZXFJKC_ZFZJ)
  TW_GETSET(Currency, ZXFJKC_SYLR)
  TW_GETSET(Currency, YFQDDQTKCHJ)
  TW_GETSET(Currency, YFQDDQTKC_SYJKBX)
  TW_GETSET(Currency, YFQDDQTKC_SYYLBX)
  TW_GETSET(Currency, YFQDDQTKC_QT)
  TW_GETSET(Currency, TZDK)
  TW_GETSET(Currency, ZYKCDGRJZZC)
  TW_GETSET(Currency, YNSSDE)
  TW_GETSET(Currency, SL)
  TW_GETSET(Currency, SSKCS)
  TW_GETSET(Currency, YNSE)
  TW_GETSET(Currency, JMSE)
  TW_GETSET(Currency, YYJSE)
  TW_GETSET(Currency, SJYJ)
  TW_GETSET(Currency, SJYuJ)
  TW_GETSET(Currency, YBTSE)

  // The investor's assessment record, schedules and prepaid-tax information, owned by the row.
  TW_GET(Intf, HDXXTZZItem, IHDXXTZZItem)
  TW_GET(Intf, JMSXItems, IJMSXItems)
  // SBLX 0 normal, 1 correction; SBZT 1 not declared, 2 awaiting feedback, 4 declared.
  TW_GET(Integer, SBLX)
  TW_GET(Integer, SBZT)
  TW_GET(Intf, SYJKBXItems, ISYJKBXItems)
  TW_GET(Intf, SYYLBXItems, ISYYLBXItems)
  TW_GET(Intf, YJXXItem, IYJXXItem)
  TW_SET(Intf, HDXXTZZItem, IHDXXTZZItem)
  TW_SET(Intf, JMSXItems, IJMSXItems)
  TW_SET(Integer, SBLX)
  TW_SET(Integer, SBZT)
  TW_SET(Intf, SYJKBXItems, ISYJKBXItems)
  TW_SET(Intf, SYYLBXItems, ISYYLBXItems)
  TW_SET(Intf, YJXXItem, IYJXXItem)

  TW_GETSET(Integer, UPDATESTATUS)
  // The deep copy: the properties, then new copies of every schedule row and the own objects
  // filled from the source's. The row's own slot, which the host calls here; the inherited
  // Assign of IBusinessObject is the same operation. (Named apart from it: an overload of Assign
  // would hide the inherited one, and an override of it would not make a slot of its own.)
  virtual void AssignFrom(IBusinessObject* source) = 0;
  // Whether the declaration awaits feedback or was declared (SBZT 2 or 4).
  virtual bool SBLock() = 0;

  // The tax-treaty benefit, the donation summary, the declaration record (nil until set or
  // copied) and the business-type codes of the talent white list.
  TW_GETSET(Intf, SSXDItem, ISSXDItem)
  TW_GETSET(Intf, ZYKCDJZZCSummaryItem, IZEV_ZYKCDJZZCSummaryItem)
  TW_GETSET(Intf, SCJYDeclareInfo, ISCJYDeclareInfo)
  TW_GETSET(Intf, GdrcYwlxDms, IStringList)
  TW_GETSET(Currency, ZXFJKC_YYEZH)
  TW_GETSET(Currency, YFQDDQTKC_GRYLJ)
  // Relief items downloaded for the person, and the reductions of individual businesses.
  TW_GETSET(Intf, SCJYAJMSXItems, IJMSXItems)
  TW_GETSET(Intf, GTGSJMSXItems, IGTGSJMSXItems)
  TW_GETSET(Currency, XZFJJCFY)
};

struct INDSBTZZItems : IItems {
  static constexpr TGUID IID = GuidFromText("{64AD1C73-1582-4919-B9C6-FEB588003404}");
  using Parent = IItems;

  // Nil outside the list.
  virtual void GetItem(int32_t index, INDSBTZZItem** out) = 0;
  // A bad index raises the list's index error.
  virtual void SetItem(int32_t index, INDSBTZZItem* item) = 0;
  // The first row whose NSRID equals the text exactly (letter case counts); nil when none.
  virtual void FindByNSRID(const WideString& nsrid, INDSBTZZItem** out) = 0;
  // This list becomes new rows copied from the source's (nil: empty); a failure is logged and
  // leaves the list as it was.
  virtual void Assign(INDSBTZZItems* source) = 0;
};

// ---- The service ----

// The annual service, registered under the text of its identifier and reached through
// GetNDSBManager. Integer results are 0 for success and -1 for failure with the message in the
// service's error information. The getters hand out the held objects themselves, not copies.
struct INDSBManager : IBusinessObject {
  static constexpr TGUID IID = GuidFromText("{665F69DF-E9C5-44F3-B309-DBE1B0301A60}");
  using Parent = IBusinessObject;

  virtual void GetErrorInfo(IErrorInfo** out) = 0;
  virtual void GetNDSBQYItem(INDSBQYItem** out) = 0;
  virtual void GetNDSBTZZItems(INDSBTZZItems** out) = 0;
  // Loads the saved declaration of the period, then matches its investors with the assessment
  // information or, without investors, builds and saves the declaration: 0, 1 (the assessment
  // changed; the message in the error information) or -1.
  virtual int32_t Init(const WideString& skssqq, const WideString& skssqz) = 0;
  // Loads the saved declaration of the period: the enterprise row with its loss make-up schedule
  // and income attachments, the investors with their declaration status and schedules. Clears
  // the error information first; an empty period text answers -1 without a message.
  virtual int32_t LoadNDSBData(const WideString& skssqq, const WideString& skssqz) = 0;
  virtual int32_t DownloadYJXX(const WideString& skssqq, const WideString& skssqz, INDSBTZZItems* items,
                               IProgressView* progress) = 0;
  // New objects, owned by the caller; the held declaration is not touched. A row whose services
  // cannot be had is not made: nil, and the reason in the log.
  virtual void NewNDSBQYItem(INDSBQYItem** out) = 0;
  virtual void NewNDSBTZZItem(INDSBTZZItem** out) = 0;
  virtual void NewNDSBTZZItems(INDSBTZZItems** out) = 0;
  // On the held declaration.
  virtual int32_t CheckNDSBData() = 0;
  virtual int32_t CheckDataForTZZItem(INDSBTZZItem* item) = 0;
  virtual int32_t CalculateTax() = 0;
  virtual int32_t CalculateTaxForTZZItem(INDSBTZZItem* item) = 0;
  // `context` is not used.
  virtual int32_t ExportNDSBData(const WideString& fileName, INDSBTZZItem* row, IInterface* context) = 0;
  virtual int32_t SaveNDSBData() = 0;
  virtual int32_t CheckCanRunGZForTZZItem(INDSBTZZItem* item) = 0;
  virtual int32_t RunGZ(INDSBTZZItems* items, IProgressView* progress) = 0;
  virtual int32_t CheckCanRollBackGZForTZZItem(INDSBTZZItem* item) = 0;
  virtual int32_t RollBackGZ(INDSBTZZItems* items, IProgressView* progress) = 0;
  virtual int32_t FillZxfjkc(INDSBTZZItem* item, IProgressView* progress) = 0;
  virtual int32_t QueryGdrcBmd(const WideString& text, INDSBTZZItems* items, IProgressView* progress) = 0;
  virtual int32_t ReCalculateTaxForGdrcJmse(INDSBTZZItem* item) = 0;
  virtual int32_t CheckNDSBData4Profit(WideString& formName) = 0;
  virtual int32_t ClearZxfjkc(INDSBTZZItem* item) = 0;
  // On the given list.
  virtual int32_t CheckNDSBData(INDSBTZZItems* items) = 0;
  virtual int32_t SaveNDSBData(INDSBTZZItems* items) = 0;
  virtual int32_t VerifyDoubleDipping(INDSBTZZItem* item, WideString& text, IProgressView* progress) = 0;
  // `progress` is not used.
  virtual int32_t HintedBeforeZHSBNDSB(INDSBTZZItem* item, WideString& text, IProgressView* progress) = 0;
  virtual int32_t FillGrylj(INDSBTZZItem* item, IProgressView* progress) = 0;
  virtual int32_t ClearGrylj(INDSBTZZItem* item) = 0;
  // The loss make-up schedule of the enterprise row's year into *items (nil: a new list),
  // prefilled when none is stored.
  virtual int32_t DoLoadMBYQNDKCFromDB(IMBYQNDKSItems** items, IProgressView* progress) = 0;
  virtual int32_t CheckMBYQNDKS(IMBYQNDKSItems* items) = 0;
  virtual int32_t DownloadMBYQNDKSSX(IProgressView* progress) = 0;
  virtual int32_t FillTZDK(INDSBTZZItem* item, IProgressView* progress) = 0;
  virtual int32_t ClearTZDK(INDSBTZZItem* item) = 0;
  virtual int32_t CheckJcfykcTips(const WideString& skssqq, const WideString& skssqz, INDSBTZZItems* items,
                                  INDSBTZZItems** tips, IProgressView* progress) = 0;
  virtual int32_t DownloadSCJYAJMSX(INDSBTZZItem* item, IProgressView* progress) = 0;
  virtual int32_t DownloadGZQXX(const WideString& skssqq, const WideString& skssqz, INDSBTZZItems* items, bool sync,
                                IProgressView* progress) = 0;
};

// The annual service: found, or created and registered, through the host's factory. Logs the
// failure under "[NDSBManager]" and answers nil when it cannot be had.
ComPtr<INDSBManager> GetNDSBManager();

}  // namespace tarnwick
