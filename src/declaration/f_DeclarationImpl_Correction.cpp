// The checks of a correction's start and undo both declarations share.
#include <optional>

#include "f_DeclarationIntf.h"

namespace tarnwick {

WideString ErrorTextOf(IErrorInfo& errors) {
  WideString text;
  errors.GetErrorText(text);
  return text;
}

WideString UndoRefusal(int32_t sblx, int32_t sbzt, const WideString& name) {
  if (sblx != 1) return name + u" 未启动更正，无需撤销更正。";
  if (sbzt == 2) return name + u" 申报待反馈，请先获取反馈后再撤销更正。";
  if (sbzt == 4) return name + u" 申报成功，不能撤销更正。";
  return WideString();
}

bool RefusedByStoredRecord(const TCorrectionBackup& backup, const char* method, IErrorInfo& errors,
                           const TBackupKey& key, const WideString& name, TCorrectionStep step) {
  const bool start = step == TCorrectionStep::Start;
  errors.Clear();
  std::optional<TDeclarationRecord> record;
  if (backup.StoredRecord(method, &errors, key, record) != 0) return true;
  WideString refusal;
  if (start && !record)
    refusal = kNoDeclarationRecord;
  else if (start)
    refusal = record->SBZT == 4 ? WideString() : name + kNotDeclaredForCorrection;
  else
    refusal = record ? UndoRefusal(record->SBLX, record->SBZT, name) : UndoRefusal(0, 1, name);
  if (refusal.empty()) return false;
  errors.AddError(kErrBusiness, refusal);
  return true;
}

int32_t ChangedSharedPartAnswer(IErrorInfo& errors, bool locked, const WideString& name) {
  if (locked) {
    errors.AddError(kErrBusiness,
                    name + u" 公共部分信息已被修改，" + u"且存在修改公共信息后申报成功或待反馈的记录，不可撤销更正。");
    return -1;
  }
  errors.AddError(kErrBusiness, name + u" 公共部分信息已被修改，" +
                                    u"若继续撤销更正，则当前税款所属期内的所有记录都将恢复到启动更正前，是否继续？");
  return 1;
}

}  // namespace tarnwick
