/*
 * Drives a SQLite-backed database object through its query and command interfaces, mostly on a
 * fresh temporary file, and compares what the connection reads, what the file holds and which
 * error text an object keeps. Helpers turn the out-parameter calls into plain values, and most
 * tests write to one status table and read it back with one fixed query. Failures come from
 * injected statement numbers, a page limit, locks of a second connection or a damaged page. After
 * them the tests look at the level count, the statement count and the file's content, then often
 * run another transaction to show that the object still works.
 */
#include "rh_Database.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "../../src/platform/p_Exceptions.h"
#include "support/t_TempDir.h"

namespace tarnwick::refhost {
namespace {

using Rows = std::vector<std::vector<WideString>>;

ComPtr<IDBQuery> NewQuery(TDatabase& db) {
  ComPtr<IDBQuery> q;
  db.CreateQuery(0, q.put());
  return q;
}

// Returns the same interface as NewQuery. In these tests commands run ExecSQL and queries run
// Open, and each object keeps its own last error.
ComPtr<IDBQuery> NewCommand(TDatabase& db) {
  ComPtr<IDBQuery> q;
  db.CreateCommand(0, q.put());
  return q;
}

WideString Text(IDBValue* v) {
  WideString t;
  v->AsString(t);
  return t;
}

WideString LastError(IDBQuery* q) {
  WideString t;
  q->GetLastError(t);
  return t;
}

// The names come from GetFields and not from a record, so this works on an empty result too, where
// reading a value raises.
std::vector<WideString> FieldNames(IDBQuery* q) {
  ComPtr<IDBFields> fields;
  q->GetFields(fields.put());
  std::vector<WideString> names;
  for (int32_t i = 0; i < q->GetFieldCount(); ++i) {
    ComPtr<IDBField> f;
    fields->GetField(i, f.put());
    names.emplace_back();
    f->GetFieldName(names.back());
  }
  return names;
}

// Every row of a query as text, walked the way the loaders walk it.
Rows Select(TDatabase& db, const char16_t* sql) {
  ComPtr<IDBQuery> q = NewQuery(db);
  // A failed Open is reported here and the walk still runs, but over no rows: Eof is true after a
  // failure, so the caller gets an empty list.
  EXPECT_TRUE(q->Open(sql)) << ToAnsi(LastError(q.get()));
  Rows rows;
  ComPtr<IDBRecord> rec;
  // One record object is enough for the whole walk, since it follows the query's current row.
  q->GetRecord(rec.put());
  for (q->First(); !q->Eof(); q->Next()) {
    rows.emplace_back();
    for (int32_t i = 0; i < q->GetFieldCount(); ++i) {
      ComPtr<IDBValue> v;
      rec->GetValue(i, v.put());
      rows.back().push_back(Text(v.get()));
    }
  }
  return rows;
}

// Reads the raw file past SQLite. Equal bytes are a stronger proof than equal rows, which could
// also have been deleted and written again.
std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The declaration-status rows the transaction tests write, by person.
const char16_t* const kStatusSql = u"SELECT NSRID, SBZT, SBCS FROM ZEV_SCJY_SBZB ORDER BY NSRID";

// nsrid goes between the quotes as given, so it must not contain a quote itself. The other key
// columns are fixed, so inserting the same person twice breaks the unique key. SBCS is not named
// and takes its default, which reads back as 0.
WideString InsertStatus(const char16_t* nsrid, int sbzt = 1) {
  return u"INSERT INTO ZEV_SCJY_SBZB (KJYWRID, NSRID, SKSSQQ, SKSSQZ, BBLB, SBZT) VALUES (7, '" + WideString(nsrid) +
         u"', '2024-01-01', '2024-03-31', 1, " + IntToWide(sbzt) + u")";
}

// ---- Transactions ----

// A saver in the manner of the library's: one transaction per level, the statements of the
// level, then the nested saves, Commit when all succeeded, else Rollback.
struct TLevel {
  std::vector<WideString> statements;
  std::vector<TLevel> nested;
};

// All levels share one command object, so after a failed save its last error is that of the
// statement that stopped it. A level whose nested save fails rolls back as well, which also undoes
// the nested levels it had already seen committed.
bool Save(TDatabase& db, IDBQuery* cmd, const TLevel& level) {
  db.BeginTrans();
  bool ok = true;
  for (const WideString& sql : level.statements) {
    // The assignment keeps the result for the steps after the loop. A level without statements
    // leaves ok true and goes on to its nested saves.
    if (!(ok = cmd->ExecSQL(sql))) break;
  }
  for (size_t i = 0; ok && i < level.nested.size(); ++i) ok = Save(db, cmd, level.nested[i]);
  if (ok)
    db.Commit();
  else
    db.Rollback();
  return ok;
}

// Three levels, an empty one among them, over rows that are already in the file.
TLevel SaveOfSeveralStatements() {
  // Run in order, the five statements are: replace A, delete B, insert C, update A, insert D.
  // Starting from A and B, the table ends with A at status 4 and count 1 (the replace resets the
  // count to 0, the update adds 1), and with C and D at status 1.
  TLevel empty;
  TLevel inner{{InsertStatus(u"C"), u"UPDATE ZEV_SCJY_SBZB SET SBCS=SBCS+1 WHERE NSRID='A';"}, {empty}};
  return TLevel{{u"REPLACE INTO ZEV_SCJY_SBZB (KJYWRID, NSRID, SKSSQQ, SKSSQZ, BBLB, SBZT) "
                 u"VALUES (7, 'A', '2024-01-01', '2024-03-31', 1, 4)",
                 u"DELETE FROM ZEV_SCJY_SBZB WHERE NSRID='B'"},
                {empty, inner, TLevel{{InsertStatus(u"D")}, {}}}};
}

TEST(DatabaseTransactions, FailedSaveAtAnyStatementLeavesTheFileExactlyAsItWas) {
  // Has to equal the number of statements in SaveOfSeveralStatements. With a smaller number the
  // last ones would never be struck; with a larger one the final round would meet no failure and
  // the save would succeed.
  const int kStatements = 5;
  for (int n = 1; n <= kStatements; ++n) {
    ComPtr<TDatabase> db = TDatabase::OpenTemp();
    db->Execute(ToAnsi(InsertStatus(u"A") + u";" + InsertStatus(u"B", 2)));
    const std::string dump = db->DumpFile();
    const std::string bytes = FileBytes(db->Path());

    ComPtr<IDBQuery> cmd = NewCommand(*db);
    // n counts from the next statement; the rows above went in through Execute, which is not
    // counted.
    db->FailStatement(n, u"database or disk is full");
    EXPECT_FALSE(Save(*db, cmd.get(), SaveOfSeveralStatements())) << "failing statement " << n;
    EXPECT_EQ(LastError(cmd.get()), u"database or disk is full");
    // The failed statement is included, BeginTrans and Rollback are not. For n = 3 the two outer
    // statements have run and the insert of C in the inner level is the third.
    EXPECT_EQ(db->StatementCount(), n) << "nothing runs after the failure";
    EXPECT_EQ(db->TransactionDepth(), 0);
    EXPECT_EQ(db->DumpFile(), dump) << "failing statement " << n;
    EXPECT_EQ(FileBytes(db->Path()), bytes) << "failing statement " << n;
  }
}

TEST(DatabaseTransactions, SuccessfulSaveMakesEveryLevelDurable) {
  ComPtr<TDatabase> db = TDatabase::OpenTemp();
  db->Execute(ToAnsi(InsertStatus(u"A") + u";" + InsertStatus(u"B", 2)));
  ComPtr<IDBQuery> cmd = NewCommand(*db);
  ASSERT_TRUE(Save(*db, cmd.get(), SaveOfSeveralStatements()));
  EXPECT_EQ(db->StatementCount(), 5);
  EXPECT_EQ(Select(*db, kStatusSql), (Rows{{u"A", u"4", u"1"}, {u"C", u"1", u"0"}, {u"D", u"1", u"0"}}));
  // The dump writes the text value C as "T:C", so it can be searched for a person.
  EXPECT_NE(db->DumpFile().find("T:C"), std::string::npos) << "a second connection sees the rows";
}

// Scenarios of nested levels. Each step: 'B' BeginTrans, 'C' Commit, 'R' Rollback, or a person
// whose status row is inserted.
TEST(DatabaseTransactions, InnerLevelsKeepOrUndoOnlyTheirOwnWrites) {
  // Traced for the sixth case: X is written on level three and committed into level two, where Y
  // joins it; the rollback of level two drops both; A is then written on level one and is the one
  // row that the last commit keeps.
  struct Case {
    std::vector<std::u16string> steps;
    std::vector<std::u16string> durable;  // persons in the file afterwards
    const char* why;
  } cases[] = {
      {{u"B", u"A", u"B", u"R", u"C"}, {u"A"}, "an inner rollback of an empty level keeps the outer writes"},
      {{u"B", u"B", u"R", u"A", u"C"}, {u"A"}, "an empty inner level rolled back before the outer writes"},
      {{u"B", u"A", u"B", u"X", u"R", u"C"}, {u"A"}, "an inner rollback undoes only its own write"},
      {{u"B", u"A", u"B", u"X", u"C", u"B", u"Y", u"R", u"C"},
       {u"A", u"X"},
       "committed sibling stays, rolled back one goes"},
      {{u"B", u"A", u"B", u"X", u"C", u"R"}, {}, "an inner commit stays inside the outer transaction"},
      {{u"B", u"B", u"B", u"X", u"C", u"Y", u"R", u"A", u"C"},
       {u"A"},
       "a rollback undoes the committed deeper level too"},
      {{u"B", u"B", u"B", u"X", u"C", u"C", u"C"}, {u"X"}, "three levels committed"},
  };
  for (const Case& c : cases) {
    ComPtr<TDatabase> db = TDatabase::OpenTemp();
    ComPtr<IDBQuery> cmd = NewCommand(*db);
    for (const std::u16string& s : c.steps) {
      // The letters B, C and R are taken by the steps, so the persons in these cases are A, X and
      // Y.
      if (s == u"B")
        db->BeginTrans();
      else if (s == u"C")
        db->Commit();
      else if (s == u"R")
        db->Rollback();
      else
        ASSERT_TRUE(cmd->ExecSQL(InsertStatus(s.c_str()))) << ToAnsi(LastError(cmd.get()));
    }
    EXPECT_EQ(db->TransactionDepth(), 0) << c.why;
    Rows expected;
    // Status 1 is what InsertStatus writes by default and 0 is the untouched count. The persons of
    // a case must be listed in ascending order, because kStatusSql sorts by NSRID.
    for (const std::u16string& p : c.durable) expected.push_back({p, u"1", u"0"});
    EXPECT_EQ(Select(*db, kStatusSql), expected) << c.why;
    // What this connection sees is what the file holds.
    ComPtr<TDatabase> reopened = MakeObject<TDatabase>(db->Path());
    EXPECT_EQ(Select(*reopened, kStatusSql), expected) << c.why;
  }
}

// Covers a database that never began a transaction and one whose only level has just been closed.
// The refused calls must not push the depth below 0, or the next BeginTrans would not arrive at 1.
TEST(DatabaseTransactions, CommitOrRollbackWithoutBeginRaisesAndChangesNothing) {
  ComPtr<TDatabase> db = TDatabase::OpenTemp();
  EXPECT_THROW(db->Commit(), Exception);
  EXPECT_THROW(db->Rollback(), Exception);
  db->BeginTrans();
  ASSERT_TRUE(NewCommand(*db)->ExecSQL(InsertStatus(u"A")));
  db->Commit();
  EXPECT_THROW(db->Commit(), Exception) << "one Commit per BeginTrans";
  EXPECT_THROW(db->Rollback(), Exception);
  EXPECT_EQ(db->TransactionDepth(), 0);
  EXPECT_EQ(Select(*db, kStatusSql), (Rows{{u"A", u"1", u"0"}}));
  db->BeginTrans();  // still usable
  EXPECT_EQ(db->TransactionDepth(), 1);
  db->Rollback();
}

TEST(DatabaseTransactions, TransactionLeftOpenIsNotMadeDurable) {
  std::string path;
  ComPtr<TDatabase> keeper = TDatabase::OpenTemp();  // keeps the folder
  path = keeper->Path();
  {
    // This object goes away with its level still open. Its connection closes with it, and SQLite
    // drops an unfinished transaction on close, so the row never reaches the file that keeper
    // reads.
    ComPtr<TDatabase> db = MakeObject<TDatabase>(path);
    db->BeginTrans();
    ASSERT_TRUE(NewCommand(*db)->ExecSQL(InsertStatus(u"A")));
  }
  EXPECT_EQ(Select(*keeper, kStatusSql), Rows{});
}

// A transaction that SQLite ends by itself while the caller's levels are still open: by a
// write beyond the file's page limit (as on a full disk), or unseen by the statement objects.
// Up to the outermost Rollback nothing may run outside the transaction, so the caller's
// Rollback still undoes all; the ending steps are each a Commit (refused) or a Rollback.
TEST(DatabaseTransactions, AfterSQLiteRolledBackByItselfNothingRunsUntilTheOutermostRollback) {
  // SQLite's own text follows the fixed part when a failed statement told why the transaction
  // ended. In the unseen case no statement failed, so the reason is the fixed part alone.
  const WideString kFull = u"事务已被数据库回滚：database or disk is full";
  const struct {
    const char* why;
    int levels;  // open when SQLite rolls back
    bool fill;   // by the page limit, else by a ROLLBACK the statement objects do not see
    std::u16string endings;
    WideString reason;
  } cases[] = {
      {"a saver's level filled the file; both levels rolled back", 2, true, u"RR", kFull},
      {"the saver's commit refused, then the caller's rollback", 2, true, u"CR", kFull},
      {"the caller's own statement filled the file", 1, true, u"R", kFull},
      {"the caller's commit refused", 1, true, u"C", kFull},
      {"ended unseen", 2, false, u"RR", u"事务已被数据库回滚"},
  };
  for (const auto& c : cases) {
    ComPtr<TDatabase> db = TDatabase::OpenTemp();
    db->Execute(ToAnsi(InsertStatus(u"A") + u";" + InsertStatus(u"B", 2)));
    const std::string before = db->DumpFile();
    ComPtr<IDBQuery> cmd = NewCommand(*db);

    db->BeginTrans();
    // A write that succeeds before the transaction breaks. It has to vanish with the rest: at the
    // end A must have status 1 again, not 4.
    ASSERT_TRUE(cmd->ExecSQL(u"UPDATE ZEV_SCJY_SBZB SET SBZT=4 WHERE NSRID='A'"));
    if (c.levels == 2) db->BeginTrans();
    if (c.fill) {
      db->LimitFileGrowth(0);
      bool full = false;
      // NSRID gets some 1500 characters per row, so the free room in the existing pages is soon
      // used up, and 50 tries bound the loop. The appended number keeps the keys distinct; without
      // it the second insert would fail on the unique key instead of for lack of space.
      for (int i = 0; i < 50 && !full; ++i) {
        full = !cmd->ExecSQL(InsertStatus((WideString(1500, u'x') + IntToWide(i)).c_str()));
      }
      ASSERT_TRUE(full) << c.why;
      EXPECT_EQ(LastError(cmd.get()), u"database or disk is full") << "the statement that broke it fails as it is";
      // With the limit lifted there is room again, so a refusal from here on comes from the lost
      // transaction and not from a full file.
      db->LimitFileGrowth(-1);
    } else {
      // Ends SQLite's transaction past the level count, which stays at 2 as the check below
      // expects.
      db->Execute("ROLLBACK");
    }
    EXPECT_EQ(db->TransactionDepth(), c.levels) << c.why;

    // Tries the ways to reach the database: ExecSQL, Open, a bound host statement and BeginTrans.
    // Each must fail with the stored reason, and the depth must not move. Deleting B is a telling
    // choice: run outside a transaction it would be durable at once, and B would be missing from
    // the final comparison.
    auto expectBroken = [&](const char* when) {
      EXPECT_FALSE(cmd->ExecSQL(u"DELETE FROM ZEV_SCJY_SBZB WHERE NSRID='B'")) << c.why << when;
      EXPECT_EQ(LastError(cmd.get()), c.reason) << c.why << when;
      ComPtr<IDBQuery> query = NewQuery(*db);
      EXPECT_FALSE(query->Open(kStatusSql)) << c.why << when;
      EXPECT_EQ(LastError(query.get()), c.reason) << c.why << when;
      EXPECT_FALSE(ExecHostStatement(*cmd, "DELETE FROM ZEV_SCJY_SBZB WHERE NSRID=?", {WideString(u"B")}))
          << c.why << when;
      EXPECT_EQ(LastError(cmd.get()), c.reason) << c.why << when;
      const int32_t depth = db->TransactionDepth();
      try {
        db->BeginTrans();
        ADD_FAILURE() << c.why << when << ": BeginTrans opened a level";
      } catch (const Exception& e) {
        // BeginTrans puts its own prefix before the reason, as Commit does further down with
        // another one.
        EXPECT_EQ(e.Message(), u"开始事务失败：" + c.reason) << c.why << when;
      }
      EXPECT_EQ(db->TransactionDepth(), depth);
    };
    expectBroken("");
    // Closes the open levels from the inside out. A refused Commit closes its level just as a
    // Rollback does, so "CR" is enough for two levels. After each ending but the last one the
    // database must still refuse everything.
    for (size_t i = 0; i < c.endings.size(); ++i) {
      if (c.endings[i] == u'C') {
        try {
          db->Commit();
          ADD_FAILURE() << c.why << ": Commit went through";
        } catch (const Exception& e) {
          EXPECT_EQ(e.Message(), u"提交事务失败：" + c.reason) << c.why;
        }
      } else {
        // SQLite has no transaction left to roll back here, yet the call must not raise: a saver
        // that cleans up after a failure relies on it.
        EXPECT_NO_THROW(db->Rollback()) << c.why;
      }
      if (i + 1 < c.endings.size()) expectBroken(", after an inner ending");
    }
    EXPECT_EQ(db->TransactionDepth(), 0) << c.why;
    EXPECT_EQ(db->DumpFile(), before) << c.why << ": the caller's data is intact, the delete never ran";
    EXPECT_EQ(Select(*db, kStatusSql), (Rows{{u"A", u"1", u"0"}, {u"B", u"2", u"0"}})) << c.why;

    // Usable again: a delete in a new transaction runs and is made durable.
    db->BeginTrans();
    ASSERT_TRUE(cmd->ExecSQL(u"DELETE FROM ZEV_SCJY_SBZB WHERE NSRID='B'")) << c.why;
    db->Commit();
    EXPECT_EQ(db->DumpFile().find("T:B"), std::string::npos) << c.why;
  }
}

// A second connection reading the file makes SQLite refuse the outermost COMMIT; the
// transaction is then rolled back, the level closed, and the connection stays usable.
TEST(DatabaseTransactions, CommitRefusedByABusyDatabaseRaisesAndUndoesEveryLevel) {
  ComPtr<TDatabase> db = TDatabase::OpenTemp();
  db->Execute(ToAnsi(InsertStatus(u"A")));
  const std::string before = db->DumpFile();
  ComPtr<IDBQuery> cmd = NewCommand(*db);
  // Taken before the transaction starts. SQLite lets one connection write while another reads, so
  // both statements below succeed, and only the outermost commit needs the file to itself.
  db->HoldReadLock(true);
  db->BeginTrans();
  ASSERT_TRUE(cmd->ExecSQL(InsertStatus(u"B")));
  db->BeginTrans();
  ASSERT_TRUE(cmd->ExecSQL(u"DELETE FROM ZEV_SCJY_SBZB WHERE NSRID='A'"));
  EXPECT_NO_THROW(db->Commit()) << "an inner commit needs no lock";
  try {
    db->Commit();
    ADD_FAILURE() << "the outermost Commit went through";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), u"提交事务失败：database is locked");
  }
  // The refused Commit has closed its level, so no Rollback follows; without an open level it
  // would raise.
  EXPECT_EQ(db->TransactionDepth(), 0);
  // A is back although the level that deleted it had been committed: that commit only handed its
  // work to the outer level.
  EXPECT_EQ(Select(*db, kStatusSql), (Rows{{u"A", u"1", u"0"}}));
  db->HoldReadLock(false);
  EXPECT_EQ(db->DumpFile(), before);
  db->BeginTrans();
  ASSERT_TRUE(cmd->ExecSQL(InsertStatus(u"B")));
  db->Commit();
  EXPECT_NE(db->DumpFile().find("T:B"), std::string::npos);
}

