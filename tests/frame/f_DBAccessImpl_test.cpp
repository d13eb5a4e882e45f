// The frame's database access inside the reference host: the loading rule, the transaction
// guard, the report of a failed statement and the helpers that raise when the host gives
// nothing.
#include "frame/f_DBAccessIntf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "frame/f_BusinessImpl.h"
#include "frame/f_CommonIntf.h"
#include "frame/f_ErrorInfoImpl.h"
#include "frame/f_ItemsImpl.h"
#include "rh_AppServices.h"
#include "rh_Database.h"
#include "rh_Host.h"
#include "support/t_HostSupport.h"

namespace tarnwick {
namespace {

using refhost::TDatabase;
using refhost::TKjywrInfo;
using refhost::TLogLine;
using refhost::TRefHost;
using testing_support::ErrorLines;
using testing_support::ErrorText;

#define TACCESSROW_PROPS(P) \
  P(Integer, KJYWRID)       \
  P(WideString, NSRID)      \
  P(WideString, MC)         \
  P(Currency, JE)           \
  P(WideString, BZ)

// BZ has no column; the table's LRSJ has no property.
class TAccessRow final : public TBusinessObject {
  TW_PUBLISHED_PLAIN(TAccessRow, TBusinessObject, TACCESSROW_PROPS)
};

// A host with a database of its own holding the fixture table, and the agent 7.
class DBAccessTest : public ::testing::Test {
 protected:
  DBAccessTest() {
    db_->Execute(
        "CREATE TABLE T_DBACCESS (KJYWRID INTEGER NOT NULL, NSRID TEXT NOT NULL, MC TEXT, JE REAL, LRSJ TEXT, "
        "UNIQUE (KJYWRID, NSRID))");
    host_.GlobalAccess().SetDBMechanism(db_.get());
    host_.GlobalAccess().SetKjywrInfo(MakeObject<TKjywrInfo>(7).get());
  }

  int64_t Count() {
    ComPtr<IDBQuery> q = NewQuery();
    EXPECT_TRUE(q->Open(u"SELECT COUNT(*) FROM T_DBACCESS"));
    ComPtr<IDBRecord> rec;
    q->GetRecord(rec.put());
    ComPtr<IDBValue> v;
    rec->GetValue(0, v.put());
    return v->AsInteger();
  }

  static ComPtr<IBusinessObject> MakeRow() {
    ComPtr<TAccessRow> row = NewObject<TAccessRow>();
    row->BZ = u"kept";
    return ComPtr<IBusinessObject>(row->AsBusinessObject());
  }

  static TAccessRow& RowAt(IItems& list, int32_t index) {
    return static_cast<TAccessRow&>(*ItemAs<IBusinessObject>(list, index)->GetObject());
  }

