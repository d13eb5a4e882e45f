// The prepayment declaration unit: the enterprise row, the investor row and list, and the
// prepayment service TYJSBManager with its loading from ZEV_SCJY_YJSB_QYXX and
// ZEV_SCJY_YJSB_TZZXX. The sources are split by concern: _Rows (the rows and the list),
// _Manager (the service's construction, accessors, factories, Init and registration), _Load
// (reading a declaration), _Calc (the tax by levy mode), _Check (validation), _Save (saving and
// the declaration records), _GZ (correction), _Excel (the form-A workbook), _HDXX (building and matching
// from the assessment information) and _Download (the remote downloads).
#pragma once

#include <cstdint>
#include <vector>

#include "../declaration/f_DeclarationIntf.h"
#include "../frame/f_BusinessImpl.h"
#include "../frame/f_ItemsImpl.h"
#include "../frame/f_ManagerImpl.h"
#include "../frame/f_RuleIntf.h"
#include "../schedules/f_ZEV_SCJY_SLXXIntf.h"
#include "f_ZEV_SCJY_YJSBIntf.h"

namespace tarnwick {

// ---- The enterprise row ----

// Every property but MBYQNDKSSX (the remote service's limit) and JBZSLX (the halved-levy type)
// is a column of ZEV_SCJY_YJSB_QYXX; the table's KJYWRID is the agent's.
#define TYJSBQYITEM_PROPS(P) \
  P(WideString, SKSSQQ)      \
  P(WideString, SKSSQZ)      \
  P(Integer, QYLX)           \
  P(WideString, NSQXDM)      \
  P(Integer, JSBS)           \
  P(Currency, YSSDL)         \
  P(Currency, YYNSSDE)       \
  P(Integer, SBFS)           \
  P(Currency, SRZE)          \
  P(Currency, CBFYZE)        \
  P(Currency, LRZE)          \
  P(Currency, YQNDKS)        \
  P(Currency, BTZDWJYSD)     \
  P(Currency, MBYQNDKSSX)    \
  P(WideString, CSBZ)        \
  P(Currency, ZYCKSR)        \
  P(Currency, WTCKSR)        \
  P(Currency, CKDLFSR)       \
  P(Currency, QYXTZCZSY)     \
  P(Currency, MSSR)          \
  P(Currency, DDJSSR)        \
  P(Integer, JBZSLX)

class TYJSBQYItem final : public TBusinessImpl<IYJSBQYItem> {
  TW_PUBLISHED(TYJSBQYItem, TBusinessImpl<IYJSBQYItem>, TYJSBQYITEM_PROPS)

 public:
  // Three empty income lists of the row's own.
  TYJSBQYItem();
  // Empties each income list before letting it go: a list another holder still references is
  // empty once the row is gone.
  ~TYJSBQYItem() override;

  bool Equals(IYJSBQYItem* other) override;
  void AssignFrom(IYJSBQYItem* source) override;

  void GetPrefillProfitInfo(IPrefillProfitInfo** out) override { FPrefillProfitInfo.copy_to(out); }
  void SetPrefillProfitInfo(IPrefillProfitInfo* info) override { FPrefillProfitInfo = info; }
  void GetSRCKDLItems(ISRCKDLItems** out) override { FSRCKDLItems.copy_to(out); }
  void GetSRQYXTZCZSYItems(ISRQYXTZCZSYItems** out) override { FSRQYXTZCZSYItems.copy_to(out); }
  void GetSRMSSXItems(ISRMSSXItems** out) override { FSRMSSXItems.copy_to(out); }
  void SetSRCKDLItems(ISRCKDLItems* items) override { FSRCKDLItems = items; }
  void SetSRQYXTZCZSYItems(ISRQYXTZCZSYItems* items) override { FSRQYXTZCZSYItems = items; }
  void SetSRMSSXItems(ISRMSSXItems* items) override { FSRMSSXItems = items; }