// ---- Statements and results ----

TEST(DatabaseStatements, EachCallRunsExactlyOneStatement) {
  // The cases build on each other: the first inserts A, the second sets its status to 2, and the
  // sixth fails because A's key is already there. A closing semicolon, blanks and a trailing
  // comment are accepted as part of one statement; a second statement is not.
  struct Case {
    const char16_t* sql;
    bool ok;
    const char16_t* error;  // part of GetLastError after a failure
  } cases[] = {
      {u"INSERT INTO ZEV_SCJY_SBZB (KJYWRID, NSRID, SKSSQQ, SKSSQZ, BBLB) VALUES (7, 'A', 'q', 'z', 1);", true, u""},
      {u"  UPDATE ZEV_SCJY_SBZB SET SBZT=2 WHERE NSRID='A' ; -- done\n", true, u""},
      {u"UPDATE ZEV_SCJY_SBZB SET SBZT=3; UPDATE ZEV_SCJY_SBZB SET SBZT=4", false, u"more than one SQL statement"},
      {u"UPDATE ZEV_SCJY_SBZB SET SBZT= WHERE NSRID=1", false, u"near \"WHERE\": syntax error"},
      {u"INSERT INTO ZEV_SCJY_NOSUCH VALUES (1)", false, u"no such table: ZEV_SCJY_NOSUCH"},
      {u"INSERT INTO ZEV_SCJY_SBZB (KJYWRID, NSRID, SKSSQQ, SKSSQZ, BBLB) VALUES (7, 'A', 'q', 'z', 1)", false,
       u"UNIQUE constraint failed: ZEV_SCJY_SBZB.KJYWRID, ZEV_SCJY_SBZB.NSRID"},
      {u"INSERT INTO ZEV_SCJY_SBZB (KJYWRID, NSRID, SKSSQQ, SKSSQZ) VALUES (7, 'B', 'q', 'z')", false,
       u"NOT NULL constraint failed: ZEV_SCJY_SBZB.BBLB"},
      {u"", false, u"no SQL statement"},
  };
  ComPtr<TDatabase> db = TDatabase::OpenTemp();
  ComPtr<IDBQuery> cmd = NewCommand(*db);  // one object for all statements
  for (const Case& c : cases) {
    EXPECT_EQ(cmd->ExecSQL(c.sql), c.ok) << ToAnsi(c.sql);
    if (!c.ok) {
      // Only a part is compared, since SQLite's message for the unique key goes on to name the
      // remaining key columns.
      EXPECT_NE(LastError(cmd.get()).find(c.error), WideString::npos) << ToAnsi(LastError(cmd.get()));
    }
  }
  // Status 2 comes from the second case. A 3 or a 4 would mean that the two-statement text had run
  // in part.
  EXPECT_EQ(Select(*db, kStatusSql), (Rows{{u"A", u"2", u"0"}})) << "the two-statement text ran neither";
  EXPECT_FALSE(NewQuery(*db)->Open(u"SELECT 1; SELECT 2"));
}