  ComPtr<TDatabase> db_ = TDatabase::OpenTemp();
  TRefHost host_;
};

// ---- The loading rule ----

TEST_F(DBAccessTest, LoaderFillsByColumnNameFromTheCurrentRecordAndSkipsUnknownColumns) {
  db_->Execute(
      "INSERT INTO T_DBACCESS VALUES (7, 'A', 'first', 1.25, '2024-01-01 00:00:00'), "
      "(7, 'B', 'O''Hara', -2.5, 'x'), (7, 'C', '张三', 0, 'y')");
  ComPtr<IDBQuery> query = NewQuery();
  // The alias in small letters still reaches MC; LRSJ has no property and KJYWRID is not selected.
  const AnsiString sql = "SELECT NSRID, MC AS mc, LRSJ, JE FROM T_DBACCESS ORDER BY NSRID";
  ASSERT_TRUE(query->Open(ToWide(sql)));
  query->Next();  // the rows are taken from the current record on

  ComPtr<IItems> list = NewItems();
  list->Add(MakeRow().get());  // what the list held stays
  ASSERT_TRUE(AppendRows(*query, *list, &MakeRow, {"Test.Load", nullptr, sql}));
  ASSERT_EQ(list->GetCount(), 3);
  EXPECT_EQ(RowAt(*list, 0).NSRID, u"");
  const struct {
    const char16_t* nsrid;
    const char16_t* mc;
    Currency je;
  } expected[] = {{u"B", u"O'Hara", Currency::FromRaw(-25000)}, {u"C", u"张三", Currency()}};
  for (int32_t i = 0; i < 2; ++i) {
    const TAccessRow& row = RowAt(*list, i + 1);
    EXPECT_EQ(row.NSRID, expected[i].nsrid);
    EXPECT_EQ(row.MC, expected[i].mc);
    EXPECT_EQ(row.JE, expected[i].je) << i;
    EXPECT_EQ(row.KJYWRID, 0) << "a property without a column is left alone";
    EXPECT_EQ(row.BZ, u"kept");
  }
  EXPECT_TRUE(query->Eof());

  // One object from the current row: the filler follows the query as it moves.
  const AnsiString all = "SELECT * FROM T_DBACCESS ORDER BY NSRID";
  ASSERT_TRUE(query->Open(ToWide(all)));
  TRowFiller filler(*query, {"Test.Load", nullptr, all});
  ComPtr<IBusinessObject> hold = MakeRow();
  TAccessRow& one = static_cast<TAccessRow&>(*hold->GetObject());
  ASSERT_TRUE(filler.Fill(*hold));
  EXPECT_EQ(one.NSRID, u"A");
  EXPECT_EQ(one.JE, Currency::FromRaw(12500));
  query->Next();
  ASSERT_TRUE(filler.Fill(*hold));
  EXPECT_EQ(one.NSRID, u"B");
  EXPECT_EQ(one.KJYWRID, 7);
  EXPECT_EQ(one.BZ, u"kept");
}

TEST_F(DBAccessTest, AStoredNullReadsAsEmptyTextOfItsKindAndFailsAnInteger) {
  db_->Execute("INSERT INTO T_DBACCESS (KJYWRID, NSRID, MC, JE) VALUES (7, 'A', NULL, NULL), (7, 'B', 'b', 2)");
  ComPtr<IErrorInfo> errors = NewErrorInfo();
  // An amount and a text read as their empty text reads: nothing of the row before survives.
  const AnsiString rows = "SELECT * FROM T_DBACCESS ORDER BY NSRID";
  ComPtr<IDBQuery> query = NewQuery();
  ASSERT_TRUE(query->Open(ToWide(rows)));
  ComPtr<IBusinessObject> hold = MakeRow();
  TAccessRow& row = static_cast<TAccessRow&>(*hold->GetObject());
  row.JE = Currency::FromInt(3);
  row.MC = u"old";
  ASSERT_TRUE(TRowFiller(*query, {"Test.Load", errors.get(), rows}).Fill(*hold));
  EXPECT_EQ(row.NSRID, u"A");
  EXPECT_EQ(row.JE, Currency());
  EXPECT_EQ(row.MC, u"");

  // A decimal in an integer column is rounded halves to even.
  for (const auto& [stored, read] : {std::pair{"2.5", 2}, std::pair{"3.5", 4}, std::pair{"-0.5", 0}}) {
    const AnsiString sql = AnsiString("SELECT ") + stored + " AS KJYWRID FROM T_DBACCESS WHERE NSRID = 'A'";
    ASSERT_TRUE(query->Open(ToWide(sql)));
    ASSERT_TRUE(TRowFiller(*query, {"Test.Load", errors.get(), sql}).Fill(*hold));
    EXPECT_EQ(row.KJYWRID, read) << stored;
  }
  EXPECT_EQ(ErrorText(errors.get()), u"");

  // An integer has no empty value: the row fails, named by table, column and person, and the
  // log line masks the person as it masks the statements' texts.
  const struct {
    const char* select;
    const char16_t* message;
    const char16_t* logged;
  } cases[] = {
      {"SELECT NSRID, JE, NULL AS KJYWRID FROM T_DBACCESS WHERE NSRID = 'B'",
       u"读取[T_DBACCESS]失败：纳税人[B]的[KJYWRID]没有值。",
       u"[Test.Load]读取[T_DBACCESS]失败：纳税人[***]的[KJYWRID]没有值。"},
      {"SELECT KJYWRID, JE, NULL AS kjywrid FROM t_dbaccess WHERE NSRID = 'B'",
       u"读取[t_dbaccess]失败：扣缴义务人[7]的[kjywrid]没有值。",
       u"[Test.Load]读取[t_dbaccess]失败：扣缴义务人[7]的[kjywrid]没有值。"},
      {"SELECT NULL AS KJYWRID FROM T_DBACCESS WHERE NSRID = 'B'", u"读取[T_DBACCESS]失败：[KJYWRID]没有值。",
       u"[Test.Load]读取[T_DBACCESS]失败：[KJYWRID]没有值。"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.select);
    errors->Clear();
    host_.Debugger().Clear();
    const AnsiString sql = c.select;
    ASSERT_TRUE(query->Open(ToWide(sql)));
    EXPECT_FALSE(TRowFiller(*query, {"Test.Load", errors.get(), sql}).Fill(*hold));
    EXPECT_EQ(ErrorText(errors.get()), c.message);
    const std::vector<WideString> lines = ErrorLines(host_.Debugger());
    EXPECT_EQ(lines, std::vector<WideString>{c.logged});
  }

  // A list loaded through the procedure of the loaders answers -1 with the message.
  errors->Clear();
  ComPtr<IItems> list = NewItems();
  EXPECT_EQ(LoadScheduleRows(
                "Test.Load", errors.get(), u"查询失败。",
                "SELECT NSRID, CASE NSRID WHEN 'B' THEN NULL ELSE 1 END AS KJYWRID FROM T_DBACCESS ORDER BY NSRID",
                [&]() -> IItems& { return *list; }, &MakeRow),
            -1);
  EXPECT_EQ(ErrorText(errors.get()), u"读取[T_DBACCESS]失败：纳税人[B]的[KJYWRID]没有值。");
}

// The same names in another order, and LRSJ, which TAccessRow lacks.
#define TOTHERROW_PROPS(P) \
  P(WideString, LRSJ)      \
  P(Currency, JE)          \
  P(WideString, MC)        \
  P(WideString, NSRID)

class TOtherRow final : public TBusinessObject {
  TW_PUBLISHED_PLAIN(TOtherRow, TBusinessObject, TOTHERROW_PROPS)
};

// The loading rule spelt out column by column and by name, as the filler is to apply it.
void FillByName(IDBQuery& query, IBusinessObject& row) {
  ComPtr<IDBFields> fields;
  query.GetFields(fields.put());
  ComPtr<IDBRecord> record;
  query.GetRecord(record.put());
  for (int32_t i = 0; i < query.GetFieldCount(); ++i) {
    ComPtr<IDBField> field;
    fields->GetField(i, field.put());
    WideString name, text;
    field->GetFieldName(name);
    if (!row.HasProp(name)) continue;
    ComPtr<IDBValue> value;
    record->GetValue(i, value.put());
    value->AsString(text);
    // No integer column of the fixture is NULL; an empty amount reads as empty text does.
    row.SetPropTextByName(name, text);
  }
}

TEST_F(DBAccessTest, FillerResolvingColumnsOncePerClassFillsAsTheRuleByName) {
  db_->Execute(
      "INSERT INTO T_DBACCESS VALUES (7, 'A', 'first', 1.25, 'l1'), (7, 'B', NULL, NULL, 'lb'), "
      "(7, 'C', '张三', -0.5, 'l3'), (7, 'D', 'd', 4, 'l4'), (7, 'E', 'e', 5, 'l5')");
  // A row on its class's properties in reverse order: its indices are not the class's.
  const TBusinessObjectClass& cls = TAccessRow::StaticClass();
  std::vector<const TPropInfo*> reversed(cls.PropList(), cls.PropList() + cls.PropCount());
  std::reverse(reversed.begin(), reversed.end());
  const std::function<ComPtr<IBusinessObject>()> makers[] = {
      [] { return MakeRow(); },
      [] { return ComPtr<IBusinessObject>(NewObject<TOtherRow>()->AsBusinessObject()); },
      [] { return MakeRow(); },
      [&] { return cls.CreateWithPropList(static_cast<int32_t>(reversed.size()), reversed.data()); },
      [] { return ComPtr<IBusinessObject>(NewObject<TOtherRow>()->AsBusinessObject()); },
  };
  // MC twice (the later column wins, by position), LRSJ only for TOtherRow, a NULL amount.
  ComPtr<IDBQuery> query = NewQuery();
  const AnsiString sql = "SELECT NSRID, MC, JE, LRSJ, LRSJ AS mc, KJYWRID FROM T_DBACCESS ORDER BY NSRID";
  ASSERT_TRUE(query->Open(ToWide(sql)));
  TRowFiller filler(*query, {"Test.Load", nullptr, sql});
  for (const auto& make : makers) {
    ASSERT_FALSE(query->Eof());
    ComPtr<IBusinessObject> filled = make(), expected = make();
    for (IBusinessObject* row : {filled.get(), expected.get()}) row->SetPropTextByName(u"JE", u"9.5");
    ASSERT_TRUE(filler.Fill(*filled));
    FillByName(*query, *expected);
    ASSERT_EQ(filled->GetPropCount(), expected->GetPropCount());
    for (int32_t i = 0; i < filled->GetPropCount(); ++i) {
      WideString name, mine, theirs;
      filled->GetPropName(i, name);
      filled->GetPropText(i, mine);
      expected->GetPropText(i, theirs);
      EXPECT_EQ(ToAnsi(mine), ToAnsi(theirs)) << ToAnsi(filled->GetObject()->ClassName()) << "." << ToAnsi(name);
    }
    query->Next();
  }
  // The rule itself, once: the later MC column and the NULL amount read as 0.
  const AnsiString one = "SELECT NSRID, MC, JE, LRSJ AS mc FROM T_DBACCESS WHERE NSRID = 'B'";
  ASSERT_TRUE(query->Open(ToWide(one)));
  ComPtr<TOtherRow> other = NewObject<TOtherRow>();
  other->JE = Currency::FromInt(9);
  ASSERT_TRUE(TRowFiller(*query, {"Test.Load", nullptr, one}).Fill(*other->AsBusinessObject()));
  EXPECT_EQ(other->MC, u"lb");
  EXPECT_EQ(other->JE, Currency());
  EXPECT_EQ(other->NSRID, u"B");
}

// ---- The transaction guard ----

TEST_F(DBAccessTest, TransactionGuardRollsBackOnEveryWayOutUnlessCommitted) {
  const struct {
    const char* way;
    std::function<void(TDBTransaction&)> leave;
    int64_t kept;
  } cases[] = {
      {"committed", [](TDBTransaction& t) { t.Commit(); }, 1},
      {"left without a commit", [](TDBTransaction&) {}, 0},
      {"rolled back", [](TDBTransaction& t) { t.Rollback(); }, 0},
      {"left by an exception", [](TDBTransaction&) { throw Exception(WideString(u"boom")); }, 0},
  };
  for (const auto& c : cases) {
    db_->Execute("DELETE FROM T_DBACCESS");
    try {
      TDBTransaction transaction(*HostDatabase());
      ASSERT_TRUE(NewCommand()->ExecSQL(u"INSERT INTO T_DBACCESS (KJYWRID, NSRID) VALUES (7, 'A')"));
      c.leave(transaction);
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), u"boom") << c.way << ": the guard lets the exception pass";
    }
    EXPECT_EQ(db_->TransactionDepth(), 0) << c.way;
    EXPECT_EQ(Count(), c.kept) << c.way;
  }

