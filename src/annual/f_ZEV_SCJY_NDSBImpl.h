// The annual declaration unit: the loss make-up schedule, the enterprise row, the investor row
// and list, and the annual service TNDSBManager with its loading from ZEV_SCJY_NDSB_QYXX,
// ZEV_SCJY_MBYQNDKCFB and ZEV_SCJY_NDSB_TZZXX. The sources are split by concern: _Rows (the rows
// and the lists), _Manager (the service's construction, accessors, factories, Init and
// registration), _Load (reading a declaration), and _Calc, _Check, _Save, _MBYQ, _HDXX, _GZ,
// _Fill, _Relief and _ExcelB (one source per further aspect).
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "../frame/f_BusinessImpl.h"
#include "../frame/f_ItemsImpl.h"
#include "../frame/f_ManagerImpl.h"
#include "../frame/f_NetRequestImpl.h"
#include "../frame/f_RuleIntf.h"
#include "../schedules/f_ZEV_SCJY_SLXXIntf.h"
#include "f_ZEV_SCJY_NDSBIntf.h"

namespace tarnwick {

namespace workbook {
struct TOpenWorkbook;
}  // namespace workbook

// ---- The loss make-up schedule ----

// Every property is a column of ZEV_SCJY_MBYQNDKCFB.
#define TMBYQNDKSITEM_PROPS(P) \
  P(WideString, NDMC)          \
  P(WideString, MBND)          \
  P(Currency, NSTZHSD)         \
  P(Currency, DNKSE)           \
  P(Currency, DNDMBKSE)        \
  P(Currency, BNDSDMBYQKSE)    \
  P(Currency, KJZYHNDMBKSE)    \
  P(WideString, SFKT)          \
  P(WideString, NDLX)

class TMBYQNDKSItem final : public TBusinessImpl<IMBYQNDKSItem> {
  TW_PUBLISHED(TMBYQNDKSItem, TBusinessImpl<IMBYQNDKSItem>, TMBYQNDKSITEM_PROPS)