TEST(DatabaseStatements, LastErrorBelongsToItsObjectAndStaysUntilTheNextFailure) {
  ComPtr<TDatabase> db = TDatabase::OpenTemp();
  ComPtr<IDBQuery> a = NewQuery(*db), b = NewQuery(*db);
  EXPECT_EQ(LastError(a.get()), u"");
  EXPECT_FALSE(a->Open(u"SELECT * FROM NOSUCH"));
  EXPECT_EQ(LastError(a.get()), u"no such table: NOSUCH");
  EXPECT_EQ(LastError(b.get()), u"");
  // Success does not clear the old text, so a caller may read GetLastError only after a call has
  // returned false.
  EXPECT_TRUE(a->Open(u"SELECT 1"));
  EXPECT_EQ(LastError(a.get()), u"no such table: NOSUCH");
  // The object still holds the row of SELECT 1 at this point; the checks below show that a failing
  // Open drops it.
  EXPECT_FALSE(a->Open(u"SELECT NOSUCHCOLUMN FROM ZEV_SCJY_SBZB"));
  EXPECT_EQ(LastError(a.get()), u"no such column: NOSUCHCOLUMN");
  EXPECT_EQ(a->GetRecordCount(), 0) << "a failed Open leaves no result";
  EXPECT_TRUE(a->Eof());
}