  // Nested in the caller's transaction: only the guard's own work goes.
  db_->BeginTrans();
  ASSERT_TRUE(NewCommand()->ExecSQL(u"INSERT INTO T_DBACCESS (KJYWRID, NSRID) VALUES (7, 'OUTER')"));
  try {
    TDBTransaction transaction(*HostDatabase());
    ASSERT_TRUE(NewCommand()->ExecSQL(u"INSERT INTO T_DBACCESS (KJYWRID, NSRID) VALUES (7, 'INNER')"));
    throw Exception(WideString(u"boom"));
  } catch (const Exception&) {}
  EXPECT_EQ(db_->TransactionDepth(), 1) << "the caller's transaction stays open";
  db_->Commit();
  EXPECT_EQ(Count(), 1) << "the caller's row alone";
}

// ---- A failed statement ----

TEST_F(DBAccessTest, FailedStatementIsReportedAndLoggedWithItsTextsMasked) {
  const AnsiString sql =
      FormatSQL("INSERT INTO T_DBACCESS (KJYWRID, NSRID, MC) VALUES (%d, %q, %q)", {7, "110101199001011234", "O'Hara"});
  for (bool withErrors : {true, false}) {
    host_.Debugger().Clear();
    ComPtr<IErrorInfo> errors = NewErrorInfo();
    ComPtr<IDBQuery> command = NewCommand();
    db_->FailStatement(1, u"database is locked");
    ASSERT_FALSE(command->ExecSQL(ToWide(sql)));
    ReportFailedStatement("TAccess.Save", withErrors ? errors.get() : nullptr, u"保存失败。", sql, *command);

    const auto entries = TRefHost::Entries(errors.get());
    if (withErrors) {
      ASSERT_EQ(entries.size(), 1u);
      EXPECT_EQ(entries[0], std::make_tuple(false, kErrBusiness, WideString(u"保存失败。")));
    } else {
      EXPECT_TRUE(entries.empty());
    }
    const std::vector<TLogLine>& lines = host_.Debugger().Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].kind, TLogLine::Kind::ErrorW);
    EXPECT_EQ(lines[0].text,
              u"[TAccess.Save]保存失败。INSERT INTO T_DBACCESS (KJYWRID, NSRID, MC) VALUES (7, '***', '***')");
    EXPECT_EQ(lines[0].extra, u"database is locked") << "the database's reason is the extra text";
  }
}