  // Not published: the property-by-name operations and the property copy do not reach them.
  ComPtr<IPrefillProfitInfo> FPrefillProfitInfo;
  ComPtr<ISRCKDLItems> FSRCKDLItems;
  ComPtr<ISRQYXTZCZSYItems> FSRQYXTZCZSYItems;
  ComPtr<ISRMSSXItems> FSRMSSXItems;
};

// ---- The investor row and list ----

// The columns of ZEV_SCJY_YJSB_TZZXX, in its order, then the properties kept in memory only:
// SBLX and SBZT (the declaration status, read from ZEV_SCJY_SBZB), UPDATESTATUS (the save
// status) and the two flags of the remote deduction check, SFZHSDWXSJCFY and SFXSXZFJCFY.
#define TYJSBTZZITEM_PROPS(P) \
  P(WideString, NSRID)        \
  P(WideString, SKSSQQ)       \
  P(WideString, SKSSQZ)       \
  P(Currency, SNYYNSSDE)      \
  P(Currency, FPBL)           \
  P(Currency, YNSSDE)         \
  P(Currency, YNSE)           \
  P(Currency, SL)             \
  P(Currency, SSKCS)          \
  P(Currency, YYJSE)          \
  P(Currency, SJYJ)           \
  P(Currency, SJYuJ)          \
  P(Currency, TZZJCFY)        \
  P(Currency, JMSE)           \
  P(Currency, SYJKBX)         \
  P(Currency, SYYLBX)         \
  P(Currency, JBYLAOBXF)      \
  P(Currency, JBYLBXF)        \
  P(Currency, SYBXF)          \
  P(Currency, ZFGJJ)          \
  P(Currency, QTKC)           \
  P(Currency, YBTSE)          \
  P(Integer, SBLX)            \
  P(Integer, SBZT)            \
  P(Integer, UPDATESTATUS)    \
  P(Currency, ZYKCDGRJZZC)    \
  P(Currency, HXZGYJSE)       \
  P(Boolean, SFZHSDWXSJCFY)   \
  P(Currency, XZFJJCFY)       \
  P(Boolean, SFXSXZFJCFY)

class TYJSBTZZItem final : public TBusinessImpl<IYJSBTZZItem> {
  TW_PUBLISHED(TYJSBTZZItem, TBusinessImpl<IYJSBTZZItem>, TYJSBTZZITEM_PROPS)

 public:
  // UPDATESTATUS 3, the schedules made empty by their services, a prepaid-tax item still to be
  // downloaded (its UPDATESTATUS 2), an empty assessment record and donation summary from the
  // host; no declaration record. A service the host cannot give leaves its object nil.
  TYJSBTZZItem();

  // The deep copy through either slot.
  void Assign(IBusinessObject* source) override;
  void AssignFrom(IBusinessObject* source) override { Assign(source); }
  Currency GetZXKCHJ() override;
  Currency GetYFQDDQTKCHJ() override;
  bool SBLock() override;

  void GetJMSXItems(IJMSXItems** out) override { FJMSXItems.copy_to(out); }
  void GetSYJKBXItems(ISYJKBXItems** out) override { FSYJKBXItems.copy_to(out); }
  void GetSYYLBXItems(ISYYLBXItems** out) override { FSYYLBXItems.copy_to(out); }
  void SetJMSXItems(IJMSXItems* v) override { FJMSXItems = v; }
  void SetSYJKBXItems(ISYJKBXItems* v) override { FSYJKBXItems = v; }
  void SetSYYLBXItems(ISYYLBXItems* v) override { FSYYLBXItems = v; }
  void GetYJXXItem(IYJXXItem** out) override { FYJXXItem.copy_to(out); }
  void SetYJXXItem(IYJXXItem* v) override { FYJXXItem = v; }
  void GetHDXXTZZItem(IHDXXTZZItem** out) override { FHDXXTZZItem.copy_to(out); }
  void SetHDXXTZZItem(IHDXXTZZItem* v) override { FHDXXTZZItem = v; }
  void GetSSXDItem(ISSXDItem** out) override { FSSXDItem.copy_to(out); }
  void SetSSXDItem(ISSXDItem* v) override { FSSXDItem = v; }
  void GetZYKCDJZZCSummaryItem(IZEV_ZYKCDJZZCSummaryItem** out) override { FZYKCDJZZCSummaryItem.copy_to(out); }
  void SetZYKCDJZZCSummaryItem(IZEV_ZYKCDJZZCSummaryItem* v) override { FZYKCDJZZCSummaryItem = v; }
  void GetSCJYDeclareInfo(ISCJYDeclareInfo** out) override { FSCJYDeclareInfo.copy_to(out); }
  void SetSCJYDeclareInfo(ISCJYDeclareInfo* v) override { FSCJYDeclareInfo = v; }
  void GetGTGSJMSXItems(IGTGSJMSXItems** out) override { FGTGSJMSXItems.copy_to(out); }
  void SetGTGSJMSXItems(IGTGSJMSXItems* v) override { FGTGSJMSXItems = v; }

