// The correction of a declared annual declaration: the checks whether an investor may start or
// undo one, the start (the investor's declaration copied into the backup tables, its record
// marked as a correction not yet declared) and the undo (the backup copied back, then the
// period reloaded, recalculated and saved). The backups are the prepayment correction's
// mechanism over the annual declaration's eleven tables.
#include <map>

#include "../declaration/f_DeclarationIntf.h"
#include "../declaration/f_TableBackupIntf.h"
#include "../frame/f_CommonIntf.h"
#include "../frame/f_DBAccessIntf.h"
#include "../frame/f_ProgressImpl.h"
#include "f_ZEV_SCJY_NDSBImpl.h"

namespace tarnwick {

namespace {

constexpr int32_t kAnnual = 2;
constexpr const char* kEnterpriseTable = "ZEV_SCJY_NDSB_QYXX";

// The loss make-up schedule keeps a declaration's lines under the calendar year of its period.
TBackupKey ScheduleKey(const TBackupKey& key) {
  const TNDSBManager::TScheduleYear year = TNDSBManager::ScheduleYearOf(key.SKSSQQ);
  TBackupKey own = key;
  own.SKSSQQ = year.SKSSQQ;
  own.SKSSQZ = year.SKSSQZ;
  return own;
}

// What a correction of an annual declaration copies, in this order: the declaration's eleven
// tables, then the host's donation details of the investor.
const TCorrectionBackup& NDSBGZTables() {
  static const TCorrectionBackup backup(std::vector<TCorrectionTable>{{kEnterpriseTable},
                                                                      {"ZEV_SCJY_NDSB_TZZXX"},
                                                                      {"ZEV_SCJY_SBZB"},
                                                                      {"ZEV_SCJY_SYJKBXMXB"},
                                                                      {"ZEV_SCJY_JMSXB"},
                                                                      {"ZEV_SCJY_SYYLBXMXB"},
                                                                      {"ZEV_SCJY_SSXDSXB"},
                                                                      {"ZEV_SCJY_MBYQNDKCFB", &ScheduleKey},
                                                                      {"ZEV_SCJY_DLCKQYSWTQKFB"},
                                                                      {"ZEV_SCJY_QYXTZCZSYFB"},
                                                                      {"ZEV_SCJY_SRMSSXB"},
                                                                      {"ZEV_SCJY_ZYKCDJZZCMXB"}});
  return backup;
}

TBackupKey KeyOf(INDSBTZZItem& item) { return CorrectionKeyOf(item, kAnnual); }

template <class IList>
bool HoldsRows(const ComPtr<IList>& list) {
  return list && list->GetCount() > 0;
}

// The lines of a schedule by MBND; a line of a repeated MBND stands in for the earlier one.
std::map<WideString, ComPtr<IMBYQNDKSItem>> LinesByYear(IMBYQNDKSItems* lines) {
  std::map<WideString, ComPtr<IMBYQNDKSItem>> byYear;
  for (int32_t i = 0; lines && i < lines->GetCount(); ++i) {
    ComPtr<IMBYQNDKSItem> line;
    lines->GetItem(i, line.put());
    if (line) byYear[TextOf(*line, &IMBYQNDKSItem::GetMBND)] = line;
  }
  return byYear;
}

// Each operation of the correction logs a caught exception only; its result stays -1.
template <class F>
[[nodiscard]] int32_t Logged(const char* method, F&& body) {
  return GuardedCall(method, nullptr, std::forward<F>(body), int32_t{-1});
}

}  // namespace

std::optional<bool> TNDSBManager::SameAsHeldEnterprise(INDSBQYItem& backup) {
  INDSBQYItem& held = *FNDSBQYItem;
  if (HoldsRows(OutOf(&held, &INDSBQYItem::GetSRCKDLItems)) ||
      HoldsRows(OutOf(&held, &INDSBQYItem::GetSRQYXTZCZSYItems)) ||
      HoldsRows(OutOf(&held, &INDSBQYItem::GetSRMSSXItems)))
    return false;
  std::vector<AnsiString> columns;
  if (NDSBGZTables().Columns("TNDSBManager.CheckCanRollBackGZForTZZItem", FErrorInfo.get(), ToWide(kEnterpriseTable),
                             columns) != 0)
    return std::nullopt;
  for (const AnsiString& column : columns) {
    const WideString name = ToWide(column);
    if (!held.HasProp(name)) continue;  // the agent's key
    WideString mine, theirs;
    held.GetPropTextByName(name, mine);
    backup.GetPropTextByName(name, theirs);
    if (mine != theirs) return false;
  }
  const auto heldLines = LinesByYear(OutOf(&held, &INDSBQYItem::GetMBYQNDKSItems).get());
  const auto backupLines = LinesByYear(OutOf(&backup, &INDSBQYItem::GetMBYQNDKSItems).get());
  if (heldLines.size() != backupLines.size()) return false;
  for (const auto& [mbnd, line] : heldLines) {
    const auto other = backupLines.find(mbnd);
    if (other == backupLines.end() || !line->Equals(other->second.get())) return false;
  }
  return true;
}

int32_t TNDSBManager::CheckCanRunGZForTZZItem(INDSBTZZItem* item) {
  return Logged("TNDSBManager.CheckCanRunGZForTZZItem", [&] {
    FErrorInfo->Clear();
    if (!item) return -1;
    if (item->GetSBZT() == 4) return 0;
    return Fail(InvestorName(*item) + kNotDeclaredForCorrection);
  });
}

int32_t TNDSBManager::RunGZ(INDSBTZZItems* items, IProgressView* progress) {
  static constexpr const char* kMethod = "TNDSBManager.RunGZ";
  return Logged(kMethod, [&] {
    FErrorInfo->Clear();
    if (!items || items->GetCount() == 0) return -1;
    return StartEachCorrection(*items, progress, *FErrorInfo, [&](INDSBTZZItem& row) {
      if (RefusedByStoredRecord(NDSBGZTables(), kMethod, *FErrorInfo, row, kAnnual, TCorrectionStep::Start)) return -1;
      return DoRunGZ(row);
    });
  });
}

int32_t TNDSBManager::CheckCanRollBackGZForTZZItem(INDSBTZZItem* item) {
  return Logged("TNDSBManager.CheckCanRollBackGZForTZZItem", [&] {
    FErrorInfo->Clear();
    if (!item) return -1;
    const WideString name = InvestorName(*item);
    if (const WideString refusal = UndoRefusal(*item, name); !refusal.empty()) return Fail(refusal);

    // What is stored of the enterprise part against the investor's backup: the properties that
    // are not stored (the halved-levy type, the limit, the subtotals) cannot tell them apart.
    ComPtr<INDSBQYItem> backup;
    NewNDSBQYItem(backup.put());
    if (!LoadNDSBQYBGXX(TextOf(*item, &INDSBTZZItem::GetSKSSQQ), TextOf(*item, &INDSBTZZItem::GetSKSSQZ),
                        TextOf(*item, &INDSBTZZItem::GetNSRID), backup))
      return -1;
    const std::optional<bool> same = SameAsHeldEnterprise(*backup);
    if (!same) return -1;
    if (*same) return 0;

    return ChangedSharedPartAnswer(*FErrorInfo, *FNDSBTZZItems, name);
  });
}

int32_t TNDSBManager::RollBackGZ(INDSBTZZItems* items, IProgressView* progress) {
  static constexpr const char* kMethod = "TNDSBManager.RollBackGZ";
  return Logged(kMethod, [&] {
    FErrorInfo->Clear();
    if (!items || items->GetCount() == 0) return -1;
    TProgressRun run(progress, u"正在撤销更正", TProgressBar::Second);
    ComPtr<INDSBTZZItem> first;
    items->GetItem(0, first.put());
    const WideString skssqq = first ? TextOf(*first, &INDSBTZZItem::GetSKSSQQ) : WideString();
    const WideString skssqz = first ? TextOf(*first, &INDSBTZZItem::GetSKSSQZ) : WideString();
    WideString collected = EachInvestor(*items, run, u" 撤销更正失败，原因为：", *FErrorInfo, [&](INDSBTZZItem& row) {
      if (RefusedByStoredRecord(NDSBGZTables(), kMethod, *FErrorInfo, row, kAnnual, TCorrectionStep::Undo)) return -1;
      return DoRollBackGZ(row);
    });
    // The period is read again, recalculated and saved whatever came of the undo; a failure
    // there ends the operation, the restored tables staying restored. A step that fails
    // without a message of its own (the save may hand its reason to the host instead) is named.
    // The reason goes on a line of its own: an investor's reason may end without a stop
    // ("执行数据库操作失败").
    const auto failed = [&](const char16_t* step) {
      const WideString reason = ErrorTextOf(*FErrorInfo);
      if (!collected.empty()) collected += u"\n\r";
      collected += reason.empty() ? WideString(step) : reason;
      FErrorInfo->Clear();
      return Fail(collected);
    };
    // Read as stored, not matched with the assessment: a changed assessment would rebuild the
    // year here and the save below would store the rebuild unseen, every investor's entries and
    // prepaid tax replaced; the host's next opening matches and tells the user.
    if (LoadNDSBData(skssqq, skssqz) == -1) return failed(u"撤销更正后重新读取申报数据失败。");
    if (CalculateTax() == -1) return failed(u"撤销更正后重新计算税款失败。");
    if (SaveNDSBData() == -1) return failed(u"撤销更正后保存申报数据失败。");
    FErrorInfo->Clear();
    if (collected.empty()) return 0;
    return Fail(collected);
  });
}

int32_t TNDSBManager::DoRunGZ(INDSBTZZItem& item) {
  static constexpr const char* kMethod = "TNDSBManager.DoRunGZ";
  return Logged(kMethod, [&] {
    FErrorInfo->Clear();
    return NDSBGZTables().Begin("TNDSBManager.BackupDataByTableName", kMethod, FErrorInfo.get(), KeyOf(item),
                                kNoDeclarationRecord, InvestorName(item) + kNotDeclaredForCorrection);
  });
}

int32_t TNDSBManager::DoRollBackGZ(INDSBTZZItem& item) {
  return Logged("TNDSBManager.DoRollBackGZ", [&] {
    FErrorInfo->Clear();
    return NDSBGZTables().Undo("TNDSBManager.RestoreDataByTableName", FErrorInfo.get(), KeyOf(item),
                               u"没有启动更正时的备份，无需撤销更正。");
  });
}

}  // namespace tarnwick