// ---- A refused transaction ----

// A busy database refuses the guard's Commit: the refusal comes back as text, nothing is kept,
// and the report reads like that of a failed statement.
TEST_F(DBAccessTest, RefusedTransactionStepAnswersTheHostsReasonAndIsReportedWithIt) {
  EXPECT_EQ(TransactionRefusal([] {}), std::nullopt);
  EXPECT_EQ(TransactionRefusal([] { throw 42; }), WideString(u"unknown exception")) << "a foreign exception too";

  db_->HoldReadLock(true);
  std::optional<WideString> reason;
  {
    TDBTransaction transaction(*HostDatabase());
    ASSERT_TRUE(NewCommand()->ExecSQL(u"INSERT INTO T_DBACCESS (KJYWRID, NSRID) VALUES (7, 'A')"));
    reason = TransactionRefusal([&] { transaction.Commit(); });
  }
  db_->HoldReadLock(false);
  EXPECT_EQ(reason, WideString(u"提交事务失败：database is locked"));
  EXPECT_EQ(db_->TransactionDepth(), 0);
  EXPECT_EQ(Count(), 0);

  for (bool withErrors : {true, false}) {
    host_.Debugger().Clear();
    ComPtr<IErrorInfo> errors = NewErrorInfo();
    ReportRefusedTransaction("TAccess.Save", withErrors ? errors.get() : nullptr, u"保存失败：" + *reason, *reason);
    const auto entries = TRefHost::Entries(errors.get());
    if (withErrors) {
      ASSERT_EQ(entries.size(), 1u);
      EXPECT_EQ(entries[0], std::make_tuple(false, kErrBusiness, u"保存失败：" + *reason));
    } else {
      EXPECT_TRUE(entries.empty());
    }
    const std::vector<TLogLine>& lines = host_.Debugger().Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].kind, TLogLine::Kind::ErrorW);
    EXPECT_EQ(lines[0].text, u"[TAccess.Save]保存失败：提交事务失败：database is locked");
    EXPECT_EQ(lines[0].extra, *reason);
  }
}