  // Not published: the property-by-name operations and the property copy do not reach them.
  ComPtr<IHDXXTZZItem> FHDXXTZZItem;
  ComPtr<IJMSXItems> FJMSXItems;
  ComPtr<ISYJKBXItems> FSYJKBXItems;
  ComPtr<ISYYLBXItems> FSYYLBXItems;
  ComPtr<IYJXXItem> FYJXXItem;
  ComPtr<ISSXDItem> FSSXDItem;
  ComPtr<IZEV_ZYKCDJZZCSummaryItem> FZYKCDJZZCSummaryItem;
  ComPtr<ISCJYDeclareInfo> FSCJYDeclareInfo;
  ComPtr<IGTGSJMSXItems> FGTGSJMSXItems;
};

class TYJSBTZZItems final : public TTypedItems<IYJSBTZZItems, IYJSBTZZItem, TYJSBTZZItem> {
 public:
  void FindByNSRID(const WideString& nsrid, IYJSBTZZItem** out) override;
};

// ---- The service ----

// A part of the held declaration that the host may replace with nil through its setter. Reaching
// through a nil one raises its message, so that an operation fails at its boundary instead of
// crashing; get() and the tests for nil stay as they are.
template <class I>
class THeldPart : public ComPtr<I> {
 public:
  explicit THeldPart(const char16_t* missing) : FMissing(missing) {}
  using ComPtr<I>::operator=;

  // What an operation that needs the part answers when it is nil.
  WideString MissingText() const { return FMissing; }
  I& operator*() const {
    if (!this->get()) throw Exception(FMissing);
    return *this->get();
  }
  I* operator->() const { return &**this; }

 private:
  const char16_t* FMissing;
};

class TYJSBManager final : public TManagerImpl<IYJSBManager> {
  TW_PUBLISHED(TYJSBManager, TManagerImpl<IYJSBManager>, TW_NO_PROPS)

 public:
  // An empty enterprise row, an empty investor list, a rate table and a prepaid-tax manager of
  // its own (not the host's services).
  TYJSBManager();

