// The backups of a declaration's correction: when the correction of a person's declaration
// starts, the rows that make up the declaration are copied into the backup tables (each named
// after its table with the suffix BG); undoing the correction puts them back. Both declarations
// (prepayment and annual) keep their backups in the same tables through this one mechanism.
//
// Every statement is made by one guarded builder: a table name only from the fixed list of the
// tables a correction copies (any other is refused), column names only as the database reports
// them for that table (and only plain identifiers), every value through "%q" or "%d".
//
// A correction is known by the backup of the person's declaration status record
// (ZEV_SCJY_SBZBBG under the person, period and report kind): it is made by the start and
// removed by the undo, last. So an undo without a start, or a second undo, finds no correction
// and changes nothing, while an undo of a correction whose backup of a table is empty still
// removes the rows that were added to that table during the correction.
//
// The tables that belong to the period rather than to a person (the income attachments) have one
// backup per period, shared by every correction of the period and replaced by each start. An
// undo restores them from it and keeps it while another correction of the period is still open,
// so that the later undo finds it too. The enterprise row of a period (and the annual loss
// make-up schedule) is backed up once per person, under the backup's NSRID.
//
// A table may keep a declaration's rows under another period than the declaration's (the annual
// loss make-up schedule keeps them under the calendar year): its entry then names the function
// that gives that table's key from the correction's.
//
// The host's donation details (ZEV_SCJY_ZYKCDJZZCMXB) are kept by the host's schedule kind FBLX
// (4 prepayment, 6 annual) rather than the report kind. Corrections began to copy them later, so
// their backup carries a marker row (XH -1): the undo of a correction started before, which has
// none, leaves the donations as they are.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <vector>

#include <optional>

#include "../frame/f_BusinessIntf.h"
#include "../host/f_DBIntf.h"
#include "../host/f_ErrorInfoIntf.h"
#include "../platform/p_ComPtr.h"
#include "../platform/p_String.h"

namespace tarnwick {

// The rows of one correction: the agent, the person, the period and the report kind
// (1 prepayment, 2 annual).
struct TBackupKey {
  int32_t KJYWRID = 0;
  WideString NSRID;
  WideString SKSSQQ;
  WideString SKSSQZ;
  int32_t BBLB = 0;
};

// The status of a person's stored declaration record (ZEV_SCJY_SBZB): SBZT 1 not declared, 2
// awaiting feedback, 4 declared; SBLX 0 normal, 1 correction.
struct TDeclarationRecord {
  int32_t SBZT = 1;
  int32_t SBLX = 0;
};

// Whether `table` is one that a correction copies (letter case ignored).
bool IsBackupTable(const WideString& table);

// One table of a declaration's correction, and how its rows of the correction are keyed (nil:
// by the correction's own key).
struct TCorrectionTable {
  const char* Name;
  TBackupKey (*KeyOf)(const TBackupKey&) = nullptr;
};

// The tables of one declaration's correction, in the order they are copied. Each result is 0,
// or -1 after a failure with "执行数据库操作失败" (code 1) in `errors` and the log line
// "[method]执行数据库操作失败 " with the statement (its text values masked); a refused table name
// or column raises. Each table is copied in a transaction of its own, inside the caller's.
class TCorrectionBackup {
 public:
  // Raises for a table that is not on the fixed list, and for a list without the status table.
  TCorrectionBackup(std::initializer_list<const char*> tables);
  explicit TCorrectionBackup(const std::vector<TCorrectionTable>& tables);

  const std::vector<WideString>& Tables() const { return tables_; }

  // The column names of `table` (one of this declaration's) as the database reports them, in
  // its order: 0, or -1 after a failed query (reported as below).
  [[nodiscard]] int32_t Columns(const char* method, IErrorInfo* errors, const WideString& table,
                                std::vector<AnsiString>& columns) const;

  // BackupTable and RestoreTable raise for a table that is not one of this declaration's.
  // The backup of `table` for the correction of `key` is replaced by the current rows.
  [[nodiscard]] int32_t BackupTable(const char* method, IErrorInfo* errors, const WideString& table,
                                    const TBackupKey& key) const;
  // The stored declaration record of `key` (none when the person has none): 0, or -1 after a
  // failed query.
  [[nodiscard]] int32_t StoredRecord(const char* method, IErrorInfo* errors, const TBackupKey& key,
                                     std::optional<TDeclarationRecord>& record) const;
  // The backup rows of `table` (one of this declaration's) for the correction of `key`, each
  // made by `make` and filled by the loading rule, appended to `list`; false after a failed
  // query or a row that cannot be read (reported as above, and at the load site).
  [[nodiscard]] bool ReadBackup(const char* method, IErrorInfo* errors, const WideString& table, const TBackupKey& key,
                                IItems& list, const std::function<ComPtr<IBusinessObject>()>& make) const;
  // Whether a correction of `key` is open (its status record was backed up and not restored).
  [[nodiscard]] int32_t IsOpen(const char* method, IErrorInfo* errors, const TBackupKey& key, bool& open) const;
  // The rows of `table` of `key` are replaced by its backup, which is then removed; a period's
  // shared backup is removed only when no other correction of the period is open, and the
  // status record's backup is left for Undo to remove last.
  [[nodiscard]] int32_t RestoreTable(const char* method, IErrorInfo* errors, const WideString& table,
                                     const TBackupKey& key) const;

  // Every table backed up, all or none, in a transaction of its own.
  [[nodiscard]] int32_t Start(const char* method, IErrorInfo* errors, const TBackupKey& key) const;
  // The correction of `key` started, all or none, in a transaction of its own: every table
  // backed up, replacing an earlier backup of `key` (failures logged under `copyMethod`), then
  // the person's declaration record marked as a correction not yet declared (SBZT 1, SBLX 1,
  // SBCS + 1; logged under `method`). Only a declared record (SBZT 4, a declared correction
  // too) starts one: without a record -1 with `noRecord`, with one not declared -1 with
  // `notDeclared` (code 1) in `errors`, nothing changed.
  [[nodiscard]] int32_t Begin(const char* copyMethod, const char* method, IErrorInfo* errors, const TBackupKey& key,
                              const WideString& noRecord, const WideString& notDeclared) const;
  // Every table restored and the correction closed, all or none, in a transaction of its own.
  // Without an open correction: -1 with `noCorrection` (code 1) in `errors`, nothing changed.
  [[nodiscard]] int32_t Undo(const char* method, IErrorInfo* errors, const TBackupKey& key,
                             const WideString& noCorrection) const;

 private:
  // The key of `table`'s rows of the correction of `key`; raises for a table not in the list.
  TBackupKey KeyFor(const WideString& table, const TBackupKey& key) const;

  std::vector<WideString> tables_;
  std::vector<TBackupKey (*)(const TBackupKey&)> keys_;
};

}  // namespace tarnwick