TEST(DatabaseStatements, FailStatementStrikesTheNthCallOfAnyObjectWithoutRunningIt) {
  ComPtr<TDatabase> db = TDatabase::OpenTemp();
  ComPtr<IDBQuery> cmd = NewCommand(*db), query = NewQuery(*db);
  ASSERT_TRUE(cmd->ExecSQL(InsertStatus(u"A")));
  // Both numbers count from here, across all objects of the database: the next Open is the first
  // call, the insert of B the second, the following Open the third. Without a text of its own the
  // failure reads "disk I/O error".
  db->FailStatement(2);
  db->FailStatement(3, u"注入的失败");
  EXPECT_TRUE(query->Open(kStatusSql));
  EXPECT_FALSE(cmd->ExecSQL(InsertStatus(u"B")));
  EXPECT_EQ(LastError(cmd.get()), u"disk I/O error");
  EXPECT_FALSE(query->Open(kStatusSql));
  EXPECT_EQ(LastError(query.get()), u"注入的失败");
  EXPECT_EQ(query->GetRecordCount(), 0);
  EXPECT_TRUE(cmd->ExecSQL(InsertStatus(u"C")));
  EXPECT_EQ(Select(*db, kStatusSql), (Rows{{u"A", u"1", u"0"}, {u"C", u"1", u"0"}})) << "B never ran";
  // Insert A, Open, insert B, Open, insert C and the Open inside Select make six; the two struck
  // calls count and are logged like the others.
  EXPECT_EQ(db->StatementCount(), 6);
  const std::vector<WideString> log = db->StatementLog();
  ASSERT_EQ(log.size(), 6u);
  EXPECT_EQ(log[2], InsertStatus(u"B"));
  EXPECT_EQ(log[3], kStatusSql);
  db->Execute("DELETE FROM ZEV_SCJY_SBZB");
  EXPECT_EQ(db->StatementCount(), 6) << "fixture SQL is not counted";
  // Counting starts at 1, so 0 names no statement and is refused.
  EXPECT_THROW(db->FailStatement(0), Exception);
  EXPECT_THROW(db->Execute("DELETE FROM NOSUCH"), Exception);
}

// The host's own statements are prepared once and bound, but run as every statement runs.
TEST(DatabaseStatements, HostStatementsAreCountedLoggedAndFailedWithTheirValues) {
  ComPtr<TDatabase> db = TDatabase::OpenTemp();
  ComPtr<IDBQuery> cmd = NewCommand(*db), query = NewQuery(*db);
  // The two marks are bound to NSRID and SBZT, in this order.
  const char* const kInsert =
      "INSERT INTO ZEV_SCJY_SBZB (KJYWRID, NSRID, SKSSQQ, SKSSQZ, BBLB, SBZT) VALUES (1, ?, '', '', 2, ?)";
  // Only a change of this number matters, not its size: a statement that writes must leave it
  // different.
  const int64_t events = ConnectionEvents(*cmd);
  // The value A'1 contains a quote. Being bound and not pasted into the text it needs no escaping,
  // and it reads back unchanged below.
  ASSERT_TRUE(ExecHostStatement(*cmd, kInsert, {WideString(u"A'1"), int64_t{4}})) << ToAnsi(LastError(cmd.get()));
  EXPECT_NE(ConnectionEvents(*cmd), events);
  db->FailStatement(1, u"注入的失败");
  EXPECT_FALSE(ExecHostStatement(*cmd, kInsert, {WideString(u"B"), int64_t{1}}));
  EXPECT_EQ(LastError(cmd.get()), u"注入的失败");
  ASSERT_TRUE(ExecHostStatement(*cmd, kInsert, {WideString(u"C"), int64_t{1}}));
  EXPECT_EQ(db->StatementCount(), 3);
  ASSERT_EQ(db->StatementLog().size(), 3u);
  // The log shows the values in place of the marks, with text in quotes. Entry 1 is the struck
  // insert of B, logged although it never ran.
  EXPECT_EQ(db->StatementLog()[1],
            u"INSERT INTO ZEV_SCJY_SBZB (KJYWRID, NSRID, SKSSQQ, SKSSQZ, BBLB, SBZT) VALUES (1, 'B', '', '', 2, 1)");

  ASSERT_TRUE(OpenHostStatement(*query, "SELECT NSRID, SBZT, SBCS FROM ZEV_SCJY_SBZB WHERE SBZT>=? ORDER BY NSRID",
                                {int64_t{1}}));
  EXPECT_EQ(query->GetRecordCount(), 2) << "B never ran";
  EXPECT_EQ(Select(*db, kStatusSql), (Rows{{u"A'1", u"4", u"0"}, {u"C", u"1", u"0"}}));
  EXPECT_FALSE(ExecHostStatement(*cmd, "DELETE FROM NOSUCH WHERE X=?", {int64_t{1}}));
  EXPECT_EQ(LastError(cmd.get()), u"no such table: NOSUCH");
  // Three inserts, the host query, the Open inside Select and this refused delete make six.
  EXPECT_EQ(db->StatementCount(), 6) << "a statement that cannot be prepared is counted as well";

  ComPtr<TDatabase> other = TDatabase::OpenTemp();
  EXPECT_NE(ConnectionEvents(*NewQuery(*other)), ConnectionEvents(*query)) << "never the same on two connections";
}

