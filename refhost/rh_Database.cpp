#include "rh_Database.h"

#include <sqlite3.h>
#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "../src/platform/p_Exceptions.h"
#include "rh_DataDir.h"
#include "rh_PrivateFile.h"

namespace tarnwick::refhost {

// ---- Results ----

namespace {

// One value as SQLite gave it.
struct TCell {
  int type = SQLITE_NULL;
  AnsiString text;      // sqlite3_column_text: SQLite's text form (UTF-8); empty for NULL
  int64_t integer = 0;  // sqlite3_column_int64: SQLite's integer form; 0 for NULL
};

// The buffered result of one Open.
struct TResult {
  std::vector<WideString> columns;
  std::vector<std::vector<TCell>> rows;
};

WideString ErrorText(sqlite3* db) { return ToWide(sqlite3_errmsg(db)); }

// A value of a buffered result: the result is never changed once made, so holding it is as
// good as a copy of the cell.
class TDBValue final : public TInterfacedImpl<IDBValue> {
 public:
  TDBValue(std::shared_ptr<const TResult> result, const TCell* cell) : result_(std::move(result)), cell_(cell) {}

  // Points this value at another cell; only for a value that nobody else holds.
  void Rebind(std::shared_ptr<const TResult> result, const TCell* cell) {
    result_ = std::move(result);
    cell_ = cell;
  }

  int32_t AsInteger() override {
    if (cell_->type == SQLITE_NULL) return 0;
    if (cell_->integer < INT32_MIN || cell_->integer > INT32_MAX)
      throw ERangeError(u"数据库值" + ToWide(cell_->text) + u"超出整数范围");
    return static_cast<int32_t>(cell_->integer);
  }
  void AsString(WideString& out) override { out = ToWide(cell_->text); }

 private:
  std::shared_ptr<const TResult> result_;
  const TCell* cell_;
};

class TDBField final : public TInterfacedImpl<IDBField> {
 public:
  explicit TDBField(WideString name) : name_(std::move(name)) {}
  void GetFieldName(WideString& out) override { out = name_; }

 private:
  WideString name_;
};

// The columns of the result that was open when they were asked for.
class TDBFields final : public TInterfacedImpl<IDBFields> {
 public:
  explicit TDBFields(std::shared_ptr<const TResult> result) : result_(std::move(result)) {}

  void GetField(int32_t index, IDBField** out) override {
    const size_t count = result_ ? result_->columns.size() : 0;
    if (index < 0 || static_cast<size_t>(index) >= count) throw EListError(u"字段序号越界：" + IntToWide(index));
    *out = MakeObject<TDBField>(result_->columns[static_cast<size_t>(index)]).detach();
  }

 private:
  std::shared_ptr<const TResult> result_;
};

}  // namespace

// ---- Statement objects ----

class TDBQuery final : public TInterfacedImpl<IDBQuery> {
 public:
  explicit TDBQuery(ComPtr<TDatabase> db) : db_(std::move(db)) {}

  void GetLastError(WideString& out) override { out = lastError_; }
  int32_t GetRecordCount() override { return result_ ? static_cast<int32_t>(result_->rows.size()) : 0; }
  int32_t GetFieldCount() override { return result_ ? static_cast<int32_t>(result_->columns.size()) : 0; }
  void GetFields(IDBFields** out) override { *out = MakeObject<TDBFields>(result_).detach(); }
  void GetRecord(IDBRecord** out) override;
  bool ExecSQL(const WideString& sql) override { return Run(sql, false); }
  bool Open(const WideString& sql) override { return Run(sql, true); }
  bool Eof() override { return !result_ || row_ >= result_->rows.size(); }
  void First() override { row_ = 0; }
  void Next() override {
    if (!Eof()) ++row_;
  }
  void Close() override {
    result_.reset();
    row_ = 0;
  }

  // The current row's values; raises when there is none.
  const std::vector<TCell>& CurrentRow() {
    if (Eof()) throw Exception(WideString(u"查询没有当前记录"));
    return result_->rows[row_];
  }
  const std::vector<WideString>& Columns() const { return result_->columns; }
  const std::shared_ptr<const TResult>& Result() const { return result_; }

  // The host's own statement (see ExecHostStatement); with `keep`, its rows become the result.
  bool RunHost(const char* sql, const std::vector<THostValue>& values, bool keep);
  // Each statement of `sql` in turn, as RunPrepared runs it, until one fails.
  bool RunScript(std::string_view sql);
  int64_t Events() const { return db_->events_; }

