// The backups of a declaration's correction, through one guarded statement builder.
#include <optional>

#include "../frame/f_CommonIntf.h"
#include "../frame/f_DBAccessIntf.h"
#include "../platform/p_Exceptions.h"
#include "f_TableBackupIntf.h"

namespace tarnwick {

namespace {

// Which rows of a table belong to a correction.
enum class TRows {
  Person,         // the person's rows, in the table and in its backup
  Period,         // the period's rows, with one backup per period shared by its corrections
  PeriodOwnCopy,  // the period's row, backed up once per person under the backup's NSRID
};

// How a table tells the two declarations' rows apart.
enum class TKind {
  None,    // a declaration's own table
  Report,  // the report kind BBLB (1 prepayment, 2 annual)
  Form,    // the host's schedule kind FBLX (4 prepayment, 6 annual)
};

struct TBackedTable {
  const char* Name;
  TRows Rows;
  TKind Kind;
  // A table that corrections began to copy later: each backup holds, beside the copied rows, one
  // marker row (this key column -1, no live row has it), so that the undo of a correction
  // started before tells the backup it never took from a backup of no rows, and leaves the
  // table as it is. Nil for the others.
  const char* Marker = nullptr;
};

// The fixed list of the tables a correction copies. Each declaration's own tables (prepayment,
// then annual) carry no kind; the shared tables do, so that both declarations keep their rows
// apart. The host's donation details come last.
constexpr TBackedTable kTables[] = {
    {"ZEV_SCJY_YJSB_QYXX", TRows::PeriodOwnCopy, TKind::None},
    {"ZEV_SCJY_YJSB_TZZXX", TRows::Person, TKind::None},
    {"ZEV_SCJY_SBZB", TRows::Person, TKind::Report},
    {"ZEV_SCJY_SYJKBXMXB", TRows::Person, TKind::Report},
    {"ZEV_SCJY_JMSXB", TRows::Person, TKind::Report},
    {"ZEV_SCJY_SYYLBXMXB", TRows::Person, TKind::Report},
    {"ZEV_SCJY_SSXDSXB", TRows::Person, TKind::Report},
    {"ZEV_SCJY_DLCKQYSWTQKFB", TRows::Period, TKind::Report},
    {"ZEV_SCJY_QYXTZCZSYFB", TRows::Period, TKind::Report},
    {"ZEV_SCJY_SRMSSXB", TRows::Period, TKind::Report},
    {"ZEV_SCJY_NDSB_QYXX", TRows::PeriodOwnCopy, TKind::None},
    {"ZEV_SCJY_NDSB_TZZXX", TRows::Person, TKind::None},
    {"ZEV_SCJY_MBYQNDKCFB", TRows::PeriodOwnCopy, TKind::None},
    {"ZEV_SCJY_ZYKCDJZZCMXB", TRows::Person, TKind::Form, "XH"},
};

// The kind column of a table and its value for the report kind `bblb`.
const char* KindColumn(TKind kind) { return kind == TKind::Form ? "FBLX" : "BBLB"; }

int32_t KindValue(TKind kind, int32_t bblb) {
  if (kind != TKind::Form) return bblb;
  if (bblb == 1) return 4;
  if (bblb == 2) return 6;
  throw Exception(u"报表类别" + IntToWide(bblb) + u"没有对应的附表类别。");
}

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

  // The selection of the rows of the correction on one side (the kind column's name from the
  // fixed list).
  AnsiString Where(bool backupSide) const {
    const bool person = table_.Rows == TRows::Person || (table_.Rows == TRows::PeriodOwnCopy && backupSide);
    const bool byKind = table_.Kind != TKind::None;
    const AnsiString kind = KindColumn(table_.Kind);
    const int32_t kindValue = byKind ? KindValue(table_.Kind, key_.BBLB) : 0;
    if (person && byKind)
      return FormatSQL(" KJYWRID=%d AND " + kind + "=%d AND NSRID=%q AND SKSSQQ=%q AND SKSSQZ=%q ",
                       {key_.KJYWRID, kindValue, key_.NSRID, key_.SKSSQQ, key_.SKSSQZ});
    if (person)
      return FormatSQL(" KJYWRID=%d AND NSRID=%q AND SKSSQQ=%q AND SKSSQZ=%q ",
                       {key_.KJYWRID, key_.NSRID, key_.SKSSQQ, key_.SKSSQZ});
    if (byKind)
      return FormatSQL(" KJYWRID=%d AND SKSSQQ=%q AND SKSSQZ=%q AND " + kind + "=%d ",
                       {key_.KJYWRID, key_.SKSSQQ, key_.SKSSQZ, kindValue});
    return FormatSQL(" KJYWRID=%d AND SKSSQQ=%q AND SKSSQZ=%q ", {key_.KJYWRID, key_.SKSSQQ, key_.SKSSQZ});
  }