// ---- What the host does not give ----

// A connection that makes no statement objects.
class TNoStatements final : public TInterfacedImpl<IDBMechanism> {
 public:
  void CreateQuery(int32_t, IDBQuery** out) override { *out = nullptr; }
  void CreateCommand(int32_t, IDBQuery** out) override { *out = nullptr; }
  void BeginTrans() override {}
  void Commit() override {}
  void Rollback() override {}
};

TEST_F(DBAccessTest, HelpersRaiseWhenTheHostGivesNothing) {
  EXPECT_EQ(CurrentKJYWRID(), 7);
  EXPECT_EQ(HostDatabase().get(), static_cast<IDBMechanism*>(db_.get()));

  ComPtr<TNoStatements> empty = MakeObject<TNoStatements>();
  const struct {
    const char* what;
    std::function<void()> setUp;
    std::function<void()> call;
    const char16_t* message;
  } cases[] = {
      {"connection", [&] { host_.GlobalAccess().SetDBMechanism(nullptr); }, [] { HostDatabase(); },
       u"未取得数据库访问接口。"},
      {"query without connection", [&] { host_.GlobalAccess().SetDBMechanism(nullptr); }, [] { NewQuery(); },
       u"未取得数据库访问接口。"},
      {"query", [&] { host_.GlobalAccess().SetDBMechanism(empty.get()); }, [] { NewQuery(); }, u"创建数据库查询失败。"},
      {"command", [&] { host_.GlobalAccess().SetDBMechanism(empty.get()); }, [] { NewCommand(); },
       u"创建数据库命令失败。"},
      {"agent", [&] { host_.GlobalAccess().SetKjywrInfo(nullptr); }, [] { CurrentKJYWRID(); },
       u"未取得当前扣缴义务人信息。"},
      {"agent that raises", [&] { host_.GlobalAccess().SetKjywrInfoRaises(true); }, [] { CurrentKJYWRID(); },
       u"未取得当前扣缴义务人信息。"},
  };
  for (const auto& c : cases) {
    c.setUp();
    try {
      c.call();
      ADD_FAILURE() << c.what << ": no exception";
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), c.message) << c.what;
    }
    host_.GlobalAccess().SetDBMechanism(db_.get());
    host_.GlobalAccess().SetKjywrInfo(MakeObject<TKjywrInfo>(7).get());
    host_.GlobalAccess().SetKjywrInfoRaises(false);
  }
}