 private:
  // Runs the one statement of `sql`; with `keep`, buffers its rows as the new result.
  bool Run(const WideString& sql, bool keep);
  // Runs a prepared statement, its values bound, as Run runs a text.
  bool RunPrepared(sqlite3_stmt* stmt, bool keep);
  // Steps the prepared statement to its end; with `keep`, buffers its rows as the new result.
  bool Step(sqlite3_stmt* stmt, bool keep);
  bool Fail(WideString message) {
    lastError_ = std::move(message);
    return false;
  }

  ComPtr<TDatabase> db_;
  std::shared_ptr<const TResult> result_;
  size_t row_ = 0;
  WideString lastError_;
};

namespace {

// Follows its statement object's current row. A loader asks for every cell of every row and
// lets each value go before it asks for the next: the one value object it let go is handed out
// again for the next cell rather than a new one made per cell.
class TDBRecord final : public TInterfacedImpl<IDBRecord> {
 public:
  explicit TDBRecord(ComPtr<TDBQuery> query) : query_(std::move(query)) {}

  void GetValue(int32_t index, IDBValue** out) override {
    const std::vector<TCell>& row = query_->CurrentRow();
    if (index < 0 || static_cast<size_t>(index) >= row.size()) throw EListError(u"字段序号越界：" + IntToWide(index));
    *out = ValueOf(row[static_cast<size_t>(index)]);
  }
  void GetValueByName(const WideString& name, IDBValue** out) override {
    const std::vector<TCell>& row = query_->CurrentRow();
    const std::vector<WideString>& columns = query_->Columns();
    for (size_t i = 0; i < columns.size(); ++i) {
      if (SameText(columns[i], name)) {
        *out = ValueOf(row[i]);
        return;
      }
    }
    throw Exception(u"查询结果没有字段" + name);
  }

 private:
  // A counted value of `cell` for the caller.
  IDBValue* ValueOf(const TCell& cell) {
    if (spare_ && spare_->RefCount() == 1) {
      spare_->Rebind(query_->Result(), &cell);
    } else {
      spare_ = MakeObject<TDBValue>(query_->Result(), &cell);
    }
    spare_->_AddRef();
    return spare_.get();
  }

  ComPtr<TDBQuery> query_;
  ComPtr<TDBValue> spare_;  // the last value handed out
};

// Prepares the one statement of `sql`. Whatever follows it may only be blanks, ";" and
// comments. Nil with the message on failure.
sqlite3_stmt* PrepareOne(sqlite3* db, const AnsiString& sql, WideString& error) {
  sqlite3_stmt* stmt = nullptr;
  const char* tail = nullptr;
  if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &stmt, &tail) != SQLITE_OK) {
    error = ErrorText(db);
    return nullptr;
  }
  if (!stmt) {
    error = u"no SQL statement";
    return nullptr;
  }
  const char* const end = sql.data() + sql.size();
  // Mostly nothing but blanks follow: no need to ask SQLite for another statement then.
  while (tail && tail < end && (*tail == ' ' || *tail == ';' || *tail == '\n' || *tail == '\r' || *tail == '\t'))
    ++tail;
  while (tail && tail < end) {
    sqlite3_stmt* extra = nullptr;
    const char* next = nullptr;
    const int rc = sqlite3_prepare_v2(db, tail, static_cast<int>(end - tail), &extra, &next);
    if (rc != SQLITE_OK || extra) {
      sqlite3_finalize(extra);
      sqlite3_finalize(stmt);
      error = u"more than one SQL statement in one call";
      return nullptr;
    }
    if (next == tail) break;
    tail = next;
  }
  return stmt;
}

// SQLite's conversion of a real value to an integer.
int64_t RealToInteger(double real) {
  constexpr int64_t kMin = INT64_MIN, kMax = INT64_MAX;
  if (real <= static_cast<double>(kMin)) return kMin;
  if (real >= static_cast<double>(kMax)) return kMax;
  return static_cast<int64_t>(real);
}