TEST(DatabaseStatements, AScriptRunsStatementByStatementInOneTransactionAllOrNone) {
  ComPtr<TDatabase> db = TDatabase::OpenTemp();
  const std::string two = ToAnsi(InsertStatus(u"A") + u";\n-- the second\n" + InsertStatus(u"B") + u";\n");
  const std::string before = db->DumpFile();
  WideString error;
  // Strikes the insert of B after the insert of A has run, so the unchanged dump proves that A was
  // undone.
  db->FailStatement(2);
  EXPECT_FALSE(db->ApplyScript(two, error));
  EXPECT_EQ(error, u"disk I/O error");
  EXPECT_FALSE(db->ApplyScript(ToAnsi(InsertStatus(u"A")) + "; INSERT INTO NOSUCH VALUES (1);", error));
  EXPECT_EQ(error, u"no such table: NOSUCH");
  EXPECT_EQ(db->DumpFile(), before) << "the first statement went with the second";
  EXPECT_EQ(db->TransactionDepth(), 0);

  // Drops the entries of the two failed runs, so the size below counts this run alone.
  db->ClearStatementLog();
  ASSERT_TRUE(db->ApplyScript(two, error)) << ToAnsi(error);
  ASSERT_EQ(db->StatementLog().size(), 2u) << "each statement counted and logged by itself";
  // Searched and not compared as a whole, because a logged statement may carry more of the script
  // than its bare SQL, such as the comment line before the second insert.
  EXPECT_NE(db->StatementLog()[0].find(InsertStatus(u"A")), WideString::npos);
  EXPECT_NE(db->StatementLog()[1].find(InsertStatus(u"B")), WideString::npos);
  EXPECT_EQ(Select(*db, kStatusSql), (Rows{{u"A", u"1", u"0"}, {u"B", u"1", u"0"}}));
}

TEST(DatabaseResults, EmptyResultStillNamesItsColumns) {
  ComPtr<TDatabase> db = TDatabase::OpenTemp();
  ComPtr<IDBQuery> q = NewQuery(*db);
  ASSERT_TRUE(q->Open(u"SELECT * FROM ZEV_SCJY_SBZB WHERE 1=0"));
  EXPECT_EQ(q->GetRecordCount(), 0);
  EXPECT_TRUE(q->Eof());
  // The names follow the table's column order and need no row.
  EXPECT_EQ(FieldNames(q.get()), (std::vector<WideString>{u"KJYWRID", u"NSRID", u"SKSSQQ", u"SKSSQZ", u"BBLB", u"SBLX",
                                                          u"SBZT", u"SBCS", u"SBXH"}));
  ComPtr<IDBRecord> rec;
  q->GetRecord(rec.put());
  ComPtr<IDBValue> v;
  // The record itself can be had from an empty result; reading a value from it is what raises.
  EXPECT_THROW(rec->GetValue(0, v.put()), Exception) << "no current row";
}

TEST(DatabaseResults, CloseDropsTheResultAndIsHarmlessOnAFreshObject) {
  ComPtr<TDatabase> db = TDatabase::OpenTemp();
  ComPtr<IDBQuery> q = NewQuery(*db);
  // Nothing was opened yet, so there is no result to drop. The two calls in a row further down
  // check the same for a query that is already closed.
  q->Close();
  EXPECT_TRUE(q->Eof());
  EXPECT_EQ(q->GetFieldCount(), 0);
  ASSERT_TRUE(q->Open(u"SELECT 1 AS X"));
  EXPECT_EQ(q->GetRecordCount(), 1);
  q->Close();
  q->Close();
  EXPECT_EQ(q->GetRecordCount(), 0);
  EXPECT_EQ(q->GetFieldCount(), 0);
  EXPECT_TRUE(q->Eof());
  ComPtr<IDBFields> fields;
  // A closed query still hands out a fields object, but with no columns in it, so even index 0 is
  // out of range.
  q->GetFields(fields.put());
  ComPtr<IDBField> f;
  EXPECT_THROW(fields->GetField(0, f.put()), Exception);
}

TEST(DatabaseResults, WalkOverABufferedResult) {
  ComPtr<TDatabase> db = TDatabase::OpenTemp();
  db->Execute(ToAnsi(InsertStatus(u"A", 1) + u";" + InsertStatus(u"B", 2) + u";" + InsertStatus(u"C", 4)));
  ComPtr<IDBQuery> q = NewQuery(*db);
  ASSERT_TRUE(q->Open(u"SELECT NSRID, SBZT FROM ZEV_SCJY_SBZB ORDER BY NSRID"));
  EXPECT_EQ(q->GetRecordCount(), 3) << "the full count right after Open";
  ComPtr<IDBRecord> rec;
  q->GetRecord(rec.put());  // taken once, follows the current row
  auto current = [&] {
    ComPtr<IDBValue> v;
    // Asked for in lower case while the column is NSRID: names are matched without regard to case.
    rec->GetValueByName(u"nsrid", v.put());
    return Text(v.get());
  };
  EXPECT_EQ(current(), u"A") << "positioned on the first row";
  q->Next();
  EXPECT_EQ(current(), u"B");
  ComPtr<IDBValue> held;
  rec->GetValue(1, held.put());
  q->Next();
  EXPECT_EQ(current(), u"C");
  EXPECT_EQ(held->AsInteger(), 2) << "a value is a copy";
  // The third Next leaves the last of the three rows and reaches the end; the fourth stays there.
  // Reading a value at the end raises.
  q->Next();
  EXPECT_TRUE(q->Eof());
  q->Next();
  EXPECT_TRUE(q->Eof());
  EXPECT_THROW(current(), Exception);
  // First leads back to row A even from the end, so rows already passed are still held.
  q->First();
  EXPECT_FALSE(q->Eof());
  EXPECT_EQ(current(), u"A");
  ComPtr<IDBValue> v;
  // The result has two columns, so index 2 is one too far. SBLX is a column of the table but was
  // not selected, and the name is looked up in the result.
  EXPECT_THROW(rec->GetValue(2, v.put()), Exception);
  EXPECT_THROW(rec->GetValueByName(u"SBLX", v.put()), Exception);
  // The values made and let go meanwhile did not change the one still held, nor does a new result.
  ASSERT_TRUE(q->Open(u"SELECT 'other', 99"));
  EXPECT_EQ(held->AsInteger(), 2);
  EXPECT_EQ(Text(held.get()), u"2");
  // The same object opens the next statement; the old result is gone.
  ASSERT_TRUE(q->Open(u"SELECT COUNT(*) N FROM ZEV_SCJY_SBZB WHERE SBZT > 1"));
  // B with status 2 and C with status 4 lie above 1, hence the count of 2. rec dates from the
  // first Open and reads the new result all the same.
  EXPECT_EQ(q->GetRecordCount(), 1);
  rec->GetValueByName(u"N", v.put());
  EXPECT_EQ(v->AsInteger(), 2);
}

