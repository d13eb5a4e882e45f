// Building a prepayment declaration from the host's assessment information, and bringing a
// loaded declaration in line with the assessment as it stands now.
#include <vector>

#include "../declaration/f_DeclarationIntf.h"
#include "../frame/f_CommonIntf.h"
#include "../frame/f_DBAccessIntf.h"
#include "../frame/f_ServiceIntf.h"
#include "../host/f_CodeDictIntf.h"
#include "../host/f_HDXXIntf.h"
#include "../host/f_ScheduleIntf.h"
#include "../host/f_TaxNsrIntf.h"
#include "../schedules/f_ZEV_SCJY_YJXXIntf.h"
#include "f_ZEV_SCJY_YJSBImpl.h"

namespace tarnwick {

namespace {

// The host's donation summaries of a prepayment declaration.
constexpr int32_t kPrepaymentSummary = 4;
// The assessed investors of a prepayment period.
constexpr int32_t kPrepaymentInvestors = 1;

// These are fragments of one sentence: the reason text in front ends with a comma, this part and
// the next continue it, and the list of locked investors follows on new lines.
const char16_t kActualProfitNeeded[] = u"需采用查账征收方式进行";
const char16_t kActualProfitList[] = u"申报，请先启动更正申报并重新进入当前菜单，需要更正申报的纳税人清单如下：";
const char16_t kLineEnd[] = u"\n\r";

// The levy mode of the enterprise row from the assessment's tax-basis flag; nothing for a flag
// that names none (the row keeps its mode).
std::optional<int32_t> LevyModeOfJSBS(int32_t jsbs) {
  // Indexed by the flag: 0 gives mode 1, 1 gives 7, 2 gives 3, 3 gives 5 and 4 gives 6. Modes 2
  // and 4 never come out of this table.
  static constexpr int32_t kModes[] = {1, 7, 3, 5, 6};
  if (jsbs < 0 || jsbs > 4) return std::nullopt;
  return kModes[jsbs];
}

// Why the enterprise must declare by actual profit, by the host's reason code; codes above the
// three known ones give no reason text.
WideString ActualProfitReason(int32_t code) {
  static const char16_t* const kReasons[] = {u"该单位存在有效的权益性投资信息，", u"企业为增值税一般纳税人，",
                                             u"企业当前或上年收入超过500万元，"};
  // Codes count from 1 and the table from 0, so code 2 reads entry 1. For a code such as 4 the
  // caller's message simply starts without a reason.
  return code >= 1 && code <= 3 ? WideString(kReasons[code - 1]) : WideString();
}

// The service is fetched on first use and owned by the caller's pointer, so the returned reference
// is good only as long as that pointer lives.
IHDXXManager& Assessment(ComPtr<IHDXXManager>& held) {
  if (!held) held = Required(GetHDXXManager(), u"核定信息管理组件");
  return *held;
}

// Services keep their errors in their own error information; this adds them to the manager's,
// where the caller looks for them.
template <class S>
void AddServiceErrors(IErrorInfo& errors, S& service) {
  ComPtr<IErrorInfo> theirs;
  service.GetErrorInfo(theirs.put());
  errors.AddErrors(theirs.get());
}

// A snapshot that holds its own reference to each row: the list may be changed or cleared while
// the result is in use. A null list gives no rows, and empty entries are left out.
std::vector<ComPtr<IYJSBTZZItem>> RowsOfList(IYJSBTZZItems* list) {
  std::vector<ComPtr<IYJSBTZZItem>> rows;
  for (int32_t i = 0; list && i < list->GetCount(); ++i) {
    ComPtr<IYJSBTZZItem> row;
    list->GetItem(i, row.put());
    if (row) rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace

// Fills one investor row from its assessment and the register. The row counts as usable only on
// Taken; on the other answers it may already have been created or partly filled and must not be
// added to the list. It leaves here with UPDATESTATUS 3, which both callers set to 1 after
// calculating.
TYJSBManager::TTakeInvestor TYJSBManager::InitYJSBTZZItem(ComPtr<IYJSBTZZItem>& item, const WideString& skssqq,
                                                          const WideString& skssqz, IHDXXTZZItem& assessed) {
  if (!item) NewYJSBTZZItem(item.put());
  const ComPtr<INsrItem> person = RegisteredPerson(assessed);
  if (!person) return TTakeInvestor::NoTaxpayer;

  // The id comes from the register's person, and it is the key by which rows are found again
  // later.
  item->SetNSRID(TextOf(*person, &INsrItem::GetNSRID));
  item->SetSKSSQQ(skssqq);
  item->SetSKSSQZ(skssqz);
  item->SetFPBL(assessed.GetFPBL());
  ComPtr<IHDXXTZZItem> own;
  item->GetHDXXTZZItem(own.put());
  // A row that already has an assessment object gets the new values copied into it; otherwise it
  // is handed the assessed object itself.
  if (own)
    own->Assign(&assessed);
  else
    item->SetHDXXTZZItem(&assessed);
  item->SetSBLX(0);
  item->SetSBZT(1);
  item->SetUPDATESTATUS(3);

  const ComPtr<IScheduleManager> schedules = Required(GetScheduleManager(), u"附表管理组件");
  ComPtr<IZEV_ZYKCDJZZCSummaryItem> summary;
  if (schedules->LoadSummaryItem(summary.put(), kPrepaymentSummary, TextOf(*item, &IYJSBTZZItem::GetNSRID), skssqq,
                                 skssqz, 0) == -1) {
    // A person whose donations cannot be read would be declared without them: the build fails.
    AddServiceErrors(*FErrorInfo, *schedules);
    return TTakeInvestor::Failed;
  }
  ComPtr<IZEV_ZYKCDJZZCSummaryItem> held;
  item->GetZYKCDJZZCSummaryItem(held.put());
  if (held)
    held->Assign(summary.get());
  else
    item->SetZYKCDJZZCSummaryItem(summary.get());
  return TTakeInvestor::Taken;
}

// Rebuilds the loaded declaration in place: first the enterprise row, then the investors, then
// their calculation. The enterprise row is overwritten before the investors are queried, so after
// -1 it may already carry the new values.
int32_t TYJSBManager::InitByHDXX(const WideString& skssqq, const WideString& skssqz) {
  return Guarded("TYJSBManager.InitByHDXX", [&] {
    FErrorInfo->Clear();
    if (skssqq.empty() || skssqz.empty()) return -1;
    ComPtr<IHDXXManager> held;
    IHDXXManager& hdxx = Assessment(held);
    const int32_t kjywrid = CurrentKJYWRID();

    ComPtr<IHDXXQYItem> record;
    if (hdxx.QueryHDXX(skssqq, skssqz, kjywrid, record.put()) == -1 || !record) {
      AddServiceErrors(*FErrorInfo, hdxx);
      return -1;
    }
    IYJSBQYItem& qy = *FYJSBQYItem;
    qy.SetSKSSQQ(skssqq);
    qy.SetSKSSQZ(skssqz);
    qy.SetQYLX(record->GetQYLX());
    qy.SetNSQXDM(TextOf(*record, &IHDXXQYItem::GetNSQXDM));
    qy.SetJSBS(record->GetJSBS());
    qy.SetYSSDL(record->GetYSSDL());
    qy.SetYYNSSDE(record->GetYYNSSDE());
    // Flag 2 sets mode 3, for example; a flag of 5 leaves the mode the row already had.
    if (const std::optional<int32_t> sbfs = LevyModeOfJSBS(record->GetJSBS())) qy.SetSBFS(*sbfs);
    // The figures of the previous content are emptied, since the row object is reused and would
    // otherwise carry them into the new declaration. The detail lists are emptied with them, so
    // that no details remain without their totals.
    qy.SetSRZE({});
    qy.SetCBFYZE({});
    qy.SetLRZE({});
    qy.SetYQNDKS({});
    qy.SetBTZDWJYSD({});
    qy.SetCSBZ(u"");
    qy.SetPrefillProfitInfo(nullptr);
    qy.SetZYCKSR({});
    qy.SetWTCKSR({});
    qy.SetCKDLFSR({});
    qy.SetQYXTZCZSY({});
    qy.SetMSSR({});
    qy.SetDDJSSR({});
    ClearIncomeLists(qy);

    ComPtr<IHDXXTZZItems> assessed;
    if (hdxx.QueryHDXXTZZItems(skssqq, skssqz, kjywrid, kPrepaymentInvestors, assessed.put()) == -1 || !assessed) {
      AddServiceErrors(*FErrorInfo, hdxx);
      return -1;
    }
    ComPtr<IQYXXGZRInfo> converted;
    // Only 0 is success here, whereas the assessment queries above fail only on -1.
    if (FYJXXManager->DownLoadGZQXX(skssqq, skssqz, converted.put(), nullptr) != 0 || !converted) {
      AddServiceErrors(*FErrorInfo, *FYJXXManager);
      return -1;
    }
    const ComPtr<INsrItem> owner = TakeConversion(qy, *converted, hdxx);
    // Cleared only after every query before it has succeeded, so a failure up to here leaves the
    // investor rows in place.
    FYJSBTZZItems->Clear();
    if (!TakeAssessedInvestors(
            *assessed, owner.get(), *FYJSBTZZItems,
            [&](ComPtr<IYJSBTZZItem>& row, IHDXXTZZItem& investor) {
              return InitYJSBTZZItem(row, skssqq, skssqz, investor);
            },
            [](IHDXXTZZItem&) {}))  // a person the register does not know cannot be declared for
      return -1;

    if (record->GetQYLX() == 3) {
      // A partnership keeps the shares of its last saved declaration.
      ComPtr<IYJSBTZZItems> saved;
      NewYJSBTZZItems(saved.put());
      // The call takes the list by address and may put another one in its place. The reference is
      // therefore given up before the call and taken back from whatever the pointer then holds,
      // ahead of the check, so that a failed read does not leak it.
      IYJSBTZZItems* list = saved.detach();
      const bool read = GetLastFilledYJSBTZZItems(&list);
      saved.attach(list);
      if (!read) return -1;
      for (const ComPtr<IYJSBTZZItem>& row : RowsOfList(FYJSBTZZItems.get())) {
        ComPtr<IYJSBTZZItem> before;
        saved->FindByNSRID(TextOf(*row, &IYJSBTZZItem::GetNSRID), before.put());
        // With an assessed share of 50 and a saved one of 60 the row gets 60; an investor missing
        // from the saved declaration keeps the assessed share. This comes before the calculation
        // below, so the rows are calculated with the share they keep.
        if (before) row->SetFPBL(before->GetFPBL());
      }
    }

    if (!InitDeclareInfo(FYJSBTZZItems.get())) return -1;
    for (const ComPtr<IYJSBTZZItem>& row : RowsOfList(FYJSBTZZItems.get())) {
      // Calculated while still new (UPDATESTATUS 3), so that the default deductions apply. Not
      // examined: a row that cannot be calculated keeps its figures, and the build goes on.
      (void)CalculateTaxForTZZItem(row.get());
      row->SetUPDATESTATUS(1);
    }
    return 0;
  });
}

// Empties the three income lists in place, so the row keeps the same list objects; a list the row
// does not have is passed over.
void TYJSBManager::ClearIncomeLists(IYJSBQYItem& qy) {
  ComPtr<ISRCKDLItems> ckdl;
  qy.GetSRCKDLItems(ckdl.put());
  if (ckdl) ckdl->Clear();
  ComPtr<ISRQYXTZCZSYItems> qyxtz;
  qy.GetSRQYXTZCZSYItems(qyxtz.put());
  if (qyxtz) qyxtz->Clear();
  ComPtr<ISRMSSXItems> mssx;
  qy.GetSRMSSXItems(mssx.put());
  if (mssx) mssx->Clear();
}

// Answers 0 when the assessment is unchanged, 4 when locked rows stand in the way and there is a
// reason to declare by actual profit, 1 with a message for any other change, and -1 on failure.
// Investors no longer assessed are handed out in the two lists, split by whether their row is
// locked.
int32_t TYJSBManager::MatchWithHDXX(const WideString& skssqq, const WideString& skssqz, IYJSBTZZItems** missing,
                                    IYJSBTZZItems** missingLocked) {
  return Guarded("TYJSBManager.MatchWithHDXX", [&] {
    FErrorInfo->Clear();
    if (skssqq.empty() || skssqz.empty()) return -1;
    if (!missing || !missingLocked) throw Exception(u"没有接收未核定投资者的参数。");
    ComPtr<IHDXXManager> held;
    IHDXXManager& hdxx = Assessment(held);
    const int32_t kjywrid = CurrentKJYWRID();
    const auto queryFailed = [&] { return Fail(kAssessmentQueryFailed + ServiceErrorText(hdxx) + u"】"); };

    ComPtr<IHDXXTZZItems> assessed;
    if (hdxx.QueryHDXXTZZItems(skssqq, skssqz, kjywrid, kPrepaymentInvestors, assessed.put()) == -1 || !assessed)
      return queryFailed();
    ComPtr<IQYXXGZRInfo> converted;
    if (FYJXXManager->DownLoadGZQXX(skssqq, skssqz, converted.put(), nullptr) != 0 || !converted) {
      AddServiceErrors(*FErrorInfo, *FYJXXManager);
      return -1;
    }
    IYJSBQYItem& qy = *FYJSBQYItem;
    const ComPtr<INsrItem> owner = TakeConversion(qy, *converted, hdxx);
    // Has to come before the two passes below, which both read the assessed list.
    if (owner) KeepConversionOwner(*assessed, *owner);

    // A list the caller passes in is added to and not cleared; one is created only where there is
    // none.
    if (!*missing) NewYJSBTZZItems(missing);
    if (!*missingLocked) NewYJSBTZZItems(missingLocked);

    const ComPtr<ITaxNsrManager> nsrs = Required(GetTaxNsrManager(), u"纳税人信息管理组件");
    const ComPtr<ICodeTable20> documentTypes = GetCodeTable20();
    int32_t locked = 0;
    WideString lockedLines;
    for (const ComPtr<IYJSBTZZItem>& row : RowsOfList(FYJSBTZZItems.get())) {
      const WideString nsrid = TextOf(*row, &IYJSBTZZItem::GetNSRID);
      ComPtr<IHDXXTZZItem> investor;
      assessed->FindByNSRID(nsrid, investor.put());
      // A row with SBLX 1 goes to the locked list even when it is not locked itself, but only rows
      // that are really locked are counted below.
      if (!investor) ((row->SBLock() || row->GetSBLX() == 1) ? *missingLocked : *missing)->Add(row.get());
      if (!row->SBLock()) continue;
      // Counts every locked row, including those still assessed, because any of them rules out the
      // rebuild further down.
      ++locked;
      WideString name, zzlx, zzhm;
      if (investor) {
        investor->GetXM(name);
        investor->GetZZLX(zzlx);
        investor->GetZZHM(zzhm);
      } else {
        ComPtr<INsrItem> person;
        nsrs->FindNsrByNSRID(nsrid, person.put());
        if (!person) continue;  // counted, but nothing to name it by
        person->GetXM(name);
        person->GetZZLX(zzlx);
        person->GetZZHM(zzhm);
      }
      WideString typeName;
      if (documentTypes) documentTypes->GetName(zzlx, typeName);
      lockedLines += name + u"[" + typeName + u":" + zzhm + u"]" + kLineEnd;
    }

    // The opposite direction: each assessed investor is looked up among the rows, by way of the
    // register, which turns document type and number into the id. Those the register does not know
    // are skipped.
    for (int32_t i = 0; i < assessed->GetCount(); ++i) {
      ComPtr<IHDXXTZZItem> investor;
      assessed->GetItem(i, investor.put());
      if (!investor) continue;
      ComPtr<INsrItem> person;
      nsrs->FindNsrByZZ(TextOf(*investor, &IHDXXTZZItem::GetZZLX), TextOf(*investor, &IHDXXTZZItem::GetZZHM),
                        person.put());
      if (!person) continue;
      ComPtr<IYJSBTZZItem> row;
      FYJSBTZZItems->FindByNSRID(TextOf(*person, &INsrItem::GetNSRID), row.put());
      // A row already present only has its assessment refreshed; its share and its figures stay as
      // they are.
      if (row) {
        ComPtr<IHDXXTZZItem> own;
        row->GetHDXXTZZItem(own.put());
        if (own)
          own->Assign(investor.get());
        else
          row->SetHDXXTZZItem(investor.get());
        continue;
      }
      switch (InitYJSBTZZItem(row, skssqq, skssqz, *investor)) {
        case TTakeInvestor::Taken:
          // Not examined: a row that cannot be calculated keeps its figures, and the match goes on.
          (void)CalculateTaxForTZZItem(row.get());
          row->SetUPDATESTATUS(1);
          // Added only after it was taken and calculated, so a failed investor never enters the
          // list.
          FYJSBTZZItems->Add(row.get());
          break;
        case TTakeInvestor::NoTaxpayer:
          break;
        case TTakeInvestor::Failed:
          return -1;
      }
    }

    ComPtr<IHDXXQYItem> record;
    if (hdxx.QueryHDXX(skssqq, skssqz, kjywrid, record.put()) == -1 || !record) return queryFailed();
    // These four values alone decide whether the assessment changed; a difference in NSQXDM, which
    // a rebuild also copies, does not count.
    const bool unchanged = record->GetJSBS() == qy.GetJSBS() && record->GetYSSDL() == qy.GetYSSDL() &&
                           record->GetYYNSSDE() == qy.GetYYNSSDE() && record->GetQYLX() == qy.GetQYLX();
    if (unchanged) {
      // The added investors' calculation may have left its messages: the answer is "unchanged".
      FErrorInfo->Clear();
      return InitDeclareInfo(FYJSBTZZItems.get()) ? 0 : -1;
    }
    // A rebuild clears all investor rows, so it is not attempted while one is locked; the caller
    // gets a message instead.
    if (locked > 0) {
      FErrorInfo->Clear();
      if (!InitDeclareInfo(FYJSBTZZItems.get())) return -1;
      // The reason is asked for only when the loaded flag is not 0, the flag that stands for mode
      // 1. With flag 2 and code 2 the answer is 4, and the text opens with the second reason.
      const int32_t reason = qy.GetJSBS() != 0 ? hdxx.GetCount35(skssqz) : 0;
      if (reason > 0) {
        FErrorInfo->AddError(kErrBusiness, ActualProfitReason(reason) + kActualProfitNeeded + kActualProfitList +
                                               kLineEnd + lockedLines);
        return 4;
      }
      FErrorInfo->AddError(kErrBusiness, kAssessmentCorrectionNeeded);
      return 1;
    }
    // Must be taken before the rebuild, which clears the list: these references are what the
    // dropped investors are found from afterwards.
    const std::vector<ComPtr<IYJSBTZZItem>> before = RowsOfList(FYJSBTZZItems.get());
    if (InitByHDXX(skssqq, skssqz) == -1) return -1;
    KeepDroppedAsDeleted(before, *FYJSBTZZItems);
    FErrorInfo->AddError(kErrBusiness, kAssessmentRebuilt);
    return 1;
  });
}

}  // namespace tarnwick
