// The host's database over SQLite: one connection to a real database file, real SQL and real
// transactions, with the host's schema (refhost/schema.sql) applied to a new file.
//
// TDatabase is the connection (IDBMechanism); every statement object it makes (TDBQuery, for
// queries and commands alike) runs on that one connection. For the tests it counts and logs the
// statements run through the statement objects and can make the n-th of them fail.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "../src/host/f_DBIntf.h"

struct sqlite3;
struct sqlite3_stmt;

namespace tarnwick::refhost {

// The statement object that CreateQuery and CreateCommand both make (their kind argument is not
// used). ExecSQL and Open run exactly one statement (a trailing ";" is accepted); a text of more
// than one statement fails, so that nothing after the first is silently dropped. Each call first
// drops the previous result; Open keeps the whole of its own. A failure leaves the object
// without a result and keeps SQLite's message for GetLastError. The record that GetRecord hands
// out follows the object's current row and needs one when a value is asked for; a value is a
// copy, taken when it is asked for. A position outside the fields, an unknown column name or a
// value asked for without a current row raises a tarnwick::Exception.
class TDBQuery;

// A value bound to a parameter of one of the host's own statements: an integer or a text (an
// amount goes as its decimal text, which a REAL column reads as it reads the same literal).
using THostValue = std::variant<int64_t, WideString>;

// The host's own statements (what its services read and write), each a fixed text with "?"
// parameters, prepared once per connection and bound. `query` is a statement object of the
// connection, which runs the statement as its ExecSQL and Open run theirs: counted, logged (the
// text with its values), failed by the failure injection, refused while the transaction is
// broken, and an Open's rows become its result. False with the message in its GetLastError,
// also for a statement object of another maker.
bool ExecHostStatement(IDBQuery& query, const char* sql, const std::vector<THostValue>& values);
bool OpenHostStatement(IDBQuery& query, const char* sql, const std::vector<THostValue>& values);

// A number that changes with every statement, BeginTrans, Commit and Rollback on the connection
// of `query` and is never the same on two connections, so that what was read holds while it
// stays; 0 for a statement object of another maker.
int64_t ConnectionEvents(IDBQuery& query);

// The connection. A Commit or Rollback without an open transaction raises a tarnwick::Exception,
// as does a transaction statement that SQLite refuses.
//
// After some failures (a full disk or page limit, an I/O error, lack of memory, an interrupted
// statement) SQLite rolls the whole transaction back by itself, savepoints included, while the
// caller's BeginTrans are still open. From then on the transaction is broken until the
// outermost Rollback: every ExecSQL and Open fails without running, its GetLastError saying
// "事务已被数据库回滚：" and the message of the statement that made SQLite roll back (or only
// "事务已被数据库回滚" where that statement was not one of ours), so that no write runs outside
// the transaction and is made durable beyond the reach of the caller's Rollback. BeginTrans
// raises, Commit closes its level and raises, both with that reason after "开始事务失败：" or
// "提交事务失败：". An inner Rollback only closes its level; the outermost one, without error,
// ends the broken state and leaves the connection usable. (The outermost Commit, which raises,
// ends it as well.)
class TDatabase final : public TInterfacedImpl<IDBMechanism> {
 public:
  // How long a statement or a commit waits, unless told otherwise, for a lock that another
  // connection holds (another program reading or saving) before it fails with SQLite's
  // "database is locked".
  static constexpr std::chrono::milliseconds kDefaultBusyTimeout{5000};

  // Opens the database file at `path`, creating it when missing (owner-only, mode 0600, whatever
  // the umask; an existing file keeps its mode); a database without any table gets the host's
  // schema. The connection waits kDefaultBusyTimeout for locks and checks the cells of every
  // page it reads, so that a damaged page fails alike each time. Raises a tarnwick::Exception
  // with SQLite's message (or the system's, when the file cannot be made) on failure.
  explicit TDatabase(const std::string& path);
  // Rolls back a transaction left open, closes the connection, and removes the file and its
  // folder when OpenTemp made them.
  ~TDatabase() override;

  // A new database file, with the host's schema, in a new folder under the temporary directory
  // ($TMPDIR, else /tmp). Both are removed when the object is destroyed.
  static ComPtr<TDatabase> OpenTemp();
  // The host's schema file: the source tree's refhost/schema.sql.
  static std::string SchemaPath();

  const std::string& Path() const { return path_; }
  // 0 outside a transaction, 1 inside the outermost one, one more for each nested BeginTrans.
  int32_t TransactionDepth() const { return depth_; }

  // The wait for another connection's lock (a negative one is none).
  void SetBusyTimeout(std::chrono::milliseconds timeout);
  std::chrono::milliseconds BusyTimeout() const { return busyTimeout_; }

  // Runs SQL text of one or more statements of the host's own (a sample's earlier periods), each
  // through the statement objects' path (counted, logged, failed by the injection), all in one
  // transaction: all of them or, after the first failure, none (false with the message).
  bool ApplyScript(std::string_view sql, WideString& error);