 public:
  void Calculate(int32_t context) override;
  bool Equals(IMBYQNDKSItem* other) override;
  void ClearAmounts() override;
  // Whether the line is the declaration year's, letter case ignored.
  bool IsCurrentYear();
};

class TMBYQNDKSItems final : public TTypedItems<IMBYQNDKSItems, IMBYQNDKSItem, TMBYQNDKSItem> {
 public:
  int32_t AddItem(IMBYQNDKSItem* item) override { return Add(item); }
  void CalculateAll(int32_t context) override;
  bool Equals(IMBYQNDKSItems* other) override;
  void Clone(IMBYQNDKSItems** out) override;
  void Assign(IMBYQNDKSItems* source) override;
  void FindCurrentYearItem(IMBYQNDKSItem** out) override;
};

// ---- The enterprise row ----

// Every property but the two subtotals NSTZZJE_CGGDBZDXMJEHJ and NSTZZJE_BYXKCDXMJEHJ,
// MBYQNDKSSX (the remote service's limit) and JBZSLX (the halved-levy type) is a column of
// ZEV_SCJY_NDSB_QYXX; the table's KJYWRID is the agent's.
#define TNDSBQYITEM_PROPS(P)            \
  P(WideString, SKSSQQ)                 \
  P(WideString, SKSSQZ)                 \
  P(Integer, QYLX)                      \
  P(Currency, SRZE)                     \
  P(Currency, GZLXSR)                   \
  P(Currency, CBFYZE)                   \
  P(Currency, CBFYZE_YYCB)              \
  P(Currency, CBFYZE_YYFY)              \
  P(Currency, CBFYZE_GLFY)              \
  P(Currency, CBFYZE_CWFY)              \
  P(Currency, CBFYZE_SJ)                \
  P(Currency, CBFYZE_SS)                \
  P(Currency, CBFYZE_QTZC)              \
  P(Currency, LRZE)                     \
  P(Currency, NSTZZJE)                  \
  P(Currency, NSTZZJE_CGGDBZDXMJEHJ)    \
  P(Currency, NSTZZJE_ZGFLF)            \
  P(Currency, NSTZZJE_ZGJYJF)           \
  P(Currency, NSTZZJE_GHJF)             \
  P(Currency, NSTZZJE_LXZC)             \
  P(Currency, NSTZZJE_YWZDF)            \
  P(Currency, NSTZZJE_GGFHYWXCF)        \
  P(Currency, NSTZZJE_JYHGYSYJZ)        \
  P(Currency, NSTZZJE_ZFGJJ)            \
  P(Currency, NSTZZJE_SHBXF)            \
  P(Currency, NSTZZJE_ZJFY)             \
  P(Currency, NSTZZJE_WXZCTX)           \
  P(Currency, NSTZZJE_ZCSS)             \
  P(Currency, NSTZZJE_QT)               \
  P(Currency, NSTZZJE_BYXKCDXMJEHJ)     \
  P(Currency, NSTZZJE_GRSDSSK)          \
  P(Currency, NSTZZJE_SSZNJ)            \
  P(Currency, NSTZZJE_FJFKHBMSCWDSS)    \
  P(Currency, NSTZZJE_BFHKCGDDJZZC)     \
  P(Currency, NSTZZJE_ZZZC)             \
  P(Currency, NSTZZJE_YYGRHJTDZC)       \
  P(Currency, NSTZZJE_YQDSCJYSRWGDQTZC) \
  P(Currency, NSTZZJE_TZZGZXJZC)        \
  P(Currency, NSTZZJE_GJSWZJGDBZKCDZC)  \
  P(Currency, NSTZJSE)                  \
  P(Currency, NSTZHSD)                  \
  P(Currency, YQNDKS)                   \
  P(Currency, MBYQNDKSSX)               \
  P(WideString, CSBZ)                   \
  P(Currency, ZYCKSR)                   \
  P(Currency, WTCKSR)                   \
  P(Currency, CKDLFSR)                  \
  P(Currency, YYZC)                     \
  P(Currency, SYYSS)                    \
  P(Currency, YYLR)                     \
  P(Currency, YYWSR)                    \
  P(Currency, YYWZC)                    \
  P(Currency, MSSR)                     \
  P(Currency, DDJSSR)                   \
  P(Currency, YYZC_YYCB)                \
  P(Currency, YYZC_SJJFJ)               \
  P(Currency, YYZC_XSFY)                \
  P(Currency, YYZC_GLFY)                \
  P(Currency, YYZC_CWFY)                \
  P(Currency, SYYSS_TZSY)               \
  P(Currency, SYYSS_QYXTZCZSY)          \
  P(Currency, SYYSS_ZCCZSY)             \
  P(Currency, SYYSS_JCKTQSY)            \
  P(Currency, SYYSS_GYJZBDSY)           \
  P(Currency, SYYSS_QTSY)               \
  P(Currency, SYYSS_XYJZSS)             \
  P(Currency, SYYSS_ZCJZSS)             \
  P(Integer, JBZSLX)

class TNDSBQYItem final : public TBusinessImpl<INDSBQYItem> {
  TW_PUBLISHED(TNDSBQYItem, TBusinessImpl<INDSBQYItem>, TNDSBQYITEM_PROPS)

 public:
  // An empty loss make-up schedule and three empty income lists of the row's own.
  TNDSBQYItem();

  void Clear() override;
  void CalcCBFYZE() override;
  void CalcNSTZZJE() override;
  bool Equals(INDSBQYItem* other) override;
  [[nodiscard]] int32_t Verify(WideString& msg) override;
  void CalcYYZC() override;
  void CalcSYYSS() override;
  void CalcMSSR() override;
  // The properties, then the schedule and the income lists copied into the row's own (a missing
  // one made first); the prefill information stays the row's.
  void Assign(IBusinessObject* source) override;

