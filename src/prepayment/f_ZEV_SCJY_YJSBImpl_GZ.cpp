// The correction of a declared prepayment declaration: the checks whether an investor may start
// or undo one, the start (the investor's declaration copied into the backup tables, its record
// marked as a correction not yet declared) and the undo (the backup copied back, then the
// period reloaded, recalculated and saved).
#include <functional>

#include "../declaration/f_DeclarationIntf.h"
#include "../declaration/f_TableBackupIntf.h"
#include "../frame/f_CommonIntf.h"
#include "../frame/f_DBAccessIntf.h"
#include "../frame/f_ProgressImpl.h"
#include "../frame/f_ServiceIntf.h"
#include "f_ZEV_SCJY_YJSBImpl.h"

namespace tarnwick {

namespace {

constexpr int32_t kPrepayment = 1;

// What a correction of a prepayment declaration copies, in this order: the declaration's ten
// tables, then the host's donation details of the investor.
const TCorrectionBackup& PrepaymentBackup() {
  static const TCorrectionBackup backup{"ZEV_SCJY_YJSB_QYXX", "ZEV_SCJY_YJSB_TZZXX",    "ZEV_SCJY_SBZB",
                                        "ZEV_SCJY_SYJKBXMXB", "ZEV_SCJY_JMSXB",         "ZEV_SCJY_SYYLBXMXB",
                                        "ZEV_SCJY_SSXDSXB",   "ZEV_SCJY_DLCKQYSWTQKFB", "ZEV_SCJY_QYXTZCZSYFB",
                                        "ZEV_SCJY_SRMSSXB",   "ZEV_SCJY_ZYKCDJZZCMXB"};
  return backup;
}

TBackupKey KeyOf(IYJSBTZZItem& item) { return CorrectionKeyOf(item, kPrepayment); }

// `list` becomes the rows of the period's backup of `table` for the correction of `key`, each
// made by `make`; false after a failed query or an unreadable row, reported into `errors`.
template <class IList, class IRow>
bool BackedUpRows(IErrorInfo& errors, const char* table, const TBackupKey& key, IList* list,
                  const std::function<ComPtr<IRow>()>& make) {
  Required(list, u"收入附表")->Clear();
  return PrepaymentBackup().ReadBackup("TYJSBManager.CheckCanRollBackGZForTZZItem", &errors, ToWide(table), key, *list,
                                       [&] { return ComPtr<IBusinessObject>(Required(make(), u"收入附表行").get()); });
}

// The enterprise row's three income attachments as the period's backup holds them (that of the
// period's latest correction start).
bool BackedUpIncome(IErrorInfo& errors, IYJSBQYItem& qy, const TBackupKey& key) {
  const ComPtr<ISRXXManager> srxx = Required(GetSRXXManager(), u"收入附表服务");
  return BackedUpRows<ISRCKDLItems, ISRCKDLItem>(errors, "ZEV_SCJY_DLCKQYSWTQKFB", key,
                                                 OutOf(&qy, &IYJSBQYItem::GetSRCKDLItems).get(),
                                                 [&] { return OutOf(srxx.get(), &ISRXXManager::NewSRCKDLItem); }) &&
         BackedUpRows<ISRQYXTZCZSYItems, ISRQYXTZCZSYItem>(
             errors, "ZEV_SCJY_QYXTZCZSYFB", key, OutOf(&qy, &IYJSBQYItem::GetSRQYXTZCZSYItems).get(),
             [&] { return OutOf(srxx.get(), &ISRXXManager::NewSRQYXTZCZSYItem); }) &&
         BackedUpRows<ISRMSSXItems, ISRMSSXItem>(errors, "ZEV_SCJY_SRMSSXB", key,
                                                 OutOf(&qy, &IYJSBQYItem::GetSRMSSXItems).get(),
                                                 [&] { return OutOf(srxx.get(), &ISRXXManager::NewSRMSSXItem); });
}

}  // namespace

int32_t TYJSBManager::CheckCanRunGZForTZZItem(IYJSBTZZItem* item) {
  return Guarded("TYJSBManager.CheckCanRunGZForTZZItem", [&] {
    FErrorInfo->Clear();
    if (!item) return -1;
    if (item->GetSBZT() != 4) return Fail(InvestorName(*item) + kNotDeclaredForCorrection);
    const ComPtr<ISCJYDecFeedManager> feedback = Required(GetDecFeedManager(), u"申报反馈组件");
    // The row holds its record once the records were handed out; a row just loaded holds none
    // and the stored record is asked for.
    ComPtr<ISCJYDeclareInfo> record;
    item->GetSCJYDeclareInfo(record.put());
    if (!record) {
      ComPtr<ISCJYDeclareInfos> stored;
      if (!QueryDeclareInfos(*feedback, TextOf(*item, &IYJSBTZZItem::GetSKSSQQ),
                             TextOf(*item, &IYJSBTZZItem::GetSKSSQZ), stored)) {
        ComPtr<IErrorInfo> theirs;
        feedback->GetErrorInfo(theirs.put());
        FErrorInfo->AddErrors(theirs.get());
        return -1;
      }
      stored->FindByNSRID(TextOf(*item, &IYJSBTZZItem::GetNSRID), record.put());
    }
    return feedback->CheckDeclared40(record.get(), 0) ? 4 : 0;
  });
}

int32_t TYJSBManager::RunGZ(IYJSBTZZItems* items, IProgressView* progress) {
  static constexpr const char* kMethod = "TYJSBManager.RunGZ";
  return Guarded(kMethod, [&] {
    FErrorInfo->Clear();
    if (!items || items->GetCount() == 0) return -1;
    return StartEachCorrection(*items, progress, *FErrorInfo, [&](IYJSBTZZItem& row) {
      if (RefusedByStoredRecord(PrepaymentBackup(), kMethod, *FErrorInfo, row, kPrepayment, TCorrectionStep::Start))
        return -1;
      return DoRunGZ(row);
    });
  });
}

int32_t TYJSBManager::CheckCanRollBackGZForTZZItem(IYJSBTZZItem* item) {
  return Guarded("TYJSBManager.CheckCanRollBackGZForTZZItem", [&] {
    FErrorInfo->Clear();
    if (!item) return -1;
    const WideString name = InvestorName(*item);
    if (const WideString refusal = UndoRefusal(*item, name); !refusal.empty()) return Fail(refusal);
    // The comparison needs the enterprise row, and the list for its locked rows: without either
    // it could only answer a change that nobody made.
    if (const TRuleResult missing = MissingPart(true, true)) return Fail(*missing);

    // The stored columns of the investor's copy over a copy of the current row, so that what is
    // not stored (the remote limit) cannot tell them apart; the attachments as the period's
    // backup holds them.
    ComPtr<IYJSBQYItem> copy;
    NewYJSBQYItem(copy.put());
    copy->AssignFrom(FYJSBQYItem.get());
    if (!LoadYJSBQYBGXX(TextOf(*item, &IYJSBTZZItem::GetSKSSQQ), TextOf(*item, &IYJSBTZZItem::GetSKSSQZ),
                        TextOf(*item, &IYJSBTZZItem::GetNSRID), copy) ||
        !BackedUpIncome(*FErrorInfo, *copy, KeyOf(*item)))
      return -1;
    if (copy->Equals(FYJSBQYItem.get())) return 0;

    return ChangedSharedPartAnswer(*FErrorInfo, *FYJSBTZZItems, name);
  });
}

int32_t TYJSBManager::RollBackGZ(IYJSBTZZItems* items, IProgressView* progress) {
  static constexpr const char* kMethod = "TYJSBManager.RollBackGZ";
  return Guarded(kMethod, [&] {
    FErrorInfo->Clear();
    if (!items || items->GetCount() == 0) return -1;
    TProgressRun run(progress, u"正在撤销更正", TProgressBar::Second);
    ComPtr<IYJSBTZZItem> first;
    items->GetItem(0, first.put());
    const WideString skssqq = first ? TextOf(*first, &IYJSBTZZItem::GetSKSSQQ) : WideString();
    const WideString skssqz = first ? TextOf(*first, &IYJSBTZZItem::GetSKSSQZ) : WideString();
    WideString collected = EachInvestor(*items, run, u" 撤销更正失败，原因为：", *FErrorInfo, [&](IYJSBTZZItem& row) {
      if (RefusedByStoredRecord(PrepaymentBackup(), kMethod, *FErrorInfo, row, kPrepayment, TCorrectionStep::Undo))
        return -1;
      return DoRollBackGZ(row);
    });
    // The period is read again, recalculated and saved whatever came of the undo; a failure
    // there ends the operation, the restored tables staying restored. Its reason goes on a
    // line of its own: an investor's reason may end without a stop ("执行数据库操作失败").
    const auto failed = [&] {
      if (!collected.empty()) collected += u"\n\r";
      collected += ErrorTextOf(*FErrorInfo);
      FErrorInfo->Clear();
      return Fail(collected);
    };
    if (Init(skssqq, skssqz) != 0) return failed();
    if (CalculateTax() != 0) return failed();
    if (SaveObject() != 0) return failed();
    FErrorInfo->Clear();
    if (collected.empty()) return 0;
    return Fail(collected);
  });
}

int32_t TYJSBManager::DoRunGZ(IYJSBTZZItem& item) {
  static constexpr const char* kMethod = "TYJSBManager.DoRunGZ";
  return Guarded(kMethod, [&] {
    FErrorInfo->Clear();
    return PrepaymentBackup().Begin("TYJSBManager.BackupDataByTableName", kMethod, FErrorInfo.get(), KeyOf(item),
                                    kNoDeclarationRecord, InvestorName(item) + kNotDeclaredForCorrection);
  });
}

int32_t TYJSBManager::DoRollBackGZ(IYJSBTZZItem& item) {
  return Guarded("TYJSBManager.DoRollBackGZ", [&] {
    FErrorInfo->Clear();
    return PrepaymentBackup().Undo("TYJSBManager.RestoreDataByTableName", FErrorInfo.get(), KeyOf(item),
                                   u"没有启动更正时的备份，无需撤销更正。");
  });
}

}  // namespace tarnwick