// SQLite's text of a real value ("%!.15g": at most 15 significant digits, no trailing zeros
// but one after the point of a whole number) when `real` is the double nearest to a decimal
// of at most four places and fifteen digits: that decimal's digits. False for any other value,
// whose text SQLite is then asked for.
bool RealText(double real, AnsiString& out) {
  constexpr double kScale = 10000;
  constexpr int64_t kLimit = 1000000000000000;  // 10^15: fifteen digits at most
  const double scaled = real * kScale;
  if (!(scaled > -static_cast<double>(kLimit) && scaled < static_cast<double>(kLimit))) return false;
  const int64_t units = std::llround(scaled);
  // A quotient of two exact doubles is the double nearest to the exact quotient: equal to
  // `real` exactly when `real` is the double nearest to the decimal units / 10^4.
  if (static_cast<double>(units) / kScale != real) return false;
  const bool negative = units < 0;
  const uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(units) : static_cast<uint64_t>(units);
  char digits[32];
  char* end = digits + sizeof digits;
  char* p = end;
  uint64_t fraction = magnitude % 10000;
  int places = 4;
  while (places > 1 && fraction % 10 == 0) {
    fraction /= 10;
    --places;
  }
  for (int i = 0; i < places; ++i) {
    *--p = static_cast<char>('0' + fraction % 10);
    fraction /= 10;
  }
  *--p = '.';
  uint64_t whole = magnitude / 10000;
  do {
    *--p = static_cast<char>('0' + whole % 10);
    whole /= 10;
  } while (whole);
  if (negative) *--p = '-';
  out.assign(p, static_cast<size_t>(end - p));
  return true;
}

// After a statement failed on a damaged page. SQLite keeps a page that failed its cell check in
// its cache as read, and a later statement would then use it unchecked: the cache is let go so
// that each statement reads the page anew and fails alike.
void ForgetDamagedPages(sqlite3* db) {
  if ((sqlite3_errcode(db) & 0xFF) == SQLITE_CORRUPT) sqlite3_db_release_memory(db);
}

TCell ReadCell(sqlite3_stmt* stmt, int column) {
  TCell cell;
  cell.type = sqlite3_column_type(stmt, column);
  if (cell.type == SQLITE_NULL) return cell;
  if (cell.type == SQLITE_INTEGER) {
    // SQLite's own text of an integer is its plain decimal form: written here without going
    // through SQLite's printf.
    cell.integer = sqlite3_column_int64(stmt, column);
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, cell.integer).ptr;
    cell.text.assign(digits, end);
    return cell;
  }
  if (cell.type == SQLITE_FLOAT) {
    // SQLite's integer form of a real value is the value cut toward zero, held to the range of
    // 64-bit integers; its text form ("%!.15g") is written here where the value is a decimal
    // of at most four places, as every amount and ratio is.
    const double real = sqlite3_column_double(stmt, column);
    cell.integer = RealToInteger(real);
    if (RealText(real, cell.text)) return cell;
    cell.text.clear();
  }
  // The text first: the integer form does not change the value SQLite holds, the text form may.
  const unsigned char* text = sqlite3_column_text(stmt, column);
  const int bytes = sqlite3_column_bytes(stmt, column);
  if (text) cell.text.assign(reinterpret_cast<const char*>(text), static_cast<size_t>(bytes));
  cell.integer = sqlite3_column_int64(stmt, column);
  return cell;
}

}  // namespace

void TDBQuery::GetRecord(IDBRecord** out) { *out = MakeObject<TDBRecord>(ComPtr<TDBQuery>(this)).detach(); }

bool TDBQuery::Run(const WideString& sql, bool keep) {
  Close();
  WideString injected;
  if (db_->InjectFailure(sql, injected)) return Fail(std::move(injected));
  // In a transaction that SQLite has rolled back by itself the statement would run on its own
  // and be made durable at once, beyond the reach of the caller's Rollback.
  if (const WideString* broken = db_->Broken()) return Fail(*broken);

  sqlite3* db = db_->Connection();
  WideString error;
  sqlite3_stmt* stmt = PrepareOne(db, ToAnsi(sql), error);
  if (!stmt) {
    ForgetDamagedPages(db);
    return Fail(std::move(error));
  }
  std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> guard(stmt, &sqlite3_finalize);
  return Step(stmt, keep);
}

