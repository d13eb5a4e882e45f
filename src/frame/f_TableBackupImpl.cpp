// The backups of a declaration's correction, through one guarded statement builder.
#include <optional>

#include "../platform/p_Exceptions.h"
#include "f_CommonIntf.h"
#include "f_DBAccessIntf.h"
#include "f_TableBackupIntf.h"

namespace tarnwick {

namespace {

// Which rows of a table belong to a correction.
enum class TRows {
  Person,         // the person's rows, in the table and in its backup
  Period,         // the period's rows, with one backup per period shared by its corrections
  PeriodOwnCopy,  // the period's row, backed up once per person under the backup's NSRID
};

struct TBackedTable {
  const char* Name;
  TRows Rows;
  bool ByKind;  // the table has the report kind BBLB
};

// The fixed list of the tables a correction copies. Each declaration's own tables (prepayment,
// then annual) carry no report kind; the shared tables do, so that both declarations keep their
// rows apart.
constexpr TBackedTable kTables[] = {
    {"ZEV_SCJY_YJSB_QYXX", TRows::PeriodOwnCopy, false},
    {"ZEV_SCJY_YJSB_TZZXX", TRows::Person, false},
    {"ZEV_SCJY_SBZB", TRows::Person, true},
    {"ZEV_SCJY_SYJKBXMXB", TRows::Person, true},
    {"ZEV_SCJY_JMSXB", TRows::Person, true},
    {"ZEV_SCJY_SYYLBXMXB", TRows::Person, true},
    {"ZEV_SCJY_SSXDSXB", TRows::Person, true},
    {"ZEV_SCJY_DLCKQYSWTQKFB", TRows::Period, true},
    {"ZEV_SCJY_QYXTZCZSYFB", TRows::Period, true},
    {"ZEV_SCJY_SRMSSXB", TRows::Period, true},
    {"ZEV_SCJY_NDSB_QYXX", TRows::PeriodOwnCopy, false},
    {"ZEV_SCJY_NDSB_TZZXX", TRows::Person, false},
    {"ZEV_SCJY_MBYQNDKCFB", TRows::PeriodOwnCopy, false},
};

// The table whose backup marks an open correction.
const TBackedTable& StatusTable() { return kTables[2]; }

const TBackedTable* FindTable(const WideString& table) {
  for (const TBackedTable& entry : kTables)
    if (SameText(ToWide(entry.Name), table)) return &entry;
  return nullptr;
}

const TBackedTable& Table(const WideString& table) {
  const TBackedTable* entry = FindTable(table);
  if (!entry) throw Exception(u"表" + table + u"不在更正备份的表中。");
  return *entry;
}

AnsiString BackupName(const TBackedTable& entry) { return AnsiString(entry.Name) + "BG"; }

// A column name as the database reports it, taken only when it is a plain identifier.
AnsiString Identifier(const WideString& name) {
  bool plain = !name.empty();
  for (char16_t c : name)
    plain = plain && ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_');
  if (!plain) throw Exception(u"列名" + name + u"无效。");
  return ToAnsi(name);
}

constexpr const char16_t* kFailed = u"执行数据库操作失败";

// The statements of one correction on one table: names from the fixed list and the schema,
// values only through the format's arguments.
class TBackupStatements {
 public:
  TBackupStatements(const char* method, IErrorInfo* errors, const TBackedTable& entry, const TBackupKey& key)
      : method_(method), errors_(errors), table_(entry), key_(key) {}

  // The selection of the rows of the correction on one side.
  AnsiString Where(bool backupSide) const {
    const bool person = table_.Rows == TRows::Person || (table_.Rows == TRows::PeriodOwnCopy && backupSide);
    if (person && table_.ByKind)
      return FormatSQL(" KJYWRID=%d AND BBLB=%d AND NSRID=%q AND SKSSQQ=%q AND SKSSQZ=%q ",
                       {key_.KJYWRID, key_.BBLB, key_.NSRID, key_.SKSSQQ, key_.SKSSQZ});
    if (person)
      return FormatSQL(" KJYWRID=%d AND NSRID=%q AND SKSSQQ=%q AND SKSSQZ=%q ",
                       {key_.KJYWRID, key_.NSRID, key_.SKSSQQ, key_.SKSSQZ});
    if (table_.ByKind)
      return FormatSQL(" KJYWRID=%d AND SKSSQQ=%q AND SKSSQZ=%q AND BBLB=%d ",
                       {key_.KJYWRID, key_.SKSSQQ, key_.SKSSQZ, key_.BBLB});
    return FormatSQL(" KJYWRID=%d AND SKSSQQ=%q AND SKSSQZ=%q ", {key_.KJYWRID, key_.SKSSQQ, key_.SKSSQZ});
  }