  void GetMBYQNDKSItems(IMBYQNDKSItems** out) override { FMBYQNDKSItems.copy_to(out); }
  void SetMBYQNDKSItems(IMBYQNDKSItems* items) override { FMBYQNDKSItems = items; }
  void GetPrefillProfitInfo(IPrefillProfitInfo** out) override { FPrefillProfitInfo.copy_to(out); }
  void SetPrefillProfitInfo(IPrefillProfitInfo* info) override { FPrefillProfitInfo = info; }
  void GetSRCKDLItems(ISRCKDLItems** out) override { FSRCKDLItems.copy_to(out); }
  void GetSRQYXTZCZSYItems(ISRQYXTZCZSYItems** out) override { FSRQYXTZCZSYItems.copy_to(out); }
  void GetSRMSSXItems(ISRMSSXItems** out) override { FSRMSSXItems.copy_to(out); }
  void SetSRCKDLItems(ISRCKDLItems* items) override { FSRCKDLItems = items; }
  void SetSRQYXTZCZSYItems(ISRQYXTZCZSYItems* items) override { FSRQYXTZCZSYItems = items; }
  void SetSRMSSXItems(ISRMSSXItems* items) override { FSRMSSXItems = items; }

  // Not published: the property-by-name operations and the property copy do not reach them. The
  // setters accept nil; a missing list reads as empty and is made anew where it is written.
  ComPtr<IMBYQNDKSItems> FMBYQNDKSItems;
  ComPtr<IPrefillProfitInfo> FPrefillProfitInfo;
  ComPtr<ISRCKDLItems> FSRCKDLItems;
  ComPtr<ISRQYXTZCZSYItems> FSRQYXTZCZSYItems;
  ComPtr<ISRMSSXItems> FSRMSSXItems;
};

// ---- The investor row and list ----

// The columns of ZEV_SCJY_NDSB_TZZXX but for the properties kept in memory only: SBZT and SBLX
// (the declaration status, read from ZEV_SCJY_SBZB), UPDATESTATUS (the save status) and the two
// downloaded reduction lists.
#define TNDSBTZZITEM_PROPS(P)            \
  P(WideString, NSRID)                   \
  P(WideString, SKSSQQ)                  \
  P(WideString, SKSSQZ)                  \
  P(Currency, FPBL)                      \
  P(Currency, YXKCDGRFYJQTKC)            \
  P(Currency, TZZJCFY)                   \
  P(Currency, ZXKCHJ)                    \
  P(Currency, ZXKC_JBYLAOBXF)            \
  P(Currency, ZXKC_JBYLBXF)              \
  P(Currency, ZXKC_SYBXF)                \
  P(Currency, ZXKC_ZFGJJ)                \
  P(Currency, ZXFJKCHJ)                  \
  P(Currency, ZXFJKC_ZNJY)               \
  P(Currency, ZXFJKC_JXJY)               \
  P(Currency, ZXFJKC_DBYL)               \
  P(Currency, ZXFJKC_ZFDKLX)             \
  P(Currency, ZXFJKC_ZFZJ)               \
  P(Currency, ZXFJKC_SYLR)               \
  P(Currency, YFQDDQTKCHJ)               \
  P(Currency, YFQDDQTKC_SYJKBX)          \
  P(Currency, YFQDDQTKC_SYYLBX)          \
  P(Currency, YFQDDQTKC_QT)              \
  P(Currency, TZDK)                      \
  P(Currency, ZYKCDGRJZZC)               \
  P(Currency, YNSSDE)                    \
  P(Currency, SL)                        \
  P(Currency, SSKCS)                     \
  P(Currency, YNSE)                      \
  P(Currency, JMSE)                      \
  P(Currency, YYJSE)                     \
  P(Currency, SJYJ)                      \
  P(Currency, SJYuJ)                     \
  P(Currency, YBTSE)                     \
  P(Integer, SBZT)                       \
  P(Integer, SBLX)                       \
  P(Integer, UPDATESTATUS)               \
  P(Currency, ZXFJKC_YYEZH)              \
  P(Currency, YFQDDQTKC_GRYLJ)           \
  P(Intf, SCJYAJMSXItems, IJMSXItems)    \
  P(Intf, GTGSJMSXItems, IGTGSJMSXItems) \
  P(Currency, XZFJJCFY)

class TNDSBTZZItem final : public TBusinessImpl<INDSBTZZItem> {
  TW_PUBLISHED(TNDSBTZZItem, TBusinessImpl<INDSBTZZItem>, TNDSBTZZITEM_PROPS)

 public:
  // UPDATESTATUS 3 and every schedule made empty by its service (no declaration record). Raises
  // when a service cannot be had: a row without its schedules is not made.
  TNDSBTZZItem();