bool TDBQuery::RunHost(const char* sql, const std::vector<THostValue>& values, bool keep) {
  Close();
  sqlite3* db = db_->Connection();
  WideString error;
  sqlite3_stmt* stmt = db_->HostStatement(sql, error);
  if (!stmt) {
    WideString injected;
    if (db_->InjectFailure(ToWide(sql), injected)) return Fail(std::move(injected));
    ForgetDamagedPages(db);
    return Fail(std::move(error));
  }
  // Held prepared for the next call: reset and unbound on every way out.
  std::unique_ptr<sqlite3_stmt, void (*)(sqlite3_stmt*)> guard(stmt, [](sqlite3_stmt* s) {
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
  });
  for (size_t i = 0; i < values.size(); ++i) {
    const int position = static_cast<int>(i) + 1;
    if (const auto* number = std::get_if<int64_t>(&values[i])) {
      sqlite3_bind_int64(stmt, position, *number);
    } else {
      const AnsiString text = ToAnsi(std::get<WideString>(values[i]));
      sqlite3_bind_text(stmt, position, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    }
  }
  return RunPrepared(stmt, keep);
}

bool TDBQuery::RunPrepared(sqlite3_stmt* stmt, bool keep) {
  Close();
  WideString logged;
  if (db_->keepLog_) {
    char* expanded = sqlite3_expanded_sql(stmt);
    logged = ToWide(expanded ? expanded : sqlite3_sql(stmt));
    sqlite3_free(expanded);
  }
  WideString injected;
  if (db_->InjectFailure(logged, injected)) return Fail(std::move(injected));
  if (const WideString* broken = db_->Broken()) return Fail(*broken);
  return Step(stmt, keep);
}

bool TDBQuery::RunScript(std::string_view sql) {
  sqlite3* db = db_->Connection();
  const char* next = sql.data();
  const char* const end = sql.data() + sql.size();
  while (next < end) {
    sqlite3_stmt* stmt = nullptr;
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(db, next, static_cast<int>(end - next), &stmt, &tail) != SQLITE_OK) {
      WideString error = ErrorText(db);
      WideString injected;
      if (db_->InjectFailure(ToWide(std::string_view(next, static_cast<size_t>(end - next))), injected))
        return Fail(std::move(injected));
      return Fail(std::move(error));
    }
    next = tail;
    if (!stmt) continue;  // blanks and comments only
    std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> guard(stmt, &sqlite3_finalize);
    if (!RunPrepared(stmt, false)) return false;
  }
  return true;
}

bool TDBQuery::Step(sqlite3_stmt* stmt, bool keep) {
  sqlite3* db = db_->Connection();
  // A command keeps no result: its rows, if any, are stepped over.
  std::shared_ptr<TResult> result;
  const int columns = keep ? sqlite3_column_count(stmt) : 0;
  if (keep) {
    result = std::make_shared<TResult>();
    result->columns.reserve(static_cast<size_t>(columns));
    for (int i = 0; i < columns; ++i) {
      const char* name = sqlite3_column_name(stmt, i);
      result->columns.push_back(ToWide(name ? name : ""));
    }
  }
  int rc;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    if (!keep) continue;
    std::vector<TCell>& row = result->rows.emplace_back();
    row.reserve(static_cast<size_t>(columns));
    for (int i = 0; i < columns; ++i) row.push_back(ReadCell(stmt, i));
  }
  if (rc != SQLITE_DONE) {
    WideString error = ErrorText(db);
    ForgetDamagedPages(db);
    db_->NoteEndedBySQLite(error);
    return Fail(std::move(error));
  }
  db_->NoteEndedBySQLite(WideString());
  if (keep) result_ = std::move(result);
  return true;
}

// ---- The connection ----