  void GetYJSBQYItem(IYJSBQYItem** out) override { FYJSBQYItem.copy_to(out); }
  void GetYJSBTZZItems(IYJSBTZZItems** out) override { FYJSBTZZItems.copy_to(out); }
  void SetYJSBQYItem(IYJSBQYItem* item) override { FYJSBQYItem = item; }
  void SetYJSBTZZItems(IYJSBTZZItems* items) override { FYJSBTZZItems = items; }
  void NewYJSBQYItem(IYJSBQYItem** out) override;
  void NewYJSBTZZItem(IYJSBTZZItem** out) override;
  void NewYJSBTZZItems(IYJSBTZZItems** out) override;
  [[nodiscard]] int32_t DownloadHDXX_SNYYNSSDE(const WideString& skssqq, const WideString& skssqz,
                                               IProgressView* progress) override;
  [[nodiscard]] int32_t DownloadYJXX(const WideString& skssqq, const WideString& skssqz, IYJSBTZZItems* items,
                                     IProgressView* progress) override;
  [[nodiscard]] int32_t Init(const WideString& skssqq, const WideString& skssqz) override;
  [[nodiscard]] int32_t CheckYJSBData() override;
  [[nodiscard]] int32_t CheckDataForTZZItem(IYJSBTZZItem* item) override;
  [[nodiscard]] int32_t CalculateTax() override;
  [[nodiscard]] int32_t CalculateTaxForTZZItem(IYJSBTZZItem* item) override;
  [[nodiscard]] int32_t SaveObject() override;
  [[nodiscard]] int32_t InitByHDXX(const WideString& skssqq, const WideString& skssqz) override;
  void GetSBFSName(int32_t sbfs, WideString& out) override;
  [[nodiscard]] int32_t ExportYJSBData(const WideString& fileName, IYJSBTZZItem* row, IInterface* context) override;
  [[nodiscard]] int32_t MatchWithHDXX(const WideString& skssqq, const WideString& skssqz, IYJSBTZZItems** missing,
                                      IYJSBTZZItems** missingLocked) override;
  [[nodiscard]] int32_t CheckCanRunGZForTZZItem(IYJSBTZZItem* item) override;
  [[nodiscard]] int32_t RunGZ(IYJSBTZZItems* items, IProgressView* progress) override;
  [[nodiscard]] int32_t CheckCanRollBackGZForTZZItem(IYJSBTZZItem* item) override;
  [[nodiscard]] int32_t RollBackGZ(IYJSBTZZItems* items, IProgressView* progress) override;
  void ResetTax() override;
  [[nodiscard]] bool GetLastFilledYJSBTZZItems(IYJSBTZZItems** items) override;
  [[nodiscard]] int32_t DeleteInvalidYJSBTZZItems() override;
  [[nodiscard]] bool SaveYJSBQYItem() override;
  [[nodiscard]] int32_t CheckYjsbData4Profit() override;
  [[nodiscard]] int32_t CheckYJSBData(IYJSBTZZItems* items) override;
  [[nodiscard]] int32_t SaveYJSBData(IYJSBTZZItems* items) override;
  void NewYQJNInfo(IYQJNInfo** out) override;
  [[nodiscard]] int32_t QueryYqjnxx(const WideString& skssqq, const WideString& skssqz, IYQJNInfo** info) override;
  [[nodiscard]] int32_t QuerySfscsb(const WideString& skssqq, const WideString& skssqz, IYQJNInfo** info) override;
  [[nodiscard]] int32_t SaveYqjnqygm(const AnsiString& qyhxlxDm, const AnsiString& mdnd) override;
  bool IsLastPeriodOfYear(const WideString& skssqz) override;
  [[nodiscard]] int32_t DownloadMBYQNDKSSX(IProgressView* progress) override;
  [[nodiscard]] int32_t CheckZhsdJcfy(const WideString& skssqq, const WideString& skssqz, IYJSBTZZItems* items,
                                      IProgressView* progress) override;
  [[nodiscard]] int32_t DownloadGZQXX(const WideString& skssqq, const WideString& skssqz, IYJSBTZZItems* items,
                                      IProgressView* progress) override;

  // ---- Reading a declaration (no slots of the interface) ----
  // Each answers true, or false after a failed query (its message in the error information), a
  // failed schedule service (that service's messages appended) or an exception (logged only).

