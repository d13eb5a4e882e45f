// The library's way to the host's database, shared by every manager that stores rows: the
// connection and fresh statement objects, the current withholding agent's key, the one rule by
// which loaders fill rows from a result, the report of a failed statement, the transaction
// guard and the report of a transaction that the host refused.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

#include "../host/f_DBIntf.h"
#include "../host/f_ErrorInfoIntf.h"
#include "../platform/p_ComPtr.h"
#include "f_BusinessIntf.h"
#include "f_FormatIntf.h"

namespace tarnwick {

// ---- The connection and its statement objects ----

// The host's connection; raises "未取得数据库访问接口。" when the host gives none.
ComPtr<IDBMechanism> HostDatabase();
// A fresh statement object of the host's connection for a SELECT; raises "创建数据库查询失败。"
// when none is made. A loader takes one of its own rather than the host's shared query, which
// a caller may be walking while it loads.
ComPtr<IDBQuery> NewQuery();
// A fresh statement object for INSERT, REPLACE, UPDATE and DELETE; raises "创建数据库命令失败。"
// when none is made.
ComPtr<IDBQuery> NewCommand();
// The current withholding agent's identifier, the first key column of every stored row;
// raises "未取得当前扣缴义务人信息。" when the host knows no agent.
int32_t CurrentKJYWRID();

// ---- Loading rows ----

class TBusinessClass;
struct TPropInfo;

// Where rows are loaded: the operation (the log line's method), the error information that a
// failure goes to (nil: the log alone) and the statement that gave the result, whose first FROM
// names the table read.
struct TLoadSite {
  const char* Method;
  IErrorInfo* Errors;
  const AnsiString& Sql;
};

// The loading rule every loader follows: each column of the result whose name is a published
// property of the row (letter case ignored) sets that property from the value's text; columns
// without a property are ignored, and properties without a column keep what they held. An empty
// stored value (NULL) is read as the property's kind reads empty text: a text empty, an amount
// or ratio 0; a date keeps what it held. An integer or a flag has no empty value: a NULL there
// fails the row, with the message "读取[<table>]失败：纳税人[<NSRID>]的[<column>]没有值。"
// (code 1) at the site and that line, the person masked as statements are, in the log; a row
// without NSRID names its agent ("扣缴义务人[<KJYWRID>]") or no one. The column names are read
// once, when the filler is made on an opened query; the filler then follows the query's
// current row.
class TRowFiller {
 public:
  TRowFiller(IDBQuery& query, const TLoadSite& site);

  // From the query's current row; the query must stand on one (not Eof). False, the row partly
  // filled, after a failure reported at the site.
  [[nodiscard]] bool Fill(IBusinessObject& row);

 private:
  // A column's property in the rows of one class: its index there (-1: none) and data type,
  // or to be set by name (a dotted name).
  struct TColumnProp {
    int32_t Index = -1;
    int32_t DataType = 0;
    bool ByName = false;
  };
  // The properties of the columns in rows of `cls`, resolved when the class differs from the
  // last row's.
  const std::vector<TColumnProp>& Resolve(const TBusinessClass& cls);
  // The text of the current record's first column named `name`; empty without one.
  WideString ColumnText(const char16_t* name) const;
  // Reports the NULL of `column` at the site.
  void ReportMissingValue(const WideString& column) const;