namespace {

// The reason of a broken transaction; the failure of the statement that broke it follows
// after "：" where it is known.
constexpr const char16_t* kRolledBack = u"事务已被数据库回滚";

// A savepoint per nesting level below the outermost transaction: level 2 is "s1".
std::string SavepointName(int32_t level) { return "s" + std::to_string(level - 1); }

std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw Exception(u"无法读取数据库结构文件" + ToWide(path));
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

TDatabase::TDatabase(const std::string& path) : path_(path) {
  // The file holds names and identity numbers: a new one is made owner-only before SQLite opens
  // it, and SQLite gives its journal and WAL files the mode of the database file.
  if (path != ":memory:" && !path.empty()) {
    if (const int failure = PreparePrivateFile(path, TExistingFile::Keep))
      throw Exception(u"无法打开数据库" + ToWide(path) + u"：" + ToWide(std::strerror(failure)));
  }
  if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
    const WideString message = db_ ? ErrorText(db_) : WideString(u"out of memory");
    sqlite3_close(db_);
    throw Exception(u"无法打开数据库" + ToWide(path) + u"：" + message);
  }
  try {
    // Another program may hold a lock on the file for a moment (a reader, a save of its own):
    // wait for it rather than fail at once.
    SetBusyTimeout(kDefaultBusyTimeout);
    // A damaged page then fails every read of it alike ("database disk image is malformed"),
    // checked when the page is read rather than depending on which cell a statement touches.
    Execute("PRAGMA cell_size_check = ON");
    WideString error;
    sqlite3_stmt* stmt = PrepareOne(db_, "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table'", error);
    if (!stmt) throw Exception(error);
    const bool isNew = sqlite3_step(stmt) == SQLITE_ROW && sqlite3_column_int(stmt, 0) == 0;
    sqlite3_finalize(stmt);
    if (isNew) ApplySchema();
    // A save opens a savepoint for nearly every row, and each savepoint keeps the pages it
    // changes first in a journal of its own: in memory, not in a temporary file.
    Execute("PRAGMA temp_store = MEMORY");
  } catch (...) {
    sqlite3_close(db_);
    throw;
  }
}

TDatabase::~TDatabase() {
  HoldReadLock(false);
  if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  FinalizeTransactionStatements();
  sqlite3_close(db_);
  if (!tempDir_.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(tempDir_, ignored);
  }
}

ComPtr<TDatabase> TDatabase::OpenTemp() {
  const char* base = getenv("TMPDIR");
  std::string folder = std::string(base && *base ? base : "/tmp") + "/tarnwick-db-XXXXXX";
  if (!mkdtemp(folder.data())) throw Exception(u"无法建立临时数据库目录" + ToWide(folder));
  try {
    ComPtr<TDatabase> db = MakeObject<TDatabase>(folder + "/host.db");
    db->tempDir_ = folder;
    return db;
  } catch (...) {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    throw;
  }
}

std::string TDatabase::SchemaPath() { return DataFolder() + "schema.sql"; }

void TDatabase::ApplySchema() {
  const std::string schema = ReadWholeFile(SchemaPath());
  Execute("BEGIN");
  try {
    Execute(schema);
    Execute("COMMIT");
  } catch (...) {
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
}

void TDatabase::Execute(std::string_view sql) {
  char* message = nullptr;
  if (sqlite3_exec(db_, std::string(sql).c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
    const WideString text = ToWide(message ? message : sqlite3_errmsg(db_));
    sqlite3_free(message);
    throw Exception(text);
  }
}

void TDatabase::Transact(const std::string& sql) {
  // A save opens and closes a savepoint for nearly every row: each of these few statements is
  // prepared once per connection.
  sqlite3_stmt*& stmt = transactionStatements_[sql];
  if (!stmt && sqlite3_prepare_v2(db_, sql.c_str(), static_cast<int>(sql.size()), &stmt, nullptr) != SQLITE_OK) {
    sqlite3_finalize(stmt);
    stmt = nullptr;
    throw Exception(ErrorText(db_));
  }
  const int rc = sqlite3_step(stmt);
  const WideString error = rc == SQLITE_DONE ? WideString() : ErrorText(db_);
  sqlite3_reset(stmt);
  if (rc != SQLITE_DONE) throw Exception(error);
}

void TDatabase::FinalizeTransactionStatements() {
  for (auto& [sql, stmt] : transactionStatements_) sqlite3_finalize(stmt);
  transactionStatements_.clear();
  for (auto& [sql, stmt] : hostStatements_) sqlite3_finalize(stmt);
  hostStatements_.clear();
}

void TDatabase::FailStatement(int32_t n, WideString message) {
  if (n < 1) throw Exception(u"FailStatement counts from 1, not " + IntToWide(n));
  failures_[statementCount_ + n] = std::move(message);
}

void TDatabase::LimitFileGrowth(int64_t pages) {
  if (pages < 0) {
    Execute("PRAGMA max_page_count = 4294967294");
    return;
  }
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db_, "PRAGMA page_count", -1, &stmt, nullptr) != SQLITE_OK) throw Exception(ErrorText(db_));
  std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> guard(stmt, &sqlite3_finalize);
  if (sqlite3_step(stmt) != SQLITE_ROW) throw Exception(ErrorText(db_));
  Execute("PRAGMA max_page_count = " + std::to_string(sqlite3_column_int64(stmt, 0) + pages));
}