  // The enterprise row of the period into `item` (nil: a new row), its prefill information
  // dropped, then its three income attachments. A period without a stored row leaves the row's
  // values as they were.
  [[nodiscard]] bool LoadYJSBQYItem(const WideString& skssqq, const WideString& skssqz, ComPtr<IYJSBQYItem>& item);
  // The first record of `sql` into `item` by the loading rule; no record leaves it alone.
  [[nodiscard]] bool GetYJSBQYItemFromDB(const AnsiString& sql, IYJSBQYItem& item);
  // The enterprise row as it was when the correction of the investor started
  // (ZEV_SCJY_YJSB_QYXXBG), without attachments and prefill information.
  [[nodiscard]] bool LoadYJSBQYBGXX(const WideString& skssqq, const WideString& skssqz, const WideString& nsrid,
                                    ComPtr<IYJSBQYItem>& item);
  // The investors of the period with their declaration status (SBLX 0 and SBZT 1 without a
  // record), then their reductions, insurance rows, treaty item and donation summary, into the
  // held list. Schedule rows of persons who are no investor of the period are dropped.
  [[nodiscard]] bool LoadYJSBTZZItems(const WideString& skssqq, const WideString& skssqz);
  // The records of `sql` as new rows (UPDATESTATUS 0) in place of what `items` held (nil: a
  // new list); `items` is untouched when the query fails.
  [[nodiscard]] bool GetYJSBTZZItemsFromDB(const AnsiString& sql, ComPtr<IYJSBTZZItems>& items);

  THeldPart<IYJSBQYItem> FYJSBQYItem{u"预缴申报表缺少企业信息。"};
  THeldPart<IYJSBTZZItems> FYJSBTZZItems{u"预缴申报表缺少投资者列表。"};
  // The message of an operation that works on the held enterprise row (`row`) or investor list
  // (`list`) when the host has set that part to nil; nothing when the parts are there.
  TRuleResult MissingPart(bool row, bool list) const;
  ComPtr<ISLXXManager> FSLXXManager;
  ComPtr<IYJXXManager> FYJXXManager;

 private:
  // ---- Saving, declaration records and correction (no slots of the interface) ----
  // Public for the steps the tests drive one by one. The save runs in one transaction; each
  // level below begins its own inside the caller's and ends it, so that any failure rolls back
  // every enclosing level. The save's steps answer true, or false with the failure in the error
  // information (a caught exception is logged only, except in DoSaveYJSBData and
  // InitDeclareInfo, which also add it with code 1000001).
 public:
  [[nodiscard]] bool DoSaveYJSBData(IYJSBTZZItems* items);
  [[nodiscard]] bool SaveYJSBTZZItems(IYJSBTZZItems* items);
  // The investor's stored row and schedules of its period removed (with UPDATESTATUS 2 also
  // its treaty row and donation details).
  [[nodiscard]] bool DoDeleteYJSBTZZItem(IYJSBTZZItem& item);
  // The investor's row and schedules written, each under the investor's person and period.
  [[nodiscard]] bool DoSaveYJSBTZZItem(IYJSBTZZItem& item);
  // Records made for saved investors without one, removed for deleted ones.
  [[nodiscard]] bool SaveSCJYDeclareInfos(IYJSBTZZItems* items);
  // Each investor row takes its stored record and, when it has one, its status.
  [[nodiscard]] bool InitDeclareInfo(IYJSBTZZItems* items);
  // The prepayment records of the period into `records`; false after the feedback service's
  // failure, whose error information `service` then holds.
  [[nodiscard]] static bool QueryDeclareInfos(ISCJYDecFeedManager& service, const WideString& skssqq,
                                              const WideString& skssqz, ComPtr<ISCJYDeclareInfos>& records);
  // One investor's correction started or undone, in a transaction of its own: 0, or -1 with
  // the failure (a caught exception with code 1000001) as the only entry of the error
  // information.
  [[nodiscard]] int32_t DoRunGZ(IYJSBTZZItem& item);
  [[nodiscard]] int32_t DoRollBackGZ(IYJSBTZZItem& item);