  std::vector<WideString> names_;
  ComPtr<IDBRecord> record_;
  const char* method_;
  IErrorInfo* errors_;
  AnsiString sql_;
  const TBusinessClass* class_ = nullptr;
  std::vector<TColumnProp> props_;
};

// Appends to `list` one new row (made by `make`) per record of the open result, from the
// current record to the end, each filled by the rule of TRowFiller. What `list` held stays.
// False after a row that failed (reported at the site; the rows before it stay appended).
[[nodiscard]] bool AppendRows(IDBQuery& query, IItems& list, const std::function<ComPtr<IBusinessObject>()>& make,
                              const TLoadSite& site);

// ---- Writing rows ----

// One column of a stored table, written from the row's published property of the same name
// (letter case ignored). The value's SQL form follows the property's kind: texts "%q",
// integers and Booleans "%d", amounts "%16.2f", other numbers "%16.4f"; `Format` states another
// form where the table keeps the value so (an amount ratio at four decimals: "%16.4f").
struct TColumn {
  const char* Name;
  const char* Format = nullptr;
};

// A column whose value the saver gives instead of the row: the key it deletes and loads by (the
// current agent, the person, the period, the report kind), so that every row written is one
// that the next load finds and the next delete removes.
struct TKeyValue {
  const char* Column;
  TFormatArg Value;
};

// The statement that writes one row of a table, declared once: the verb ("INSERT INTO",
// "REPLACE INTO"), the table and its columns in order. Each value is read by name through the
// row's property descriptors, so a column cannot be written from the wrong property.
class TRowWriter {
 public:
  TRowWriter(const char* verb, const char* table, std::initializer_list<TColumn> columns)
      : TRowWriter(verb, table, std::span<const TColumn>(columns.begin(), columns.size())) {}
  TRowWriter(const char* verb, const char* table, std::span<const TColumn> columns);

  // The statement for `row`. Raises when the row publishes no property of a column's name that
  // `keys` does not give, or when a property's kind has no SQL form.
  AnsiString Statement(IBusinessObject& row, std::span<const TKeyValue> keys) const;
  AnsiString Statement(IBusinessObject& row, std::initializer_list<TKeyValue> keys = {}) const {
    return Statement(row, std::span<const TKeyValue>(keys.begin(), keys.size()));
  }

  const char* Table() const { return table_; }
  const std::vector<TColumn>& Columns() const { return columns_; }

 private:
  // The property of each column in rows of `cls` (nil: none), resolved when the class differs
  // from the last row's; called with mutex_ held.
  const std::vector<const TPropInfo*>& PropsOf(const TBusinessClass& cls) const;
  // Calls `value(index, directive, argument)` for each column in order, with the directive of
  // its SQL form; raises for a column without a property. Called with mutex_ held.
  template <class F>
  void EachValue(IBusinessObject& row, std::span<const TKeyValue> keys, F&& value) const;

  const char* verb_;
  const char* table_;
  std::vector<TColumn> columns_;
  AnsiString head_;  // verb, table and column list, made once
  // A writer is shared by every save of its table: the resolution of its columns is kept for
  // the class last written, under the mutex.
  mutable std::mutex mutex_;
  mutable const TBusinessClass* class_ = nullptr;
  mutable std::vector<const TPropInfo*> props_;
};

// ---- The key of a person's schedule rows ----

// The key by which the per-person schedule rows (reductions, insurance) are deleted, loaded and
// written: the agent, the person, the period and the report kind.
struct TPersonKey {
  int32_t KJYWRID = 0;
  WideString NSRID;
  WideString SKSSQQ;
  WideString SKSSQZ;
  int32_t BBLB = 0;

  // Names a person, a period and a report kind.
  bool Whole() const { return !NSRID.empty() && !SKSSQQ.empty() && !SKSSQZ.empty() && BBLB > 0; }
  // The five key columns for a TRowWriter.
  std::vector<TKeyValue> Columns() const;
  // The row's own key: its published NSRID, SKSSQQ, SKSSQZ and BBLB under the given agent.
  static TPersonKey OfRow(IBusinessObject& row, int32_t kjywrid);
};

// The savers whose Save takes only a list follow a Delete of the same person's rows: the caller
// deletes a person's rows and then saves that person's list. The save writes every row under the
// key deleted by, so each row lands where the next load and the next delete look, whether or not
// the row carries the key itself. A manager keeps one TDeletedKey: Deleted after each successful
// delete, Forget after a failed one; the save takes the key once.
//
// A delete made inside a transaction of the library (a declaration's save deleting a removed
// investor's rows) serves only while the library's outermost transaction is still open: once it
// has ended, committed or rolled back, the key is stale, and a save the host makes afterwards of
// another person's rows writes them under their own keys. A delete made with no transaction of
// the library open (the host's own delete-then-save) serves the next save, whenever it comes.
class TDeletedKey {
 public:
  void Deleted(TPersonKey key);
  void Forget() { key_.reset(); }