// The investor loaders' statement: the status columns come as bare aliases after A.*, a person
// without a status row of that report kind reads the IFNULL defaults, and without IFNULL the
// missing values are NULL, which read as 0 and "".
TEST(DatabaseResults, LeftJoinWithIfnullAliasesAndNulls) {
  ComPtr<TDatabase> db = TDatabase::OpenTemp();
  // Investor rows of a fixture table, one with a status column of its own.
  db->Execute(
      "CREATE TABLE T_TZZ (KJYWRID INTEGER, NSRID TEXT, SKSSQQ TEXT, SKSSQZ TEXT, SBZT INTEGER);"
      "INSERT INTO T_TZZ VALUES (7, 'P1', '2024-01-01', '2024-03-31', 9);"
      "INSERT INTO T_TZZ VALUES (7, 'P2', '2024-01-01', '2024-03-31', 9);"
      "INSERT INTO T_TZZ VALUES (7, 'P3', '2024-01-01', '2024-03-31', 9);"
      "INSERT INTO ZEV_SCJY_SBZB VALUES (7, 'P1', '2024-01-01', '2024-03-31', 1, 1, 4, 2, NULL);"
      "INSERT INTO ZEV_SCJY_SBZB VALUES (7, 'P2', '2024-01-01', '2024-03-31', 2, 1, 4, 0, NULL);");
  // The test for BBLB = 1 stands in the ON part. P2, which only has a row of kind 2, then stays in
  // the result without a partner and gets the defaults; placed under WHERE, the test would remove
  // P2 and P3 altogether.
  const WideString join =
      u" FROM  T_TZZ A LEFT JOIN ZEV_SCJY_SBZB B  ON A.KJYWRID = B.KJYWRID AND A.NSRID = B.NSRID AND "
      u"A.SKSSQQ = B.SKSSQQ AND A.SKSSQZ = B.SKSSQZ AND B.BBLB = 1  WHERE A.KJYWRID=7 AND "
      u"A.SKSSQQ='2024-01-01' AND A.SKSSQZ='2024-03-31' ORDER BY A.NSRID";

  ComPtr<IDBQuery> q = NewQuery(*db);
  // A.* brings an SBZT of its own, so that name occurs twice: index 4 is the investor table's
  // value 9, index 6 the joined status.
  ASSERT_TRUE(q->Open(u"SELECT A.*, IFNULL(B.SBLX, 0) SBLX, IFNULL(B.SBZT, 1) SBZT" + join))
      << ToAnsi(LastError(q.get()));
  EXPECT_EQ(FieldNames(q.get()),
            (std::vector<WideString>{u"KJYWRID", u"NSRID", u"SKSSQQ", u"SKSSQZ", u"SBZT", u"SBLX", u"SBZT"}));
  Rows rows;
  ComPtr<IDBRecord> rec;
  q->GetRecord(rec.put());
  for (; !q->Eof(); q->Next()) {
    ComPtr<IDBValue> nsrid, sblx, sbzt, first;
    rec->GetValue(1, nsrid.put());
    rec->GetValue(5, sblx.put());
    // The joined status has to be read by index, since the name leads to the other SBZT column, as
    // the next line shows.
    rec->GetValue(6, sbzt.put());
    rec->GetValueByName(u"sbzt", first.put());
    rows.push_back({Text(nsrid.get()), Text(sblx.get()), Text(sbzt.get()), Text(first.get())});
  }
  EXPECT_EQ(rows, (Rows{{u"P1", u"1", u"4", u"9"}, {u"P2", u"0", u"1", u"9"}, {u"P3", u"0", u"1", u"9"}}))
      << "the status of BBLB 2 is ignored; by name the first column of that name answers";

  ASSERT_TRUE(q->Open(u"SELECT B.SBLX, B.SBZT" + join));
  ASSERT_EQ(q->GetRecordCount(), 3);
  q->Next();  // P2: no status row of BBLB 1
  ComPtr<IDBValue> v;
  rec->GetValue(0, v.put());
  EXPECT_EQ(v->AsInteger(), 0);
  EXPECT_EQ(Text(v.get()), u"");
  // Goes back to P1, whose status row did join, so the same column now has a real value.
  q->First();
  rec->GetValue(1, v.put());
  EXPECT_EQ(v->AsInteger(), 4);
}

TEST(DatabaseResults, ReplaceIntoUsesTheUniqueKeyAndCountersStartAtZero) {
  ComPtr<TDatabase> db = TDatabase::OpenTemp();
  ComPtr<IDBQuery> cmd = NewCommand(*db);
  // REPLACE deletes the row with the same key and inserts a new one, so columns that are not named
  // return to their defaults instead of keeping what they held.
  const WideString head = u"REPLACE INTO ZEV_SCJY_SBZB (KJYWRID, NSRID, SKSSQQ, SKSSQZ, BBLB, SBZT) VALUES ";
  ASSERT_TRUE(cmd->ExecSQL(head + u"(7, 'A', '2024-01-01', '2024-03-31', 1, 2)"));
  ASSERT_TRUE(cmd->ExecSQL(head + u"(7, 'A', '2024-01-01', '2024-03-31', 1, 4)"));  // same key: replaces
  ASSERT_TRUE(cmd->ExecSQL(head + u"(7, 'A', '2024-01-01', '2024-03-31', 2, 1)"));  // other kind
  ASSERT_TRUE(cmd->ExecSQL(head + u"(8, 'A', '2024-01-01', '2024-03-31', 1, 1)"));  // other agent
  ASSERT_TRUE(
      cmd->ExecSQL(u"INSERT OR REPLACE INTO ZEV_SCJY_SBZB (KJYWRID, NSRID, SKSSQQ, SKSSQZ, BBLB, SBZT) "
                   u"VALUES (8, 'A', '2024-01-01', '2024-03-31', 1, 2)"));
  // Only the row of agent 7 and kind 1 matches, so its count goes from 0 to 1 and the other rows
  // keep 0. The default of 0 matters here: in SQL, NULL + 1 would stay NULL.
  ASSERT_TRUE(cmd->ExecSQL(u" UPDATE ZEV_SCJY_SBZB SET SBZT=1, SBLX=1, SBCS=SBCS+1 WHERE  KJYWRID=7 AND BBLB=1"));
  EXPECT_EQ(Select(*db, u"SELECT KJYWRID, BBLB, SBZT, SBLX, SBCS FROM ZEV_SCJY_SBZB ORDER BY KJYWRID, BBLB"),
            (Rows{{u"7", u"1", u"1", u"1", u"1"}, {u"7", u"2", u"1", u"0", u"0"}, {u"8", u"1", u"2", u"0", u"0"}}));
}