// ---- The row writer and the key of a person's rows ----

#define TWRITTENROW_PROPS(P) \
  P(Integer, BBLB)           \
  P(WideString, NSRID)       \
  P(WideString, SKSSQQ)      \
  P(WideString, SKSSQZ)      \
  P(WideString, MC)          \
  P(Currency, JE)            \
  P(Currency, BL)            \
  P(Double, XS)              \
  P(Boolean, SFBZ)

class TWrittenRow final : public TBusinessObject {
  TW_PUBLISHED_PLAIN(TWrittenRow, TBusinessObject, TWRITTENROW_PROPS)
};

const TRowWriter kWritten("INSERT INTO", "T_WRITTEN",
                          {{"KJYWRID"}, {"NSRID"}, {"mc"}, {"JE"}, {"BL", "%16.4f"}, {"XS"}, {"SFBZ"}, {"BBLB"}});

TEST(RowWriter, EachValueByNameInTheFormOfItsKindAndKeysFromTheSaver) {
  ComPtr<TWrittenRow> row = NewObject<TWrittenRow>();
  row->NSRID = u"P1";
  row->MC = u"O'Neil";
  row->JE = Currency::FromRaw(12345);  // 1.2345: two decimals, halves away from zero
  row->BL = Currency::FromRaw(5);      // 0.0005 at four decimals
  row->XS = 0.25;
  row->SFBZ = true;
  row->BBLB = 2;
  EXPECT_EQ(kWritten.Statement(*row, {{"KJYWRID", 1001}, {"NSRID", WideString(u"P2")}}),
            " INSERT INTO T_WRITTEN(KJYWRID, NSRID, mc, JE, BL, XS, SFBZ, BBLB) VALUES(1001, 'P2', 'O''Neil',"
            "             1.23,           0.0005,           0.2500, 1, 2) ");
  // A column without a property of its name, and no key for it, is a fault of the saver.
  EXPECT_THROW(kWritten.Statement(*row), Exception);
}