  // The keys of the rows of `items` (one entry per entry, nothing for a nil entry): the key of
  // the delete before, taken whatever comes of the save (one deleted under another agent, or
  // one gone stale with its transaction, is none of this save's), or else each row's own key,
  // which must then be whole. A row without a whole key of its own gives its position (from 1)
  // as the failure and no keys.
  struct TRowKeys {
    std::vector<std::optional<TPersonKey>> Keys;
    int32_t FailedRow = 0;
  };
  TRowKeys TakeFor(IItems* items, int32_t kjywrid);

 private:
  std::optional<TPersonKey> key_;
  // Where the library's transactions stood at the delete (TransactionMark).
  bool inTransaction_ = false;
  uint64_t outermostEnded_ = 0;
};

// ---- A failed statement ----

// The log line of a failed statement: "[method]" + message + the statement with every text
// literal masked (MaskSQLForLog), the database's reason (the statement object's last error)
// as the line's extra text. Text literals carry names, identity numbers, telephone numbers and
// addresses of persons, so the log gets the statement's shape only.
void LogFailedStatement(const char* method, const WideString& message, const AnsiString& sql, IDBQuery& statement);
// As LogFailedStatement, after adding `message` with code kErrBusiness (1) to `errors` when
// errors are given.
void ReportFailedStatement(const char* method, IErrorInfo* errors, const WideString& message, const AnsiString& sql,
                           IDBQuery& statement);
// A new query opened on `sql`; nil after the database refused it, reported by `failure` as
// ReportFailedStatement reports it.
ComPtr<IDBQuery> OpenReportedQuery(const char* method, IErrorInfo* errors, const WideString& failure,
                                   const AnsiString& sql);

// ---- Transactions ----

// A transaction of the connection (nested in the caller's when one is open), begun when the
// guard is made and rolled back on every way out of its scope unless it was committed or
// rolled back explicitly. A Rollback that fails on the way out is swallowed: when an exception
// is unwinding, the failure that brought us there is the one to report. Commit and Rollback
// close the guard before they call the host, whose Commit and Rollback close their level also
// when they raise: a refused Commit is not followed by a Rollback of the caller's level.
//
// The library's transactions are counted across every connection and manager (they all run on
// the host's one thread): TransactionMark tells how many are open and how many outermost ones
// have ended, so that what was done inside one can later tell whether that transaction is still
// the one open. The statements the host is sent are the same with or without the count.
class TDBTransaction {
 public:
  explicit TDBTransaction(IDBMechanism& db);
  ~TDBTransaction();
  TDBTransaction(const TDBTransaction&) = delete;
  TDBTransaction& operator=(const TDBTransaction&) = delete;

  void Commit();
  void Rollback();