  // The deep copy through either slot.
  void Assign(IBusinessObject* source) override;
  void AssignFrom(IBusinessObject* source) override { Assign(source); }
  bool SBLock() override;

  void GetHDXXTZZItem(IHDXXTZZItem** out) override { FHDXXTZZItem.copy_to(out); }
  void SetHDXXTZZItem(IHDXXTZZItem* v) override { FHDXXTZZItem = v; }
  void GetJMSXItems(IJMSXItems** out) override { FJMSXItems.copy_to(out); }
  void SetJMSXItems(IJMSXItems* v) override { FJMSXItems = v; }
  void GetSYJKBXItems(ISYJKBXItems** out) override { FSYJKBXItems.copy_to(out); }
  void SetSYJKBXItems(ISYJKBXItems* v) override { FSYJKBXItems = v; }
  void GetSYYLBXItems(ISYYLBXItems** out) override { FSYYLBXItems.copy_to(out); }
  void SetSYYLBXItems(ISYYLBXItems* v) override { FSYYLBXItems = v; }
  void GetYJXXItem(IYJXXItem** out) override { FYJXXItem.copy_to(out); }
  void SetYJXXItem(IYJXXItem* v) override { FYJXXItem = v; }
  void GetSSXDItem(ISSXDItem** out) override { FSSXDItem.copy_to(out); }
  void SetSSXDItem(ISSXDItem* v) override { FSSXDItem = v; }
  void GetZYKCDJZZCSummaryItem(IZEV_ZYKCDJZZCSummaryItem** out) override { FZYKCDJZZCSummaryItem.copy_to(out); }
  void SetZYKCDJZZCSummaryItem(IZEV_ZYKCDJZZCSummaryItem* v) override { FZYKCDJZZCSummaryItem = v; }
  void GetSCJYDeclareInfo(ISCJYDeclareInfo** out) override { FSCJYDeclareInfo.copy_to(out); }
  void SetSCJYDeclareInfo(ISCJYDeclareInfo* v) override { FSCJYDeclareInfo = v; }
  void GetGdrcYwlxDms(IStringList** out) override { FGdrcYwlxDms.copy_to(out); }
  void SetGdrcYwlxDms(IStringList* v) override { FGdrcYwlxDms = v; }

  // Not published: the property-by-name operations and the property copy do not reach them. The
  // setters accept nil; a missing object reads as empty and is made anew where it is written.
  ComPtr<IHDXXTZZItem> FHDXXTZZItem;
  ComPtr<IJMSXItems> FJMSXItems;
  ComPtr<ISYJKBXItems> FSYJKBXItems;
  ComPtr<ISYYLBXItems> FSYYLBXItems;
  ComPtr<IYJXXItem> FYJXXItem;
  ComPtr<ISSXDItem> FSSXDItem;
  ComPtr<IZEV_ZYKCDJZZCSummaryItem> FZYKCDJZZCSummaryItem;
  ComPtr<ISCJYDeclareInfo> FSCJYDeclareInfo;
  ComPtr<IStringList> FGdrcYwlxDms;
};

class TNDSBTZZItems final : public TTypedItems<INDSBTZZItems, INDSBTZZItem, TNDSBTZZItem> {
 public:
  void FindByNSRID(const WideString& nsrid, INDSBTZZItem** out) override;
};

// ---- The service ----

class TNDSBManager final : public TManagerImpl<INDSBManager> {
  TW_PUBLISHED(TNDSBManager, TManagerImpl<INDSBManager>, TW_NO_PROPS)

 public:
  // An empty enterprise row, an empty investor list, a rate table and a prepaid-tax manager of
  // its own (not the host's services).
  TNDSBManager();