  // The backup's rows of the correction, its marker row left out (`marker`: the marker alone).
  AnsiString BackupWhere(bool marker = false) const {
    if (!table_.Marker) return Where(true);
    return Where(true) + "AND " + table_.Marker + (marker ? "=-1 " : "<>-1 ");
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

  // Copies the rows of the correction from one side to the other; a backup of a table with a
  // marker gets its marker row.
  bool Copy(bool toBackup, const AnsiString& columns) const {
    AnsiString target = columns, source = columns;
    if (toBackup && table_.Rows == TRows::PeriodOwnCopy) {
      target += ", NSRID";
      source += FormatSQL(", %q", {key_.NSRID});
    }
    if (!Exec("INSERT INTO " + Name(toBackup) + "(" + target + ") SELECT " + source + " FROM " + Name(!toBackup) +
              " WHERE" + (toBackup ? Where(false) : BackupWhere())))
      return false;
    if (!toBackup || !table_.Marker) return true;
    return Exec(FormatSQL("INSERT INTO " + Name(true) + "(KJYWRID, NSRID, SKSSQQ, SKSSQZ, " + KindColumn(table_.Kind) +
                              ", " + table_.Marker + ") VALUES (%d, %q, %q, %q, %d, -1)",
                          {key_.KJYWRID, key_.NSRID, key_.SKSSQQ, key_.SKSSQZ, KindValue(table_.Kind, key_.BBLB)}));
  }

  // The backup's rows of the correction, its marker row left out, appended to `list`; false
  // after a failed query or a row that cannot be read.
  bool ReadBackup(IItems& list, const std::function<ComPtr<IBusinessObject>()>& make) const {
    const AnsiString sql = "SELECT * FROM " + Name(true) + " WHERE" + BackupWhere();
    ComPtr<IDBQuery> query = NewQuery();
    if (!query->Open(ToWide(sql))) {
      Report(sql, *query);
      return false;
    }
    const bool filled = AppendRows(*query, list, make, {method_, errors_, sql});
    query->Close();
    return filled;
  }

  // The person's stored declaration record of the correction's report kind (this being the
  // status table), nothing in `record` when there is none; false after a failed query.
  bool ReadRecord(std::optional<TDeclarationRecord>& record) const {
    const AnsiString sql = "SELECT SBZT, SBLX FROM " + Name(false) + " WHERE" + Where(false);
    const ComPtr<IDBQuery> query = NewQuery();
    if (!query->Open(ToWide(sql))) {
      Report(sql, *query);
      return false;
    }
    record.reset();
    if (!query->Eof()) {
      ComPtr<IDBRecord> row;
      query->GetRecord(row.put());
      ComPtr<IDBValue> sbzt, sblx;
      if (row) row->GetValue(0, sbzt.put());
      if (row) row->GetValue(1, sblx.put());
      record = TDeclarationRecord{sbzt ? sbzt->AsInteger() : 1, sblx ? sblx->AsInteger() : 0};
    }
    query->Close();
    return true;
  }

  // Whether the backup side holds a row of the correction (with `otherPersons`: of another
  // person of the period and kind; with `marker`: its marker row); nothing after a failed query.
  std::optional<bool> BackupHolds(bool otherPersons, bool marker = false) const {
    const AnsiString where = otherPersons
                                 ? FormatSQL(" KJYWRID=%d AND BBLB=%d AND SKSSQQ=%q AND SKSSQZ=%q AND NSRID<>%q ",
                                             {key_.KJYWRID, key_.BBLB, key_.SKSSQQ, key_.SKSSQZ, key_.NSRID})
                                 : BackupWhere(marker);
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
[[nodiscard]] int32_t InTransaction(F&& steps) {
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

int32_t TCorrectionBackup::StoredRecord(const char* method, IErrorInfo* errors, const TBackupKey& key,
                                        std::optional<TDeclarationRecord>& record) const {
  return TBackupStatements(method, errors, StatusTable(), key).ReadRecord(record) ? 0 : -1;
}

bool TCorrectionBackup::ReadBackup(const char* method, IErrorInfo* errors, const WideString& table,
                                   const TBackupKey& key, IItems& list,
                                   const std::function<ComPtr<IBusinessObject>()>& make) const {
  return TBackupStatements(method, errors, Table(table), KeyFor(table, key)).ReadBackup(list, make);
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
    if (entry.Marker) {
      // A correction started before the table was copied has no backup of it: its rows stay.
      const std::optional<bool> backedUp = s.BackupHolds(false, true);
      if (!backedUp) return false;
      if (!*backedUp) return true;
    }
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
                                 const WideString& noRecord, const WideString& notDeclared) const {
  return InTransaction([&] {
    // Only a declared record starts a correction: one under correction would otherwise have its
    // backup of the declared state replaced by the corrected one.
    std::optional<TDeclarationRecord> record;
    if (StoredRecord(method, errors, key, record) != 0) return false;
    if (!record || record->SBZT != 4) {
      if (errors) errors->AddError(kErrBusiness, record ? notDeclared : noRecord);
      return false;
    }
    if (Start(copyMethod, errors, key) != 0) return false;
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