TEST(PersonKey, TheSaveAfterADeleteWritesUnderTheDeletedKeyOnceAndOtherwiseUnderTheRowsOwn) {
  ComPtr<IItems> rows = NewItems();
  ComPtr<TWrittenRow> keyless = NewObject<TWrittenRow>();
  rows->Add(static_cast<IBusinessObject*>(keyless.get()));
  rows->Add(nullptr);
  TDeletedKey deleted;
  deleted.Deleted(TPersonKey{1001, u"P1", u"2024-01-01", u"2024-03-31", 1});
  // Another agent's delete is none of this save's: the keyless row then has no key.
  EXPECT_EQ(deleted.TakeFor(rows.get(), 1002).FailedRow, 1);

  deleted.Deleted(TPersonKey{1001, u"P1", u"2024-01-01", u"2024-03-31", 1});
  TDeletedKey::TRowKeys keys = deleted.TakeFor(rows.get(), 1001);
  ASSERT_EQ(keys.FailedRow, 0);
  ASSERT_EQ(keys.Keys.size(), 2u);
  ASSERT_TRUE(keys.Keys[0]);
  EXPECT_EQ(keys.Keys[0]->NSRID, u"P1");
  EXPECT_FALSE(keys.Keys[1]);
  // Taken once: the next save without a delete needs the rows' own whole keys.
  EXPECT_EQ(deleted.TakeFor(rows.get(), 1001).FailedRow, 1);
  keyless->NSRID = u"P3";
  keyless->SKSSQQ = u"2024-04-01";
  keyless->SKSSQZ = u"2024-06-30";
  keyless->BBLB = 1;
  keys = deleted.TakeFor(rows.get(), 1001);
  ASSERT_EQ(keys.FailedRow, 0);
  EXPECT_EQ(keys.Keys[0]->NSRID, u"P3");
  EXPECT_EQ(keys.Keys[0]->KJYWRID, 1001);
}