void TDatabase::SetBusyTimeout(std::chrono::milliseconds timeout) {
  busyTimeout_ = std::max(timeout, std::chrono::milliseconds(0));
  if (!reader_) sqlite3_busy_timeout(db_, static_cast<int>(std::min<int64_t>(busyTimeout_.count(), INT_MAX)));
}

void TDatabase::HoldReadLock(bool hold) {
  if (!hold) {
    if (reader_) sqlite3_close(reader_);  // ends its read transaction
    reader_ = nullptr;
    SetBusyTimeout(busyTimeout_);
    return;
  }
  if (reader_) return;
  sqlite3_busy_timeout(db_, 0);  // the hold outlasts any wait: refused at once, as after it
  if (sqlite3_open_v2(path_.c_str(), &reader_, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK ||
      sqlite3_exec(reader_, "BEGIN; SELECT COUNT(*) FROM sqlite_master", nullptr, nullptr, nullptr) != SQLITE_OK) {
    const WideString message = reader_ ? ErrorText(reader_) : WideString(u"out of memory");
    sqlite3_close(reader_);
    reader_ = nullptr;
    SetBusyTimeout(busyTimeout_);
    throw Exception(u"无法读取数据库" + ToWide(path_) + u"：" + message);
  }
}

const WideString* TDatabase::Broken() {
  if (depth_ > 0 && !broken_ && sqlite3_get_autocommit(db_)) broken_ = WideString(kRolledBack);
  return broken_ ? &*broken_ : nullptr;
}

void TDatabase::NoteEndedBySQLite(const WideString& cause) {
  if (depth_ == 0 || broken_ || !sqlite3_get_autocommit(db_)) return;
  broken_ = cause.empty() ? WideString(kRolledBack) : kRolledBack + (u"：" + cause);
}

bool ExecHostStatement(IDBQuery& query, const char* sql, const std::vector<THostValue>& values) {
  auto* own = dynamic_cast<TDBQuery*>(&query);
  return own ? own->RunHost(sql, values, false) : false;
}

bool OpenHostStatement(IDBQuery& query, const char* sql, const std::vector<THostValue>& values) {
  auto* own = dynamic_cast<TDBQuery*>(&query);
  return own ? own->RunHost(sql, values, true) : false;
}

int64_t ConnectionEvents(IDBQuery& query) {
  auto* own = dynamic_cast<TDBQuery*>(&query);
  return own ? own->Events() : 0;
}

bool TDatabase::ApplyScript(std::string_view sql, WideString& error) {
  ComPtr<TDBQuery> command = MakeObject<TDBQuery>(ComPtr<TDatabase>(this));
  try {
    BeginTrans();
  } catch (const Exception& e) {
    error = e.Message();
    return false;
  }
  if (!command->RunScript(sql)) {
    command->GetLastError(error);
    Rollback();
    return false;
  }
  try {
    Commit();
  } catch (const Exception& e) {
    error = e.Message();
    return false;
  }
  return true;
}

void TDatabase::NoteEvent() {
  // One count over every connection of the program: a number seen on one connection is never
  // seen again, on it or on another.
  static std::atomic<int64_t> events{0};
  events_ = ++events;
}

sqlite3_stmt* TDatabase::HostStatement(const char* sql, WideString& error) {
  sqlite3_stmt*& stmt = hostStatements_[sql];
  if (!stmt) stmt = PrepareOne(db_, sql, error);
  return stmt;
}

bool TDatabase::InjectFailure(const WideString& sql, WideString& message) {
  NoteEvent();
  ++statementCount_;
  if (keepLog_) log_.push_back(sql);
  const auto it = failures_.find(statementCount_);
  if (it == failures_.end()) return false;
  message = std::move(it->second);
  failures_.erase(it);
  return true;
}

void TDatabase::CreateQuery(int32_t /*kind*/, IDBQuery** out) {
  *out = MakeObject<TDBQuery>(ComPtr<TDatabase>(this)).detach();
}

void TDatabase::CreateCommand(int32_t /*kind*/, IDBQuery** out) {
  *out = MakeObject<TDBQuery>(ComPtr<TDatabase>(this)).detach();
}

// A BeginTrans that raises opens no level. Commit and Rollback close their level before their
// statement runs, so that the caller's pairing of BeginTrans with Commit or Rollback stays right
// even when SQLite refuses the statement or has rolled the transaction back by itself.
void TDatabase::BeginTrans() {
  NoteEvent();
  if (const WideString* broken = Broken()) throw Exception(u"开始事务失败：" + *broken);
  const int32_t level = depth_ + 1;
  try {
    Transact(level == 1 ? "BEGIN" : "SAVEPOINT " + SavepointName(level));
  } catch (const Exception& e) {
    throw Exception(u"开始事务失败：" + e.Message());
  }
  depth_ = level;
}

void TDatabase::Commit() {
  NoteEvent();
  if (depth_ == 0) throw Exception(WideString(u"提交事务失败：没有开始的事务"));
  // The writes of a rolled back transaction are gone: a commit must not pretend otherwise.
  if (const WideString* broken = Broken()) {
    const WideString reason = *broken;
    if (--depth_ == 0) broken_.reset();
    throw Exception(u"提交事务失败：" + reason);
  }
  const int32_t level = depth_--;
  try {
    Transact(level == 1 ? "COMMIT" : "RELEASE " + SavepointName(level));
  } catch (const Exception& e) {
    if (level == 1) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    throw Exception(u"提交事务失败：" + e.Message());
  }
}

void TDatabase::Rollback() {
  NoteEvent();
  if (depth_ == 0) throw Exception(WideString(u"回滚事务失败：没有开始的事务"));
  // Already rolled back by SQLite: nothing is left to undo, only the count to unwind.
  if (Broken()) {
    if (--depth_ == 0) broken_.reset();
    return;
  }
  const int32_t level = depth_--;
  try {
    if (level == 1) {
      Transact("ROLLBACK");
    } else {
      const std::string name = SavepointName(level);
      Transact("ROLLBACK TO " + name);
      Transact("RELEASE " + name);
    }
  } catch (const Exception& e) {
    throw Exception(u"回滚事务失败：" + e.Message());
  }
}

std::string TDatabase::DumpFile() const {
  sqlite3* reader = nullptr;
  if (sqlite3_open_v2(path_.c_str(), &reader, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    const WideString message = reader ? ErrorText(reader) : WideString(u"out of memory");
    sqlite3_close(reader);
    throw Exception(u"无法读取数据库" + ToWide(path_) + u"：" + message);
  }
  std::unique_ptr<sqlite3, int (*)(sqlite3*)> readerGuard(reader, &sqlite3_close);
  auto query = [&](const std::string& sql, auto&& onRow) {
    WideString error;
    sqlite3_stmt* stmt = PrepareOne(reader, sql, error);
    if (!stmt) throw Exception(error);
    std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> guard(stmt, &sqlite3_finalize);
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) onRow(stmt);
    if (rc != SQLITE_DONE) throw Exception(ErrorText(reader));
  };

  std::vector<std::pair<std::string, std::string>> tables;
  query("SELECT name, sql FROM sqlite_master WHERE type = 'table' ORDER BY name", [&](sqlite3_stmt* s) {
    const unsigned char* sql = sqlite3_column_text(s, 1);
    tables.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)),
                        sql ? reinterpret_cast<const char*>(sql) : "");
  });
  std::ostringstream dump;
  for (const auto& [name, sql] : tables) {
    dump << sql << "\n";
    std::string quoted = "\"" + name + "\"";
    std::string order;
    int columns = 0;
    query("SELECT COUNT(*) FROM pragma_table_info('" + name + "')",
          [&](sqlite3_stmt* s) { columns = sqlite3_column_int(s, 0); });
    for (int i = 1; i <= columns; ++i) order += (i > 1 ? "," : "") + std::to_string(i);
    query("SELECT * FROM " + quoted + (order.empty() ? "" : " ORDER BY " + order), [&](sqlite3_stmt* s) {
      for (int i = 0; i < sqlite3_column_count(s); ++i) {
        const TCell cell = ReadCell(s, i);
        static constexpr const char* kTags[] = {"?", "I:", "R:", "T:", "B:", "NULL"};
        dump << (i ? " | " : "  ") << kTags[cell.type] << cell.text;
      }
      dump << "\n";
    });
  }
  return dump.str();
}

}  // namespace tarnwick::refhost