  void GetNDSBQYItem(INDSBQYItem** out) override { FNDSBQYItem.copy_to(out); }
  void GetNDSBTZZItems(INDSBTZZItems** out) override { FNDSBTZZItems.copy_to(out); }
  [[nodiscard]] int32_t Init(const WideString& skssqq, const WideString& skssqz) override;
  [[nodiscard]] int32_t LoadNDSBData(const WideString& skssqq, const WideString& skssqz) override;
  [[nodiscard]] int32_t DownloadYJXX(const WideString& skssqq, const WideString& skssqz, INDSBTZZItems* items,
                                     IProgressView* progress) override;
  void NewNDSBQYItem(INDSBQYItem** out) override;
  void NewNDSBTZZItem(INDSBTZZItem** out) override;
  void NewNDSBTZZItems(INDSBTZZItems** out) override;
  [[nodiscard]] int32_t CheckNDSBData() override;
  [[nodiscard]] int32_t CheckDataForTZZItem(INDSBTZZItem* item) override;
  [[nodiscard]] int32_t CalculateTax() override;
  [[nodiscard]] int32_t CalculateTaxForTZZItem(INDSBTZZItem* item) override;
  [[nodiscard]] int32_t ExportNDSBData(const WideString& fileName, INDSBTZZItem* row, IInterface* context) override;
  [[nodiscard]] int32_t SaveNDSBData() override;
  [[nodiscard]] int32_t CheckCanRunGZForTZZItem(INDSBTZZItem* item) override;
  [[nodiscard]] int32_t RunGZ(INDSBTZZItems* items, IProgressView* progress) override;
  [[nodiscard]] int32_t CheckCanRollBackGZForTZZItem(INDSBTZZItem* item) override;
  [[nodiscard]] int32_t RollBackGZ(INDSBTZZItems* items, IProgressView* progress) override;
  [[nodiscard]] int32_t FillZxfjkc(INDSBTZZItem* item, IProgressView* progress) override;
  [[nodiscard]] int32_t QueryGdrcBmd(const WideString& text, INDSBTZZItems* items, IProgressView* progress) override;
  [[nodiscard]] int32_t ReCalculateTaxForGdrcJmse(INDSBTZZItem* item) override;
  [[nodiscard]] int32_t CheckNDSBData4Profit(WideString& formName) override;
  [[nodiscard]] int32_t ClearZxfjkc(INDSBTZZItem* item) override;
  [[nodiscard]] int32_t CheckNDSBData(INDSBTZZItems* items) override;
  [[nodiscard]] int32_t SaveNDSBData(INDSBTZZItems* items) override;
  [[nodiscard]] int32_t VerifyDoubleDipping(INDSBTZZItem* item, WideString& text, IProgressView* progress) override;
  [[nodiscard]] int32_t HintedBeforeZHSBNDSB(INDSBTZZItem* item, WideString& text, IProgressView* progress) override;
  [[nodiscard]] int32_t FillGrylj(INDSBTZZItem* item, IProgressView* progress) override;
  [[nodiscard]] int32_t ClearGrylj(INDSBTZZItem* item) override;
  [[nodiscard]] int32_t DoLoadMBYQNDKCFromDB(IMBYQNDKSItems** items, IProgressView* progress) override;
  [[nodiscard]] int32_t CheckMBYQNDKS(IMBYQNDKSItems* items) override;
  [[nodiscard]] int32_t DownloadMBYQNDKSSX(IProgressView* progress) override;
  [[nodiscard]] int32_t FillTZDK(INDSBTZZItem* item, IProgressView* progress) override;
  [[nodiscard]] int32_t ClearTZDK(INDSBTZZItem* item) override;
  [[nodiscard]] int32_t CheckJcfykcTips(const WideString& skssqq, const WideString& skssqz, INDSBTZZItems* items,
                                        INDSBTZZItems** tips, IProgressView* progress) override;
  [[nodiscard]] int32_t DownloadSCJYAJMSX(INDSBTZZItem* item, IProgressView* progress) override;
  [[nodiscard]] int32_t DownloadGZQXX(const WideString& skssqq, const WideString& skssqz, INDSBTZZItems* items,
                                      bool sync, IProgressView* progress) override;

  // ---- Reading a declaration (no slots of the interface) ----
  // Each answers true, or false after a failed query (its message in the error information), a
  // failed schedule service (that service's messages appended) or an exception (logged only).