  // ---- For the tests and their fixtures ----
  // Runs SQL text of one or more statements directly on the connection, outside the counting,
  // the log and the failure injection. Raises a tarnwick::Exception with SQLite's message.
  void Execute(std::string_view sql);
  // Makes the n-th ExecSQL or Open from now on (counting from 1, over every statement object of
  // this connection) fail without running, as if SQLite had failed with `message`.
  void FailStatement(int32_t n, WideString message = u"disk I/O error");
  // Lets the file grow by at most `pages` pages beyond its present size (SQLite's max_page_count
  // on this connection), so that a write needing more fails as on a full disk; a negative count
  // lifts the limit.
  void LimitFileGrowth(int64_t pages);
  // With `hold`, a second connection to the file keeps a read transaction open, as another
  // program reading the database for longer than the busy timeout would; while it holds, SQLite
  // refuses the outermost Commit of a transaction that wrote ("database is locked") without
  // sitting out the wait. False releases it and restores the wait.
  void HoldReadLock(bool hold);
  // ExecSQL and Open calls so far, failed ones included, and their SQL texts in order.
  int64_t StatementCount() const { return statementCount_; }
  const std::vector<WideString>& StatementLog() const { return log_; }
  void ClearStatementLog() { log_.clear(); }
  // Whether the texts go into the log (they do unless told otherwise); the count and the
  // failure injection go on either way. The benchmarks time the operations without it.
  void KeepStatementLog(bool keep) { keepLog_ = keep; }
  // Every table of the file and its rows, sorted, as text: what a second connection reads from
  // the file, so a comparison before and after shows what was made durable. Raises a
  // tarnwick::Exception when the file cannot be read.
  std::string DumpFile() const;
  // The SQLite connection itself, for the benchmarks' floors: what the same statements cost
  // without the statement objects.
  sqlite3* Connection() const { return db_; }

  // IDBMechanism
  void CreateQuery(int32_t kind, IDBQuery** out) override;
  void CreateCommand(int32_t kind, IDBQuery** out) override;
  void BeginTrans() override;
  void Commit() override;
  void Rollback() override;

 private:
  friend class TDBQuery;

  // A value bound to a parameter of one of the host's own statements: an integer or a text (an
  // amount goes as its decimal text, which a REAL column reads as it reads the same literal).
  using THostValue = std::variant<int64_t, WideString>;

  // The host's own statements (what its services read and write), each a fixed text with "?"
  // parameters, prepared once per connection and bound. `query` is a statement object of the
  // connection, which runs the statement as its ExecSQL and Open run theirs: counted, logged (the
  // text with its values), failed by the failure injection, refused while the transaction is
  // broken, and an Open's rows become its result. False with the message in its GetLastError,
  // also for a statement object of another maker.
  bool ExecHostStatement(IDBQuery& query, const char* sql, const std::vector<THostValue>& values);
  bool OpenHostStatement(IDBQuery& query, const char* sql, const std::vector<THostValue>& values);

  // A number that changes with every statement, BeginTrans, Commit and Rollback on the connection
  // of `query` and is never the same on two connections, so that what was read holds while it
  // stays; 0 for a statement object of another maker.
  int64_t ConnectionEvents(IDBQuery& query);

  // Counts and logs a statement of a statement object; true with the message when it must fail.
  bool InjectFailure(const WideString& sql, WideString& message);
  // Notes a statement or a transaction's step on the connection (see ConnectionEvents).
  void NoteEvent();
  // The host's statement of `sql`, prepared on first use; nil with SQLite's message.
  sqlite3_stmt* HostStatement(const char* sql, WideString& error);
  // The reason while the transaction is broken (see the class comment), else nil. A transaction
  // that SQLite has ended unseen is taken as broken here.
  const WideString* Broken();
  // After a statement of a statement object: notes that SQLite has ended the open transaction
  // by itself, with `cause` (the statement's failure) as the reason.
  void NoteEndedBySQLite(const WideString& cause);
  void ApplySchema();
  // Runs one transaction statement (BEGIN, COMMIT, ROLLBACK, a savepoint's) by its prepared
  // form, kept per text; raises a tarnwick::Exception with SQLite's message.
  void Transact(const std::string& sql);
  void FinalizeTransactionStatements();

  std::string path_;
  std::string tempDir_;  // made by OpenTemp; removed with the file
  sqlite3* db_ = nullptr;
  int32_t depth_ = 0;
  std::chrono::milliseconds busyTimeout_ = kDefaultBusyTimeout;
  std::optional<WideString> broken_;  // why the open transaction is broken
  sqlite3* reader_ = nullptr;         // HoldReadLock's second connection
  int64_t statementCount_ = 0;
  std::map<int64_t, WideString> failures_;  // by the statement count at which they strike
  std::vector<WideString> log_;
  bool keepLog_ = true;
  std::map<std::string, sqlite3_stmt*> transactionStatements_;
  std::unordered_map<std::string, sqlite3_stmt*> hostStatements_;
  int64_t events_ = 0;
};

}  // namespace tarnwick::refhost