// Text and code columns keep their text; amounts written blank-padded ("%16.2f", "%16.4f") are
// stored as REAL and read back in SQLite's text form, which the amount parser reads exactly.
TEST(DatabaseResults, ColumnTypesAndBlankPaddedNumbers) {
  ComPtr<TDatabase> db = TDatabase::OpenTemp();
  db->Execute("CREATE TABLE T_JE (DM TEXT, JE REAL, BL REAL)");
  // The codes would not survive as numbers: "08" and "007" would lose their zeros, and the one
  // with twenty digits its exact value. The amounts are rounded by the format before SQLite sees
  // them: 1234.5678 is stored as 1234.57 and 0.33333 as 0.3333.
  struct Case {
    const char* code;
    double amount;
    double ratio;
    const char16_t* amountText;
    const char16_t* ratioText;
  } cases[] = {
      {"08", 1234.5678, 0.33333, u"1234.57", u"0.3333"},
      {"007", 100.0, 1.0, u"100.0", u"1.0"},
      {"0", 0.0, 0.0, u"0.0", u"0.0"},
      {"-1", -0.5, -0.125, u"-0.5", u"-0.125"},
      {"12345678901234567890", 123456789012.34, 0.0001, u"123456789012.34", u"0.0001"},
  };
  ComPtr<IDBQuery> cmd = NewCommand(*db);
  for (const Case& c : cases) {
    // The longest case takes 84 characters, a code of twenty and two numbers of sixteen among
    // them, so no statement is cut off.
    char sql[200];
    std::snprintf(sql, sizeof sql, "INSERT INTO T_JE VALUES ('%s', %16.2f, %16.4f)", c.code, c.amount, c.ratio);
    ASSERT_TRUE(cmd->ExecSQL(ToWide(sql))) << sql;
  }
  ComPtr<IDBQuery> q = NewQuery(*db);
  // typeof reports how SQLite stored a value, which the text form alone would not show.
  ASSERT_TRUE(q->Open(u"SELECT DM, JE, BL, typeof(DM), typeof(JE) FROM T_JE"));
  ComPtr<IDBRecord> rec;
  q->GetRecord(rec.put());
  // Expects the rows in the order they were inserted, which is how SQLite scans this table without
  // an ORDER BY.
  for (const Case& c : cases) {
    ASSERT_FALSE(q->Eof());
    ComPtr<IDBValue> dm, je, bl, tdm, tje;
    rec->GetValue(0, dm.put());
    rec->GetValue(1, je.put());
    rec->GetValue(2, bl.put());
    rec->GetValue(3, tdm.put());
    rec->GetValue(4, tje.put());
    EXPECT_EQ(Text(dm.get()), ToWide(c.code));
    EXPECT_EQ(Text(tdm.get()), u"text");
    EXPECT_EQ(Text(je.get()), c.amountText) << c.code;
    EXPECT_EQ(Text(tje.get()), u"real");
    EXPECT_EQ(Text(bl.get()), c.ratioText) << c.code;
    q->Next();
  }
  // The integer form of a value is SQLite's: a code text reads as its number.
  ASSERT_TRUE(q->Open(u"SELECT DM FROM T_JE"));
  ComPtr<IDBValue> v;
  rec->GetValue(0, v.put());
  EXPECT_EQ(v->AsInteger(), 8);
  // Four steps from the first row lead to 12345678901234567890. It must raise and not come back
  // cut down to some other number.
  for (int i = 0; i < 4; ++i) q->Next();
  rec->GetValue(0, v.put());
  EXPECT_THROW(v->AsInteger(), ERangeError) << "beyond 32 bits";
}

TEST(DatabaseFile, SchemaIsAppliedOnceAndTheTempFileGoesWithItsObject) {
  std::string path;
  {
    ComPtr<TDatabase> db = TDatabase::OpenTemp();
    path = db->Path();
    ASSERT_TRUE(std::filesystem::exists(path));
    db->Execute(ToAnsi(InsertStatus(u"A")));
    ComPtr<TDatabase> again = MakeObject<TDatabase>(path);  // a file with tables keeps them
    EXPECT_EQ(Select(*again, kStatusSql), (Rows{{u"A", u"1", u"0"}}));
  }
  // Leaving the block releases again first and then db, and the whole folder goes with db, not
  // just the file. The object opened by path does not own the folder.
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(path).parent_path()));
  // A missing folder is not created; the constructor raises.
  EXPECT_THROW(MakeObject<TDatabase>("/nonexistent-folder/x.db"), Exception);
  EXPECT_NE(FileBytes(TDatabase::SchemaPath()).find("CREATE TABLE ZEV_SCJY_SBZB"), std::string::npos);
}

// Owner-only whatever the umask: the file the host makes, and the journal and WAL files SQLite
// makes beside it; a file the user made keeps its own mode.
TEST(DatabaseFile, TheHostsFilesAreOwnerOnlyWhateverTheUmask) {
  // Returns the nine permission bits alone, without the file type that st_mode also holds.
  const auto mode = [](const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 0777;
  };
  const testing_support::TTempDir dir;
  // The umask belongs to the whole process, so the old value is kept and put back at the end.
  const mode_t umaskBefore = ::umask(0);  // would leave 0644 to the files SQLite creates
  {
    ComPtr<TDatabase> db = MakeObject<TDatabase>(dir.File("host.db"));
    EXPECT_EQ(mode(db->Path()), 0600u);
    ComPtr<IDBQuery> cmd = NewCommand(*db);
    db->BeginTrans();
    ASSERT_TRUE(cmd->ExecSQL(InsertStatus(u"A")));
    // In this journal mode SQLite has the file only while a transaction is writing, so its mode is
    // read between the insert and the Commit.
    EXPECT_EQ(mode(db->Path() + "-journal"), 0600u) << "the rollback journal of an open transaction";
    db->Commit();
    // SQLite refuses to switch to WAL inside a transaction, so this comes after the Commit. The
    // two files exist while the connection is open, which is why they are checked within the
    // block.
    db->Execute("PRAGMA journal_mode = WAL");
    ASSERT_TRUE(cmd->ExecSQL(InsertStatus(u"B")));
    EXPECT_EQ(mode(db->Path() + "-wal"), 0600u);
    EXPECT_EQ(mode(db->Path() + "-shm"), 0600u);
  }
  ::umask(0277);  // would leave the owner unable to write
  // A file created with 0600 under this mask would end up as 0400, so 0600 here shows that the
  // mask does not decide the mode.
  EXPECT_EQ(mode(MakeObject<TDatabase>(dir.File("strict.db"))->Path()), 0600u);
  ::umask(umaskBefore);
  ASSERT_EQ(::chmod(dir.Write("mine.db", "").c_str(), 0640), 0);
  EXPECT_EQ(mode(MakeObject<TDatabase>(dir.File("mine.db"))->Path()), 0640u);
  // The temporary object lives to the end of the whole expression, so the file is still there when
  // its mode is read.
  EXPECT_EQ(mode(TDatabase::OpenTemp()->Path()), 0600u);
}