  // The enterprise row of the period into `item` (nil: a new row), its prefill information
  // dropped, then the loss make-up schedule of the period's year (not prefilled) in place of
  // the row's and its three income attachments. A period without a stored row leaves the
  // row's values as they were.
  [[nodiscard]] bool LoadNDSBQYItem(const WideString& skssqq, const WideString& skssqz, ComPtr<INDSBQYItem>& item);
  // The first record of `sql` into `item` by the loading rule; no record leaves it alone.
  [[nodiscard]] bool GetNDSBQYItemFromDB(const AnsiString& sql, INDSBQYItem& item);
  // The investors of the period with their declaration status (SBLX 0 and SBZT 1 without a
  // record of the annual kind), then their reductions, insurance rows, treaty item and donation
  // summary, into the held list. Schedule rows of persons who are no investor are dropped.
  [[nodiscard]] bool LoadNDSBTZZItems(const WideString& skssqq, const WideString& skssqz);
  // The enterprise row and loss make-up schedule as they were when the correction of the
  // investor started (the backup tables), without attachments.
  [[nodiscard]] bool LoadNDSBQYBGXX(const WideString& skssqq, const WideString& skssqz, const WideString& nsrid,
                                    ComPtr<INDSBQYItem>& item);

  // ---- The loss make-up schedule (no slots of the interface) ----
  // The stored schedule of the year of `date` (its first four characters) in place of what
  // `items` held (nil: a new list): 0, or -1 with the failure in the error information, which
  // is cleared first. A year without stored lines is prefilled only when `allowPrefill`.
  [[nodiscard]] int32_t LoadMBYQNDKCItems(const WideString& date, bool allowPrefill, ComPtr<IMBYQNDKSItems>& items,
                                          IProgressView* progress);
  // The stored lines of `year`, in ascending MBND, in place of what `items` held.
  [[nodiscard]] bool DoLoadMBYQNDKCItems(const WideString& year, ComPtr<IMBYQNDKSItems>& items);
  // One new line per record of `sql`, appended to `items`.
  [[nodiscard]] bool DoLoadMBYQNDKCFromDB(const AnsiString& sql, IMBYQNDKSItems& items);

  ComPtr<INDSBQYItem> FNDSBQYItem;
  ComPtr<INDSBTZZItems> FNDSBTZZItems;
  ComPtr<ISLXXManager> FSLXXManager;
  ComPtr<IYJXXManager> FYJXXManager;

  // ---- Building from the assessment information and the correction (_HDXX, _GZ) ----
 public:
  // The steps of Init: the stored investors brought in line with the assessment (0, 1 with the
  // question in the error information, -1), and the declaration built from it (0, -1), unsaved.
  // A person the register does not know gets no row and is named in a notice.
  [[nodiscard]] int32_t MatchWithHDXX(const WideString& skssqq, const WideString& skssqz);
  [[nodiscard]] int32_t InitByHDXX(const WideString& skssqq, const WideString& skssqz);

  // What became of one assessment record.
  enum class TTakeInvestor { Taken, NoTaxpayer, Failed };
  // One investor row from one assessment record (`item` nil: a new row, handed back): NSRID
  // from the register, the period, the record's FPBL, SBLX 0, SBZT 1, UPDATESTATUS 3, a copy of
  // the record and the person's donation summary. Failed after a failed donation load, with the
  // schedule service's messages.
  TTakeInvestor InitNDSBTZZItem(ComPtr<INDSBTZZItem>& item, const WideString& skssqq, const WideString& skssqz,
                                IHDXXTZZItem& assessed);

  // One investor's correction started (every table backed up, its record marked SBZT 1, SBLX 1,
  // SBCS + 1) or undone (every table restored from the backup taken for it), all or nothing in
  // one transaction: 0, or -1 with the reason in the error information, which is cleared first.
  // An undo without an open correction changes nothing.
  [[nodiscard]] int32_t DoRunGZ(INDSBTZZItem& item);
  [[nodiscard]] int32_t DoRollBackGZ(INDSBTZZItem& item);

 private:
  // The enterprise part of `backup` (the investor's backup) equal to the held enterprise row in
  // its stored columns and its schedule, line by line by MBND; the held row's income
  // attachments count as a change (the backup is read without them). Nothing after a failed
  // column query.
  std::optional<bool> SameAsHeldEnterprise(INDSBQYItem& backup);
  // The notices of the persons the register does not know, of the last build or match.
  std::vector<WideString> FUnknownInvestors;