  AnsiString Name(bool backupSide) const { return backupSide ? BackupName(table_) : AnsiString(table_.Name); }

  bool Delete(bool backupSide) const { return Exec("DELETE FROM " + Name(backupSide) + " WHERE" + Where(backupSide)); }

  // The live table's columns, in its order; nothing after a failed query.
  std::optional<std::vector<AnsiString>> ColumnList() const {
    const AnsiString sql = "SELECT * FROM " + AnsiString(table_.Name) + " WHERE 1=0 ";
    const ComPtr<IDBQuery> query = NewQuery();
    if (!query->Open(ToWide(sql))) {
      Report(sql, *query);
      return std::nullopt;
    }
    ComPtr<IDBFields> fields;
    query->GetFields(fields.put());
    std::vector<AnsiString> columns;
    for (int32_t i = 0; fields && i < query->GetFieldCount(); ++i) {
      ComPtr<IDBField> field;
      fields->GetField(i, field.put());
      WideString name;
      if (field) field->GetFieldName(name);
      columns.push_back(Identifier(name));
    }
    query->Close();
    if (columns.empty()) throw Exception(u"表" + ToWide(table_.Name) + u"没有列。");
    return columns;
  }

  // The same joined by ", ".
  std::optional<AnsiString> Columns() const {
    const std::optional<std::vector<AnsiString>> list = ColumnList();
    if (!list) return std::nullopt;
    AnsiString columns;
    for (const AnsiString& column : *list) columns += (columns.empty() ? "" : ", ") + column;
    return columns;
  }

  // Copies the rows of the correction from one side to the other.
  bool Copy(bool toBackup, const AnsiString& columns) const {
    AnsiString target = columns, source = columns;
    if (toBackup && table_.Rows == TRows::PeriodOwnCopy) {
      target += ", NSRID";
      source += FormatSQL(", %q", {key_.NSRID});
    }
    return Exec("INSERT INTO " + Name(toBackup) + "(" + target + ") SELECT " + source + " FROM " + Name(!toBackup) +
                " WHERE" + Where(!toBackup));
  }

  // Whether the backup side holds a row of the correction (with `otherPersons`: of another
  // person of the period and kind); nothing after a failed query.
  std::optional<bool> BackupHolds(bool otherPersons) const {
    const AnsiString where = otherPersons
                                 ? FormatSQL(" KJYWRID=%d AND BBLB=%d AND SKSSQQ=%q AND SKSSQZ=%q AND NSRID<>%q ",
                                             {key_.KJYWRID, key_.BBLB, key_.SKSSQQ, key_.SKSSQZ, key_.NSRID})
                                 : Where(true);
    const AnsiString sql = "SELECT 1 FROM " + Name(true) + " WHERE" + where + "LIMIT 1 ";
    const ComPtr<IDBQuery> query = NewQuery();
    if (!query->Open(ToWide(sql))) {
      Report(sql, *query);
      return std::nullopt;
    }
    const bool holds = !query->Eof();
    query->Close();
    return holds;
  }

 private:
  bool Exec(const AnsiString& sql) const {
    const ComPtr<IDBQuery> command = NewCommand();
    if (command->ExecSQL(ToWide(sql))) return true;
    Report(sql, *command);
    return false;
  }

  void Report(const AnsiString& sql, IDBQuery& statement) const {
    if (errors_) errors_->AddError(kErrBusiness, kFailed);
    LogFailedStatement(method_, WideString(kFailed) + u" ", sql, statement);
  }