  // ---- Tax calculation and validation (_Calc, _Check) ----
 public:
  // The prepaid-tax step of one investor: SJYJ, SJYuJ and YYJSE from the prepaid-tax manager,
  // HXZGYJSE from the row's prepaid-tax item, UPDATESTATUS 1 when SJYJ, SJYuJ or HXZGYJSE
  // changed. 0, or -1 (logged) with the row unchanged.
  [[nodiscard]] int32_t DoCalculateYYJSE(IYJSBTZZItem* item);
  // The months of a period, counting only the month numbers of its two dates (a period of
  // January to March gives 3; the years are not looked at). A text that is no date raises.
  static int32_t MonthCount(const WideString& skssqq, const WideString& skssqz);
  // The month number (1 to 12) of a date text; raises for a text that is no date.
  static int32_t MonthOf(const WideString& date);
  // The investor's name from its assessment record (empty when there is none).
  static WideString InvestorName(IYJSBTZZItem& item);
  // The reduction of the row's tax-treaty item; 0 without one or for one marked deleted
  // (UPDATESTATUS 2), which no longer claims its benefit.
  static Currency TreatyJmse(IYJSBTZZItem& item);
  // The rows of a list (nil: none), held while the caller walks them.
  template <class IRow, class IList>
  static std::vector<ComPtr<IRow>> RowsOf(IList* list) {
    return ListRows(list);
  }

 private:
  // One investor by the enterprise row's levy mode, all or none: on a failure every figure of
  // the row and its reduction rows are put back as they were, and the reason is answered.
  TRuleResult CalculateRow(IYJSBTZZItem& item);
  // The seven levy-mode formulas; each raises, naming the reason, where it cannot finish.
  void DoCalculateTax_ABQJSDYNSSDE(IYJSBTZZItem& item);
  void DoCalculateTax_SNYYNSSDEDBL(IYJSBTZZItem& item);
  void DoCalculateTax_ASRZEHDYNSSDL(IYJSBTZZItem& item);
  void DoCalculateTax_ACBFYHDYSSDL(IYJSBTZZItem& item);
  void DoCalculateTax_QTFSSDL(IYJSBTZZItem& item);
  void DoCalculateTax_HDYNSSDE(IYJSBTZZItem& item);
  void DoCalculateTax_QTFSZSL(IYJSBTZZItem& item);
  // The steps the formulas share.
  void RateAndTaxByIncome(IYJSBTZZItem& item);
  void CalcJmse(IYJSBTZZItem& item);
  void PrepaidTaxStep(IYJSBTZZItem& item);
  void TaxDueStep(IYJSBTZZItem& item, bool keepNegativeInLastPeriod);
  // The taxable income just set, floored at 0, then the rate, tax, reductions, prepaid tax and
  // tax due from it.
  void TaxFromIncome(IYJSBTZZItem& item, bool keepNegativeInLastPeriod);
  // The investor's share of the assessed income (SRZE × YSSDL) less its deductions, to the cent.
  Currency AssessedIncomeLessDeductions(IYJSBTZZItem& item);
  // Whether the period ending on `skssqz` is the last of its year; raises where it cannot tell.
  bool LastPeriodOfYear(const WideString& skssqz);

  // The first failing rule of one investor (the name of the investor in front), or nothing.
  TRuleResult InvestorRuleFailure(IYJSBTZZItem& item);
  TRuleResult DonationRuleFailure(IYJSBTZZItem& item, const WideString& name);
  [[nodiscard]] bool CheckGtgsjbzsJmsx(IYJSBTZZItem& item);
  // The first failing rule of the enterprise row, or nothing.
  TRuleResult ProfitRuleFailure();
  [[nodiscard]] int32_t DoCheckYjsbData(IYJSBTZZItems* items);

  // ---- Building from the assessment information and the remote downloads (_HDXX, _Download) ----
 private:
  // How one assessed investor was taken: as a row, left out as a person the taxpayer register
  // does not know, or not at all because the person's donation summary could not be read (the
  // schedule service's messages in the error information).
  enum class TTakeInvestor { Taken, NoTaxpayer, Failed };
  // Fills `item` (nil: a new row) from the assessed investor: the register's NSRID, the period,
  // the assessed share and record, SBLX 0, SBZT 1, UPDATESTATUS 3 and the donation summary.
  TTakeInvestor InitYJSBTZZItem(ComPtr<IYJSBTZZItem>& item, const WideString& skssqq, const WideString& skssqz,
                                IHDXXTZZItem& assessed);
  static void ClearIncomeLists(IYJSBQYItem& qy);
};

}  // namespace tarnwick