  // ---- Saving and the loss make-up schedule (_Save, _MBYQ) ----
 public:
  // The key of a loss make-up schedule in ZEV_SCJY_MBYQNDKCFB and in its correction backup
  // ZEV_SCJY_MBYQNDKCFBBG: the calendar year of `date` (its first four characters, so a year
  // text serves as well) as the year's first and last day. Every write, delete and read of a
  // schedule goes by it, so that a declaration whose period is shorter than the year finds its
  // schedule again.
  struct TScheduleYear {
    WideString SKSSQQ;
    WideString SKSSQZ;
  };
  static TScheduleYear ScheduleYearOf(const WideString& date) {
    const WideString year = date.substr(0, 4);
    return {year + u"-01-01", year + u"-12-31"};
  }

  // The year of a four-digit year text; raises for any other text.
  static int32_t YearNumber(const WideString& year);

  // The steps of the save, each in a transaction of its own inside the caller's; true, or false
  // with the failure in the error information (a caught exception is logged only, except in
  // DoSaveNDSBData and InitDeclareInfo, which also add it with code 1000001).
  [[nodiscard]] bool DoSaveNDSBData(INDSBTZZItems* items);
  // The held enterprise row, its loss make-up schedule and its three income attachments.
  [[nodiscard]] bool SaveNDSBQYItem();
  // Each investor by its update status: 0 kept, 1 deleted and written anew, 2 and 3 deleted.
  [[nodiscard]] bool SaveNDSBTZZItems(INDSBTZZItems* items);
  // The investor's stored row, reductions and insurance rows of its period removed.
  [[nodiscard]] bool DoDeleteNDSBTZZItem(INDSBTZZItem& item);
  // The investor's row and schedules written, each under the investor's person and period.
  [[nodiscard]] bool DoSaveNDSBTZZItem(INDSBTZZItem& item);
  // A record (SBZT 1) made for every changed investor of the period that has none.
  [[nodiscard]] bool SaveSCJYDeclareInfos(INDSBTZZItems* items);
  // Each row takes its stored record of the period and, when it has one, its SBZT and SBLX.
  [[nodiscard]] bool InitDeclareInfo(INDSBTZZItems* items);

  // The schedule of `year` written under its calendar-year key, row by row replacing a stored
  // row of the same year line; nil or empty removes the year's rows. False with the failure in
  // the error information, which is cleared first.
  [[nodiscard]] bool SaveMBYQNDKCItems(const WideString& year, IMBYQNDKSItems* items);
  // Whether an annual investor of a period inside `skssqq` to `skssqz` counts as declared
  // (SBLX 1, or SBZT 2 or 4);
  // nothing when that cannot be told (the reason in the error information), so that no prefill
  // runs as if the year had not been declared.
  std::optional<bool> IsExistSuccessedDeclare(const WideString& skssqq, const WideString& skssqz);
  // The six lines "Y05" to "Y00" of `year` appended to `items`, from the assessment record of
  // the year and the previous year's schedule (nil: none), then calculated. A failed assessment
  // query leaves `items` as it was, its messages in the error information.
  void DoPreFillMBYQNDKSFB(const WideString& year, IMBYQNDKSItems* prevItems, IMBYQNDKSItems& items);

  // ---- The form-B workbook (ExportNDSBData) ----
  // The main sheet of `row`'s form and its five attachment sheets, written into the opened
  // template; `person` is the row's taxpayer record, `name` the name the form shows. Raises on
  // whatever the form cannot be filled without.
  void FillNDSBWorkbook(const workbook::TOpenWorkbook& book, INDSBTZZItem& row, INsrItem& person,
                        const WideString& name);

  // ---- Deductions prefilled from the tax service and the double-dipping check (_Fill) ----
  // The first element of the answer to the special additional deductions of the row's person
  // (an object) as JSON text; empty when the request failed (its message in the error
  // information, which is cleared first) or the answer holds none.
  void DoGetZxfjkc(INDSBTZZItem* row, IProgressView* progress, WideString& answer);
  // The "data" of the answer on the year's annual settlements of the row's person as JSON
  // text; empty when the person has no record, the request failed or the answer has no data
  // (each only logged).
  void DoGetZHSDDeclareInfoByYear(INDSBTZZItem* row, IProgressView* progress, WideString& answer);
  // The row recalculated by the annual service the host has registered (which need not be
  // this manager): its result. Raises when the service cannot be had.
  [[nodiscard]] int32_t RecalculateByRegisteredService(INDSBTZZItem* row);