// A delete inside the library's transactions serves a save only while their outermost one is
// open; once that has ended, however it ended, a save writes each row under its own key. A
// delete with no transaction of the library open serves the next save, whatever ran between.
TEST_F(DBAccessTest, ADeleteInsideTheLibrarysTransactionServesSavesOnlyUntilTheOutermostEnds) {
  ComPtr<IItems> rows = NewItems();
  ComPtr<TWrittenRow> own = NewObject<TWrittenRow>();
  own->NSRID = u"P3";
  own->SKSSQQ = u"2024-04-01";
  own->SKSSQZ = u"2024-06-30";
  own->BBLB = 1;
  rows->Add(static_cast<IBusinessObject*>(own.get()));
  const TPersonKey p1{7, u"P1", u"2024-01-01", u"2024-03-31", 1};
  auto keyOfSave = [&](TDeletedKey& deleted) {
    const TDeletedKey::TRowKeys keys = deleted.TakeFor(rows.get(), 7);
    EXPECT_EQ(keys.FailedRow, 0);
    return keys.Keys.at(0) ? keys.Keys[0]->NSRID : WideString(u"none");
  };

  const struct {
    const char* way;
    std::function<void(TDBTransaction&)> end;
  } ends[] = {
      {"committed", [](TDBTransaction& t) { t.Commit(); }},
      {"rolled back", [](TDBTransaction& t) { t.Rollback(); }},
      {"left", [](TDBTransaction&) {}},
  };
  for (const auto& e : ends) {
    SCOPED_TRACE(e.way);
    TDeletedKey deleted;
    {
      TDBTransaction outer(*HostDatabase());
      {
        TDBTransaction inner(*HostDatabase());
        deleted.Deleted(p1);
        e.end(inner);
      }
      EXPECT_EQ(keyOfSave(deleted), u"P1") << "an inner level ended, the outermost is open";
      deleted.Deleted(p1);
      e.end(outer);
    }
    EXPECT_EQ(keyOfSave(deleted), u"P3");
  }
  // A commit the host refuses closes the level too.
  {
    TDeletedKey deleted;
    std::optional<TDBTransaction> refused;
    refused.emplace(*HostDatabase());
    deleted.Deleted(p1);
    db_->HoldReadLock(true);
    ASSERT_TRUE(NewCommand()->ExecSQL(u"INSERT INTO T_DBACCESS (KJYWRID, NSRID) VALUES (7, 'W')"));
    EXPECT_TRUE(TransactionRefusal([&] { refused->Commit(); }));
    db_->HoldReadLock(false);
    EXPECT_EQ(keyOfSave(deleted), u"P3");
  }

  TDeletedKey deleted;
  deleted.Deleted(p1);
  TDBTransaction(*HostDatabase()).Commit();
  EXPECT_EQ(keyOfSave(deleted), u"P1") << "deleted outside: the very next save";
  EXPECT_EQ(db_->TransactionDepth(), 0);
}

// ---- The statement procedures ----

// A save whose Commit the host refuses (a second program reading the database keeps it busy),
// or whose transaction it refuses to begin (inside a caller's transaction that the database has
// rolled back by itself), answers -1 with the failure and the host's reason, logs that reason
// under the method, and keeps none of its rows.
TEST_F(DBAccessTest, InsertScheduleRowsAnswersARefusedTransactionWithTheReasonAndKeepsNothing) {
  for (const testing_support::TRefusal& r : testing_support::TransactionRefusals()) {
    host_.Debugger().Clear();
    ComPtr<IErrorInfo> errors = NewErrorInfo();
    r.refuse(*db_);
    EXPECT_EQ(InsertScheduleRows("TAccess.Save", errors.get(), u"保存失败。", 2,
                                 [](int32_t i) -> std::optional<AnsiString> {
                                   return "INSERT INTO T_DBACCESS (KJYWRID, NSRID) VALUES (7, 'P" + std::to_string(i) +
                                          "')";
                                 }),
              -1)
        << r.what;
    r.release(*db_);
    EXPECT_EQ(TRefHost::Entries(errors.get()), (std::vector<std::tuple<bool, int32_t, WideString>>{
                                                   {false, kErrBusiness, u"保存失败：" + WideString(r.reason)}}))
        << r.what;
    EXPECT_EQ(db_->TransactionDepth(), 0) << r.what;
    EXPECT_EQ(Count(), 0) << r.what;
    bool logged = false;
    for (const TLogLine& l : host_.Debugger().Lines())
      logged = logged || (l.text.starts_with(u"[TAccess.Save]") && l.extra == r.reason);
    EXPECT_TRUE(logged) << r.what << ": the reason is logged";
  }
}

}  // namespace
}  // namespace tarnwick