  const char* method_;
  IErrorInfo* errors_;
  const TBackedTable& table_;
  const TBackupKey& key_;
};

// Runs `steps` in a transaction of its own: committed when they all succeed, else rolled back.
template <class F>
int32_t InTransaction(F&& steps) {
  TDBTransaction transaction(*HostDatabase());
  if (!steps()) {
    transaction.Rollback();
    return -1;
  }
  transaction.Commit();
  return 0;
}

}  // namespace

bool IsBackupTable(const WideString& table) { return FindTable(table) != nullptr; }

namespace {

std::vector<TCorrectionTable> Plain(std::initializer_list<const char*> tables) {
  std::vector<TCorrectionTable> list;
  for (const char* name : tables) list.push_back({name});
  return list;
}

}  // namespace

TCorrectionBackup::TCorrectionBackup(std::initializer_list<const char*> tables) : TCorrectionBackup(Plain(tables)) {}

TCorrectionBackup::TCorrectionBackup(const std::vector<TCorrectionTable>& tables) {
  bool status = false;
  for (const TCorrectionTable& table : tables) {
    const TBackedTable& entry = Table(ToWide(table.Name));
    status = status || &entry == &StatusTable();
    tables_.push_back(ToWide(entry.Name));
    keys_.push_back(table.KeyOf);
  }
  // The status record's backup is what tells an open correction from none.
  if (!status) throw Exception(u"更正备份的表中缺少申报状态表。");
}

TBackupKey TCorrectionBackup::KeyFor(const WideString& table, const TBackupKey& key) const {
  for (size_t i = 0; i < tables_.size(); ++i)
    if (SameText(tables_[i], table)) return keys_[i] ? keys_[i](key) : key;
  throw Exception(u"表" + table + u"不在本申报的更正备份的表中。");
}

int32_t TCorrectionBackup::Columns(const char* method, IErrorInfo* errors, const WideString& table,
                                   std::vector<AnsiString>& columns) const {
  const TBackupKey key = KeyFor(table, {});
  const std::optional<std::vector<AnsiString>> list = TBackupStatements(method, errors, Table(table), key).ColumnList();
  if (!list) return -1;
  columns = *list;
  return 0;
}

int32_t TCorrectionBackup::BackupTable(const char* method, IErrorInfo* errors, const WideString& table,
                                       const TBackupKey& key) const {
  const TBackupKey own = KeyFor(table, key);
  const TBackupStatements s(method, errors, Table(table), own);
  return InTransaction([&] {
    if (!s.Delete(true)) return false;
    const std::optional<AnsiString> columns = s.Columns();
    return columns && s.Copy(true, *columns);
  });
}

int32_t TCorrectionBackup::IsOpen(const char* method, IErrorInfo* errors, const TBackupKey& key, bool& open) const {
  const std::optional<bool> holds = TBackupStatements(method, errors, StatusTable(), key).BackupHolds(false);
  if (!holds) return -1;
  open = *holds;
  return 0;
}

int32_t TCorrectionBackup::RestoreTable(const char* method, IErrorInfo* errors, const WideString& table,
                                        const TBackupKey& key) const {
  const TBackedTable& entry = Table(table);
  const TBackupKey own = KeyFor(table, key);
  const TBackupStatements s(method, errors, entry, own);
  return InTransaction([&] {
    if (!s.Delete(false)) return false;
    const std::optional<AnsiString> columns = s.Columns();
    if (!columns || !s.Copy(false, *columns)) return false;
    // The status record's backup marks the open correction until the undo is complete.
    if (&entry == &StatusTable()) return true;
    if (entry.Rows == TRows::Period) {
      const std::optional<bool> others = TBackupStatements(method, errors, StatusTable(), key).BackupHolds(true);
      if (!others) return false;
      if (*others) return true;  // another correction of the period still needs it
    }
    return s.Delete(true);
  });
}

int32_t TCorrectionBackup::Start(const char* method, IErrorInfo* errors, const TBackupKey& key) const {
  return InTransaction([&] {
    for (const WideString& table : tables_)
      if (BackupTable(method, errors, table, key) != 0) return false;
    return true;
  });
}

int32_t TCorrectionBackup::Begin(const char* copyMethod, const char* method, IErrorInfo* errors, const TBackupKey& key,
                                 const WideString& noRecord) const {
  return InTransaction([&] {
    if (Start(copyMethod, errors, key) != 0) return false;
    bool open = false;
    if (IsOpen(method, errors, key, open) != 0) return false;
    if (!open) {
      if (errors) errors->AddError(kErrBusiness, noRecord);
      return false;
    }
    const AnsiString sql = FormatSQL(
        " UPDATE ZEV_SCJY_SBZB SET SBZT=%d, SBLX=%d, SBCS=SBCS+1 WHERE  KJYWRID=%d AND BBLB=%d AND NSRID=%q AND "
        "SKSSQQ=%q AND SKSSQZ=%q ",
        {1, 1, key.KJYWRID, key.BBLB, key.NSRID, key.SKSSQQ, key.SKSSQZ});
    const ComPtr<IDBQuery> command = NewCommand();
    if (command->ExecSQL(ToWide(sql))) return true;
    if (errors) errors->AddError(kErrBusiness, kFailed);
    LogFailedStatement(method, WideString(kFailed) + u" ", sql, *command);
    return false;
  });
}

int32_t TCorrectionBackup::Undo(const char* method, IErrorInfo* errors, const TBackupKey& key,
                                const WideString& noCorrection) const {
  bool open = false;
  if (IsOpen(method, errors, key, open) != 0) return -1;
  if (!open) {
    if (errors) errors->AddError(kErrBusiness, noCorrection);
    return -1;
  }
  return InTransaction([&] {
    for (const WideString& table : tables_)
      if (RestoreTable(method, errors, table, key) != 0) return false;
    return TBackupStatements(method, errors, StatusTable(), key).Delete(true);
  });
}

}  // namespace tarnwick