// A damaged page fails every statement that reads it with the same reason, the first as the
// later ones, whichever of its cells they need: here a count, which reads no cell at all.
TEST(DatabaseFile, ADamagedPageFailsEveryReadAlike) {
  const testing_support::TTempDir dir;
  const std::string path = dir.File("host.db");
  int64_t root = 0, pageSize = 0;
  {
    ComPtr<TDatabase> db = MakeObject<TDatabase>(path);
    db->Execute("CREATE TABLE T_DAMAGED (X TEXT); INSERT INTO T_DAMAGED VALUES ('a'), ('b'), ('c'), ('d')");
    // The root page and the page size are asked from SQLite, so the offset computed below holds
    // for whatever size the file uses. The connection is closed again before the file is changed.
    const Rows layout = Select(*db,
                               u"SELECT (SELECT rootpage FROM sqlite_master WHERE name = 'T_DAMAGED'), "
                               u"(SELECT page_size FROM pragma_page_size)");
    ASSERT_EQ(layout.size(), 1u);
    root = std::stoll(ToAnsi(layout[0][0]));
    pageSize = std::stoll(ToAnsi(layout[0][1]));
  }
  {
    // The table's one page is a leaf: its first cell pointer (after the 8-byte page header) is
    // made to point past the page's end.
    std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
    // Pages are numbered from 1. With root page 5 and 4096 bytes a page, for example, the write
    // goes to 4 * 4096 + 8 = 16392.
    file.seekp((root - 1) * pageSize + 8);
    // Cell pointers are two bytes, high byte first. For a page of 4096 bytes this gives 4095, or
    // 0F FF, which leaves one byte for a cell that needs more.
    const char beyond[2] = {static_cast<char>((pageSize - 1) >> 8), static_cast<char>((pageSize - 1) & 0xFF)};
    file.write(beyond, 2);
    ASSERT_TRUE(file.good());
  }
  // A new connection has no copy of the page in memory and must read the damaged one from the
  // file.
  ComPtr<TDatabase> db = MakeObject<TDatabase>(path);
  ComPtr<IDBQuery> q = NewQuery(*db);
  // The pointer that was changed is that of row 1, so the cell of row 3 is intact and its query
  // must fail nonetheless. The query comes twice, once as the first read of the page and once
  // after other failures.
  for (const char16_t* sql : {u"SELECT X FROM T_DAMAGED WHERE rowid = 3", u"SELECT COUNT(*) FROM T_DAMAGED",
                              u"SELECT X FROM T_DAMAGED WHERE rowid = 3", u"SELECT * FROM T_DAMAGED"}) {
    EXPECT_FALSE(q->Open(sql)) << ToAnsi(sql);
    EXPECT_EQ(LastError(q.get()), u"database disk image is malformed") << ToAnsi(sql);
  }
}

// ---- Waiting for another program's lock ----

// Another program's connection to the file, holding a lock from the start: a read transaction
// (a program reading) or a write one (a program saving).
class TOtherProgram {
 public:
  // BEGIN IMMEDIATE takes the write lock at once. A plain BEGIN locks nothing until the first
  // read, so the SELECT is needed for the read lock. The file must exist already, as the open
  // flags do not allow creating it.
  TOtherProgram(const std::string& path, bool writing) {
    EXPECT_EQ(sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    const char* lock = writing ? "BEGIN IMMEDIATE" : "BEGIN; SELECT COUNT(*) FROM sqlite_master";
    EXPECT_EQ(sqlite3_exec(db_, lock, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db_);
  }
  ~TOtherProgram() {
    // The thread uses db_, so it has to finish before the connection is closed.
    if (releaser_.joinable()) releaser_.join();
    sqlite3_close(db_);  // ends its transaction, if still open
  }
  // A copy would close the same connection a second time.
  TOtherProgram(const TOtherProgram&) = delete;
  TOtherProgram& operator=(const TOtherProgram&) = delete;

  // Ends the transaction after `after`, on a thread of its own.
  void ReleaseAfter(std::chrono::milliseconds after) {
    // May be called once per object: assigning to a thread that is still joinable ends the
    // program. The captured this stays valid because the destructor waits for the thread.
    releaser_ = std::thread([this, after] {
      std::this_thread::sleep_for(after);
      sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    });
  }

 private:
  sqlite3* db_ = nullptr;
  std::thread releaser_;
};

struct TLockCase {
  bool writing;
  const char* why;
};
constexpr TLockCase kLockCases[] = {
    {false, "a reader: the commit waits for its read lock"},
    {true, "a writer: the first write waits for its write lock"},
};

// A lock held for a moment: the save waits for it and goes through.
TEST(DatabaseLocks, ASaveWaitsForALockHeldForAMoment) {
  for (const TLockCase& c : kLockCases) {
    ComPtr<TDatabase> db = TDatabase::OpenTemp();
    EXPECT_EQ(db->BusyTimeout(), TDatabase::kDefaultBusyTimeout);
    ComPtr<IDBQuery> cmd = NewCommand(*db);
    // Has to stay below the default busy timeout, or the save would give up before the lock is
    // released.
    const std::chrono::milliseconds hold(300);
    const auto start = std::chrono::steady_clock::now();
    {
      // The lock is held from the constructor on, before the save begins. The end of the block
      // joins the thread and closes this connection, so the dump below is read without it.
      TOtherProgram other(db->Path(), c.writing);
      other.ReleaseAfter(hold);
      db->BeginTrans();
      EXPECT_TRUE(cmd->ExecSQL(InsertStatus(u"A"))) << c.why << ": " << ToAnsi(LastError(cmd.get()));
      EXPECT_NO_THROW(db->Commit()) << c.why;
    }
    EXPECT_GE(std::chrono::steady_clock::now() - start, hold) << c.why;
    EXPECT_NE(db->DumpFile().find("T:A"), std::string::npos) << c.why;
  }
}

// A lock held beyond the wait: the save fails after it with the database's reason, and nothing
// is kept.
TEST(DatabaseLocks, ALockHeldBeyondTheWaitFailsTheSaveWithTheDatabasesReason) {
  for (const TLockCase& c : kLockCases) {
    ComPtr<TDatabase> db = TDatabase::OpenTemp();
    const std::string before = db->DumpFile();
    const std::chrono::milliseconds wait(200);
    db->SetBusyTimeout(wait);
    ComPtr<IDBQuery> cmd = NewCommand(*db);
    // Declared last, so it is destroyed first and holds its lock through all the checks of the
    // round.
    TOtherProgram other(db->Path(), c.writing);
    const auto start = std::chrono::steady_clock::now();
    db->BeginTrans();
    std::string reason;
    // A writer already stops the insert, which leaves the level open, so it must be rolled back
    // here. A reader stops only the Commit, which closes the level itself and reports by
    // exception.
    if (!cmd->ExecSQL(InsertStatus(u"A"))) {
      reason = ToAnsi(LastError(cmd.get()));
      db->Rollback();
    } else {
      try {
        db->Commit();
      } catch (const Exception& e) {
        reason = ToAnsi(e.Message());
      }
    }
    const auto waited = std::chrono::steady_clock::now() - start;
    // The failed insert gives SQLite's bare text, while Commit adds its own prefix.
    EXPECT_EQ(reason, c.writing ? "database is locked" : "提交事务失败：database is locked") << c.why;
    // The lower bound shows that the save waited its 200 ms before giving up, the upper one that
    // SetBusyTimeout replaced the default.
    EXPECT_GE(waited, wait) << c.why;
    EXPECT_LT(waited, TDatabase::kDefaultBusyTimeout) << c.why << ": the wait set, not the default";
    EXPECT_EQ(db->TransactionDepth(), 0);
    // Can be read although the lock is still held: neither a reader nor a writer that has only
    // begun keeps other connections from reading.
    EXPECT_EQ(db->DumpFile(), before) << c.why;
  }
}

}  // namespace
}  // namespace tarnwick::refhost
