// Saving a prepayment declaration: the enterprise row with its income attachments, each
// investor by its update status with its schedules, and the investors' declaration records,
// all in one transaction.
#include <optional>

#include "../declaration/f_DeclarationIntf.h"
#include "../frame/f_CommonIntf.h"
#include "../frame/f_DBAccessIntf.h"
#include "../frame/f_ServiceIntf.h"
#include "../host/f_GlobalAccessIntf.h"
#include "f_ZEV_SCJY_YJSBImpl.h"

namespace tarnwick {

namespace {

// Every prepayment row of the schedules and records is kept under report kind 1.
constexpr int32_t kPrepayment = 1;
// The host's donation summaries of a prepayment declaration.
constexpr int32_t kPrepaymentSummary = 4;

const TRowWriter kEnterpriseRow("REPLACE INTO", "ZEV_SCJY_YJSB_QYXX",
                                {{"KJYWRID"},   {"SKSSQQ"},    {"SKSSQZ"}, {"QYLX"},   {"NSQXDM"}, {"JSBS"},
                                 {"SBFS"},      {"SRZE"},      {"CBFYZE"}, {"LRZE"},   {"YQNDKS"}, {"YSSDL", "%16.4f"},
                                 {"YYNSSDE"},   {"BTZDWJYSD"}, {"CSBZ"},   {"ZYCKSR"}, {"WTCKSR"}, {"CKDLFSR"},
                                 {"QYXTZCZSY"}, {"MSSR"},      {"DDJSSR"}});

// SL, a fraction, goes out with two decimals like the amounts; FPBL, per cent, with four.
const TRowWriter kInvestorRow("INSERT INTO", "ZEV_SCJY_YJSB_TZZXX",
                              {{"KJYWRID"},  {"NSRID"},   {"SKSSQQ"},  {"SKSSQZ"}, {"SNYYNSSDE"}, {"FPBL", "%16.4f"},
                               {"YNSSDE"},   {"YNSE"},    {"SL"},      {"SSKCS"},  {"JMSE"},      {"YYJSE"},
                               {"SJYJ"},     {"SJYuJ"},   {"TZZJCFY"}, {"SYJKBX"}, {"SYYLBX"},    {"JBYLAOBXF"},
                               {"JBYLBXF"},  {"SYBXF"},   {"ZFGJJ"},   {"QTKC"},   {"YBTSE"},     {"ZYKCDGRJZZC"},
                               {"HXZGYJSE"}, {"XZFJJCFY"}});

// The schedule services of an investor's rows.
struct TPersonServices {
  ComPtr<IJMSXManager> Reductions = Required(GetJMSXManager(), u"减免事项服务");
  ComPtr<ISYJKBXManager> Health = Required(GetSYJKBXManager(), u"商业健康保险服务");
  ComPtr<ISYYLBXManager> Pension = Required(GetSYYLBXManager(), u"税延养老保险服务");
};

// The investor's treaty item as it is to be stored: a copy under the investor's person and
// period, and whether it holds anything beyond what a new item of the person holds.
std::optional<ComPtr<ISSXDItem>> TreatyToStore(IJMSXManager& jmsx, ISSXDItem* held, const TInvestorKey& key) {
  if (!held) return std::nullopt;
  ComPtr<ISSXDItem> copy, empty;
  jmsx.NewSSXDItem(copy.put());
  jmsx.NewSSXDItem(empty.put());
  copy->Assign(held);
  ComPtr<INsrItem> person;
  copy->GetNsrItem(person.put());
  for (ISSXDItem* item : {copy.get(), empty.get()}) {
    item->SetNSRID(key.NSRID);
    item->SetSKSSQQ(key.SKSSQQ);
    item->SetSKSSQZ(key.SKSSQZ);
    item->SetBBLB(kPrepayment);
    item->SetKJYWRID(CurrentKJYWRID());
  }
  empty->SetNsrItem(person.get());
  empty->SetUPDATESTATUS(copy->GetUPDATESTATUS());
  if (SamePropTexts(*empty, copy.get())) return std::nullopt;
  return copy;
}

}  // namespace

int32_t TYJSBManager::SaveObject() {
  return Guarded("TYJSBManager.SaveObject", [&] {
    FErrorInfo->Clear();
    if (const TRuleResult missing = MissingPart(true, true)) return Fail(*missing);
    return DoSaveYJSBData(FYJSBTZZItems.get()) ? 0 : -1;
  });
}

int32_t TYJSBManager::SaveYJSBData(IYJSBTZZItems* items) {
  // Neither clears the error information nor traces: the host calls it inside operations of
  // its own.
  if (const TRuleResult missing = MissingPart(true, false)) return Fail(*missing);
  return DoSaveYJSBData(items) ? 0 : -1;
}

int32_t TYJSBManager::DeleteInvalidYJSBTZZItems() {
  return Guarded("TYJSBManager.DeleteInvalidYJSBTZZItems", [&] {
    FErrorInfo->Clear();
    if (SaveObject() != 0) return -1;
    for (int32_t i = FYJSBTZZItems->GetCount() - 1; i >= 0; --i) {
      ComPtr<IYJSBTZZItem> row;
      FYJSBTZZItems->GetItem(i, row.put());
      if (row && row->GetUPDATESTATUS() == 2) FYJSBTZZItems->Delete(i);
    }
    return 0;
  });
}

bool TYJSBManager::DoSaveYJSBData(IYJSBTZZItems* items) {
  return GuardedCall(
      "TYJSBManager.DoSaveYJSBData", FErrorInfo.get(),
      [&] {
        return InTransaction(
            [&] { return SaveYJSBQYItem() && SaveYJSBTZZItems(items) && SaveSCJYDeclareInfos(items); });
      },
      false);
}

bool TYJSBManager::SaveYJSBQYItem() {
  static constexpr const char* kMethod = "TYJSBManager.SaveYJSBQYItem";
  if (const TRuleResult missing = MissingPart(true, false)) {
    FErrorInfo->AddError(kErrBusiness, *missing);
    return false;
  }
  return LoggedStep(kMethod, [&] {
    IYJSBQYItem& qy = *FYJSBQYItem;
    if (!ExecuteSaveStatement(kMethod, *FErrorInfo, u"保存预缴申报企业信息失败。",
                              kEnterpriseRow.Statement(qy, {{"KJYWRID", CurrentKJYWRID()}})))
      return false;
    const WideString skssqq = TextOf(qy, &IYJSBQYItem::GetSKSSQQ);
    const WideString skssqz = TextOf(qy, &IYJSBQYItem::GetSKSSQZ);
    const ComPtr<ISRXXManager> srxx = Required(GetSRXXManager(), u"收入附表服务");
    return SaveIncomeLists(*FErrorInfo, *srxx, qy, skssqq, skssqz, kPrepayment);
  });
}

bool TYJSBManager::SaveYJSBTZZItems(IYJSBTZZItems* items) {
  return LoggedStep("TYJSBManager.SaveYJSBTZZItems", [&] {
    // An empty list saves nothing: the enclosing save fails without a message and is rolled
    // back, the enterprise row with it.
    return SaveByUpdateStatus(
        items, [&](IYJSBTZZItem& row) { return DoDeleteYJSBTZZItem(row); },
        [&](IYJSBTZZItem& row) { return DoSaveYJSBTZZItem(row); });
  });
}

bool TYJSBManager::DoDeleteYJSBTZZItem(IYJSBTZZItem& item) {
  static constexpr const char* kMethod = "TYJSBManager.DoDeleteYJSBTZZItem";
  return LoggedStep(kMethod, [&] {
    return InTransaction([&] {
      const TInvestorKey key = TInvestorKey::Of(item);
      if (!ExecuteSaveStatement(
              kMethod, *FErrorInfo, u"删除投资者信息失败。",
              FormatSQL(" DELETE FROM ZEV_SCJY_YJSB_TZZXX WHERE KJYWRID=%d AND NSRID=%q AND SKSSQQ=%q AND "
                        "SKSSQZ=%q ",
                        {CurrentKJYWRID(), key.NSRID, key.SKSSQQ, key.SKSSQZ})))
        return false;
      const TPersonServices services;
      IJMSXManager& jmsx = *services.Reductions;
      ISYJKBXManager& health = *services.Health;
      ISYYLBXManager& pension = *services.Pension;
      if (!DeletePersonSchedules(*FErrorInfo, jmsx, health, pension, key, kPrepayment)) return false;
      if (item.GetUPDATESTATUS() != 2) return true;

      // A deleted investor loses its treaty row and its donation details as well.
      if (jmsx.DeleteSSXD(key.SKSSQQ, key.SKSSQZ, kPrepayment, key.NSRID) != 0) return ServiceFailed(*FErrorInfo, jmsx);
      ComPtr<IZEV_ZYKCDJZZCSummaryItem> summary;
      item.GetZYKCDJZZCSummaryItem(summary.put());
      if (!summary) return true;
      ComPtr<ISummaryDetails> details;
      summary->GetDetails(details.put());
      if (details) details->Clear();
      const ComPtr<IScheduleManager> schedules = Required(GetScheduleManager(), u"附表管理组件");
      if (schedules->SaveSummaryItem(summary.get(), kPrepaymentSummary, 1) != 0)
        return ServiceFailed(*FErrorInfo, *schedules);
      return true;
    });
  });
}

bool TYJSBManager::DoSaveYJSBTZZItem(IYJSBTZZItem& item) {
  static constexpr const char* kMethod = "TYJSBManager.DoSaveYJSBTZZItem";
  return LoggedStep(kMethod, [&] {
    return InTransaction([&] {
      if (!ExecuteSaveStatement(kMethod, *FErrorInfo, u"保存投资者信息失败。",
                                kInvestorRow.Statement(item, {{"KJYWRID", CurrentKJYWRID()}})))
        return false;
      // The list savers write each row under the key of the delete just made for the investor
      // (DoDeleteYJSBTZZItem), whatever the row carries.
      const TPersonServices services;
      IJMSXManager& jmsx = *services.Reductions;
      ISYJKBXManager& health = *services.Health;
      ISYYLBXManager& pension = *services.Pension;
      ComPtr<IJMSXItems> reductions;
      ComPtr<ISYJKBXItems> healthRows;
      ComPtr<ISYYLBXItems> pensionRows;
      item.GetJMSXItems(reductions.put());
      item.GetSYJKBXItems(healthRows.put());
      item.GetSYYLBXItems(pensionRows.put());
      if (jmsx.SaveJMSX(reductions.get()) != 0) return ServiceFailed(*FErrorInfo, jmsx);
      if (health.SaveSYJKBX(healthRows.get()) != 0) return ServiceFailed(*FErrorInfo, health);
      if (pension.SaveSYYLBX(pensionRows.get()) != 0) return ServiceFailed(*FErrorInfo, pension);

      const TInvestorKey key = TInvestorKey::Of(item);
      if (!key.NSRID.empty()) {
        // The treaty item goes under the investor's person and period; an empty one claims
        // nothing, so the investor's stored treaty row is removed instead of replaced.
        ComPtr<ISSXDItem> treaty;
        item.GetSSXDItem(treaty.put());
        const std::optional<ComPtr<ISSXDItem>> stored = TreatyToStore(jmsx, treaty.get(), key);
        const int32_t result =
            stored ? jmsx.SaveSSXD(stored->get()) : jmsx.DeleteSSXD(key.SKSSQQ, key.SKSSQZ, kPrepayment, key.NSRID);
        if (result != 0) return ServiceFailed(*FErrorInfo, jmsx);
      }
      ComPtr<IZEV_ZYKCDJZZCSummaryItem> summary;
      item.GetZYKCDJZZCSummaryItem(summary.put());
      const ComPtr<IScheduleManager> schedules = Required(GetScheduleManager(), u"附表管理组件");
      if (schedules->SaveSummaryItem(summary.get(), kPrepaymentSummary, 1) != 0)
        return ServiceFailed(*FErrorInfo, *schedules);
      return true;
    });
  });
}

// ---- Declaration records ----

bool TYJSBManager::QueryDeclareInfos(ISCJYDecFeedManager& service, const WideString& skssqq, const WideString& skssqz,
                                     ComPtr<ISCJYDeclareInfos>& records) {
  return QueryDeclareInfosOf(service, kPrepayment, skssqq, skssqz, records);
}

bool TYJSBManager::SaveSCJYDeclareInfos(IYJSBTZZItems* items) {
  static constexpr const char* kMethod = "TYJSBManager.SaveSCJYDeclareInfos";
  return LoggedStep(kMethod, [&] {
    if (!items || items->GetCount() == 0) return false;
    const ComPtr<ISCJYDecFeedManager> feedback = Required(GetDecFeedManager(), u"申报反馈组件");
    ComPtr<ISCJYDeclareInfos> existing;
    if (!QueryDeclareInfos(*feedback, TextOf(*FYJSBQYItem, &IYJSBQYItem::GetSKSSQQ),
                           TextOf(*FYJSBQYItem, &IYJSBQYItem::GetSKSSQZ), existing)) {
      // The host's error report gets the feedback service's reason; the save fails with it.
      ReportToHost(*feedback);
      return false;
    }
    ComPtr<ISCJYDeclareInfos> made, removed;
    feedback->NewDeclareInfos(made.put());
    feedback->NewDeclareInfos(removed.put());
    for (int32_t i = 0; i < items->GetCount(); ++i) {
      ComPtr<IYJSBTZZItem> row;
      items->GetItem(i, row.put());
      if (!row || row->GetUPDATESTATUS() == 0) continue;
      ComPtr<ISCJYDeclareInfo> record;
      existing->FindByNSRID(TextOf(*row, &IYJSBTZZItem::GetNSRID), record.put());
      if (!record) {
        feedback->NewDeclareInfo(record.put());
        record->SetNSRID(TextOf(*row, &IYJSBTZZItem::GetNSRID));
        record->SetSKSSQQ(TextOf(*row, &IYJSBTZZItem::GetSKSSQQ));
        record->SetSKSSQZ(TextOf(*row, &IYJSBTZZItem::GetSKSSQZ));
        record->SetKind(kPrepayment);
        record->SetSBLX(row->GetSBLX());
        record->SetSBZT(1);
        made->Add(record.get());
        row->SetSCJYDeclareInfo(record.get());
      } else if (row->GetUPDATESTATUS() == 2) {
        removed->Add(record.get());
      }
    }
    if (made->GetCount() > 0 && feedback->SaveDeclareInfos(made.get()) == -1) {
      ServiceFailed(*FErrorInfo, *feedback);
      LogError("[" + AnsiString(kMethod) + "]生成申报记录失败。");
      return false;
    }
    if (removed->GetCount() > 0 && feedback->SaveDeclareInfos37(removed.get()) == -1) {
      ServiceFailed(*FErrorInfo, *feedback);
      LogError("[" + AnsiString(kMethod) + "]删除申报记录失败。");
      return false;
    }
    return true;
  });
}

bool TYJSBManager::InitDeclareInfo(IYJSBTZZItems* items) {
  return GuardedCall(
      "TYJSBManager.InitDeclareInfo", FErrorInfo.get(),
      [&] {
        const ComPtr<ISCJYDecFeedManager> feedback = Required(GetDecFeedManager(), u"申报反馈组件");
        ComPtr<ISCJYDeclareInfos> existing;
        if (!QueryDeclareInfos(*feedback, TextOf(*FYJSBQYItem, &IYJSBQYItem::GetSKSSQQ),
                               TextOf(*FYJSBQYItem, &IYJSBQYItem::GetSKSSQZ), existing))
          return ServiceFailed(*FErrorInfo, *feedback);
        HandOutDeclareInfos(*existing, items);
        return true;
      },
      false);
}

}  // namespace tarnwick