 private:
  ComPtr<IDBMechanism> db_;
  bool open_ = true;
};

// How many transactions of the library are open now, and how many outermost ones have ended
// (committed or rolled back, also when the host refused the commit) since the library loaded.
struct TTransactionMark {
  int32_t Open = 0;
  uint64_t OutermostEnded = 0;
};
TTransactionMark TransactionMark();

// The host's refusal of a transaction step: runs `step` (the making of a TDBTransaction, or its
// Commit or Rollback) and answers the message of what it raised, a foreign exception included;
// nothing when the step went through. For the savers, which answer a refused transaction (a
// busy database, a transaction that the database has rolled back by itself) with -1 and a
// message, never with an exception.
std::optional<WideString> TransactionRefusal(const std::function<void()>& step);
// The report of a refused transaction step, as ReportFailedStatement reports a statement:
// `message` with code kErrBusiness (1) added to `errors` when errors are given, and the log
// line "[method]" + message with the host's `reason` as its extra text.
void ReportRefusedTransaction(const char* method, IErrorInfo* errors, const WideString& message,
                              const WideString& reason);

// ---- The statement procedures of the savers and loaders ----

// The statement procedures of every loader and saver of rows. Each reports a failed statement by `failure`
// (code 1) in `errors` and the log line of LogFailedStatement under `method`, and answers -1;
// 0 on success. A transaction that the host refuses to begin or to commit (a busy database, a
// transaction the database has rolled back by itself) is reported in the same way by `failure`
// with the host's reason ("保存减免事项失败。" becomes "保存减免事项失败：<reason>"), the
// reason being the log line's extra text, and answers -1: it never escapes as an exception.
//
// Opens `sql`, then puts one new row (made by `make`) per record in place of what the list that
// `target` gives held; `target` is not called when the query fails. A row that cannot be filled
// (TRowFiller) is reported as the filler reports it and answers -1.
[[nodiscard]] int32_t LoadScheduleRows(const char* method, IErrorInfo* errors, const char16_t* failure,
                                       const AnsiString& sql, const std::function<IItems&()>& target,
                                       const std::function<ComPtr<IBusinessObject>()>& make);
// Runs one statement, inside whatever transaction the caller has open.
[[nodiscard]] int32_t ExecScheduleStatement(const char* method, IErrorInfo* errors, const char16_t* failure,
                                            const AnsiString& sql);
// Runs the INSERT of each of `count` rows (`insert` gives nothing for a row to skip), all or
// none in a transaction of its own; the first failure ends the loop. No rows: no statement, and
// the transaction of its own is rolled back empty, which leaves the caller's open transaction
// exactly as it was.
[[nodiscard]] int32_t InsertScheduleRows(const char* method, IErrorInfo* errors, const char16_t* failure, int32_t count,
                                         const std::function<std::optional<AnsiString>(int32_t index)>& insert);

// Every published property's text equal, ASCII letter case ignored (amounts and ratios thus at
// their two stored decimals); false for nil or a row with fewer properties.
bool SamePropTexts(IBusinessObject& row, IBusinessObject* other);

// ---- A table of a person's schedule rows ----

// The storage of a schedule kept per person, period and report kind in one table (the insurance
// schedules): the rows of the agent's period and kind loaded together (the callers pick a
// person's rows themselves), one person's rows deleted inside the caller's transaction, and a
// person's list written anew, all or none, under the key deleted by (TDeletedKey). `what` names
// the schedule in the messages "查询<what>失败。", "删除<what>失败。", "保存<what>失败。" and
// "保存<what>失败：第n行未指明纳税人、所属期或报表类别。". Its typed side for a service is
// TPersonRows (f_ItemsImpl.h).
class TPersonRowsTable {
 public:
  // The table's rows are written by an INSERT of the key's columns (TPersonKey::Columns) and then
  // of `columns`, each from the row's property of its name.
  TPersonRowsTable(const char* table, const char16_t* what, std::initializer_list<TColumn> columns);

  [[nodiscard]] int32_t Load(const char* method, IErrorInfo* errors, const WideString& skssqq, const WideString& skssqz,
                             int32_t bblb, const std::function<IItems&()>& target,
                             const std::function<ComPtr<IBusinessObject>()>& make) const;
  // Deletes the rows of `key`; `deleted` keeps the key after a successful delete, none otherwise.
  [[nodiscard]] int32_t Delete(const char* method, IErrorInfo* errors, const TPersonKey& key,
                               TDeletedKey& deleted) const;
  // Inserts the rows of `items` (nil: none), each under the key that `deleted` gives it.
  [[nodiscard]] int32_t Save(const char* method, IErrorInfo* errors, IItems* items, TDeletedKey& deleted) const;

 private:
  TRowWriter row_;
  WideString what_;
  WideString loadFailure_, deleteFailure_, saveFailure_;
};

}  // namespace tarnwick