  // ---- Talent relief, investment deduction and relief downloads (_Relief) ----
  // The white-list request of one batch: empties the rows' business-type codes, then the body
  // with the year and the file numbers of the rows' persons (those without a record left out).
  WideString DoQueryHnGdrcBmd(const WideString& year, const std::vector<ComPtr<INDSBTZZItem>>& part);
  // Appends the business-type codes of one white-list answer to the rows of `items` whose
  // persons it names. False (logged, nothing applied) when `data` is no array.
  bool DoDealQueryHnGdrcBmdFk(INDSBTZZItems& items, ISuperObject* data);
  // The body of the income request of one batch; nullopt (logged) when it cannot be made.
  std::optional<WideString> DoQueryZhsdSrxx(const WideString& year, const std::vector<ComPtr<INDSBTZZItem>>& part);

  // ---- Tax calculation (_Calc) ----
 public:
  // The prepaid-tax step of one investor: SJYJ, SJYuJ and YYJSE from the prepaid-tax service
  // for the row's YNSE, JMSE and FPBL, UPDATESTATUS 1 when SJYJ or SJYuJ changed. 0, or -1
  // (logged) with the row unchanged.
  [[nodiscard]] int32_t DoCalculateYYJSE(INDSBTZZItem* item);
  // The relief of one investor for its YNSSDE: the halved levy recomputed in the reduction
  // list, JMSE their sum plus the treaty item's (not of one marked deleted). 0, or -1 (logged)
  // with the row and its reductions unchanged.
  [[nodiscard]] int32_t CalcJmse(INDSBTZZItem* item);
  // False only when the investor qualifies for the halved levy of individual businesses, does
  // not claim it and would have a relief from it; the row is not changed. False after a
  // failure (logged).
  [[nodiscard]] bool CheckGtgsjbzsJmsx(INDSBTZZItem* item);

 private:
  // One investor against the enterprise row as it stands, all or none: nothing of the row, its
  // reductions or its donation summary is written unless every step succeeded; otherwise the
  // reason is answered.
  TRuleResult CalculateRow(INDSBTZZItem& item);
  // The enterprise's own subtotals, then LRZE by the rule in force at SKSSQZ and NSTZHSD.
  void CalculateEnterpriseTotals();
  // The investor as a failure names it: the assessed name, or its person identifier.
  static WideString NamedInvestor(INDSBTZZItem& item);

  // ---- The checks (_Check) ----
  // What one investor's check found: its result (0, -1, 3 or 4), the code of a talent relief
  // the investor qualifies for without claiming it, and the confirmations the reductions
  // service asked for, each as its text (all also in the error information).
  struct TInvestorFindings {
    int32_t Result = -1;
    WideString UnclaimedTalent;
    std::vector<WideString> Confirmations;
  };
  // The investor check behind CheckDataForTZZItem, traced under its name; a caught exception is
  // logged only and answers -1.
  TInvestorFindings CheckInvestor(INDSBTZZItem* item);
  // The first failing rule of the investor's amounts, caps and schedules (the name in front).
  TRuleResult InvestorRuleFailure(INDSBTZZItem& item, const WideString& name);
  TRuleResult DonationRuleFailure(INDSBTZZItem& item, const WideString& name);
  // The first failing rule of the enterprise row; `formName` names the form to go to.
  TRuleResult ProfitRuleFailure(WideString& formName);
  // The whole declaration: the shares, the enterprise, each investor of `items` not marked
  // deleted; the talent reliefs left unclaimed and the confirmations go into the hint file.
  [[nodiscard]] int32_t DoCheckNDSBData(INDSBTZZItems* items);
  // The hint text into a file the host names, its name added with code 2: 4, or -1 saying why
  // no file could be had or written.
  [[nodiscard]] int32_t WriteHintFile(const AnsiString& text);
};

}  // namespace tarnwick
