/*
 * Checks how the schedule service stores, loads and calculates donation summaries. The storage
 * tests build a summary by loading it for a person and period, replace its rows, save it, and load
 * it again to compare the rows. They also fix the transaction behaviour, the number of queries a
 * load may cost, and the texts left by failures. The last two tests need no database: they cover
 * the caps that Calculate sets on the rows and the copying of a summary with Assign.
 */
#include "rh_Schedule.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "rh_DBWorld.h"
#include "rh_ErrorInfo.h"

namespace tarnwick::refhost {
namespace {

// Uses EXPECT rather than ASSERT, since a fatal assertion cannot stand in a function that returns
// a value. The row constants below call it during static initialisation.
Currency Amount(const char16_t* text) {
  Currency c;
  EXPECT_TRUE(Currency::TryParse(text, c)) << ToAnsi(text);
  return c;
}

// Two donations with a quote in the texts, so that a text not written as an SQL literal fails.
const TSummaryDetailData kRed{.SZDWMC = u"红十字会'总会",
                              .SZDWNSRSBH = u"53100000500019290X",
                              .JZPZH = u"PZ-001",
                              .JZRQ = u"2024-02-10",
                              .JZJE = Amount(u"5000.25"),
                              .KCBL = 1,
                              .KCQQ = u"2024-01-01",
                              .KCQZ = u"2024-03-31",
                              .SJKCJE = Amount(u"1500.5"),
                              .BZ = u"第一笔"};
// Differs from the first row in KCBL and has an empty BZ, so a round trip also covers an empty
// text.
const TSummaryDetailData kFund{.SZDWMC = u"扶贫基金会",
                               .SZDWNSRSBH = u"53100000500021676K",
                               .JZPZH = u"PZ-002",
                               .JZRQ = u"2024-03-01",
                               .JZJE = Amount(u"800"),
                               .KCBL = 2,
                               .KCQQ = u"2024-01-01",
                               .KCQZ = u"2024-03-31",
                               .SJKCJE = Amount(u"800"),
                               .BZ = u""};

class ScheduleStorage : public ::testing::Test {
 protected:
  IScheduleManager& Mgr() { return w.host.Schedule(); }

  // Returns the concrete class, because the tests reach rows and caps through members such as
  // Details(). The defaults are the kind and the quarter that most tests save under; a test
  // overrides them to show that another key finds nothing.
  ComPtr<TZYKCDJZZCSummaryItem> Load(const WideString& nsrid, int32_t kind = 4,
                                     const WideString& skssqz = u"2024-03-31") {
    ComPtr<IZEV_ZYKCDJZZCSummaryItem> s;
    EXPECT_EQ(Mgr().LoadSummaryItem(s.put(), kind, nsrid, u"2024-01-01", skssqz, 0), 0) << ToAnsi(ErrorText());
    return ComPtr<TZYKCDJZZCSummaryItem>(dynamic_cast<TZYKCDJZZCSummaryItem*>(s.get()));
  }

  // The person's summary of the first quarter with the given rows.
  ComPtr<TZYKCDJZZCSummaryItem> Summary(const WideString& nsrid, const std::vector<TSummaryDetailData>& rows) {
    // Loading first gives the summary its person and period. Clear then drops rows already stored,
    // so the result holds exactly `rows`. Nothing reaches the database until the caller saves it,
    // but the load itself runs on the connection and can use up a statement that a test has set to
    // fail.
    ComPtr<TZYKCDJZZCSummaryItem> s = Load(nsrid);
    s->Details().Clear();
    for (const TSummaryDetailData& r : rows) s->Details().Add(r);
    return s;
  }

  WideString ErrorText() { return ErrorTextOf(Mgr()); }

  // The test framework builds a new fixture object for each test, so no test sees rows that
  // another one saved.
  TDBWorld w;
};

TEST_F(ScheduleStorage, RegisteredByEveryHostUnderItsIdentifier) {
  // Both sides are converted to the same interface, so the comparison is of object identity and
  // not of two base-class addresses.
  EXPECT_EQ(CreatedHostService<IScheduleManager>(w.host).get(), static_cast<IScheduleManager*>(&w.host.Schedule()));
}

TEST_F(ScheduleStorage, SavedSummaryLoadsBackRowByRowUnderItsPersonPeriodAndKind) {
  ASSERT_EQ(Mgr().SaveSummaryItem(Summary(u"N'1", {kRed, kFund}).get(), 4, 1), 0) << ToAnsi(ErrorText());

  ComPtr<TZYKCDJZZCSummaryItem> back = Load(u"N'1");
  EXPECT_EQ(back->NSRID(), u"N'1");
  EXPECT_EQ(back->SKSSQQ(), u"2024-01-01");
  EXPECT_EQ(back->SKSSQZ(), u"2024-03-31");
  EXPECT_EQ(back->Details().Data(), (std::vector<TSummaryDetailData>{kRed, kFund}));
  EXPECT_TRUE(Load(u"N'1", 6)->Details().Data().empty()) << "another schedule kind";
  EXPECT_TRUE(Load(u"N'1", 4, u"2024-06-30")->Details().Data().empty()) << "another period";
  EXPECT_TRUE(Load(u"N2")->Details().Data().empty()) << "another person";
  // The agent is part of the key as well: after switching to 2002, the same person, period and
  // kind give no rows.
  w.host.GlobalAccess().SetKjywrInfo(MakeObject<TKjywrInfo>(2002).get());
  EXPECT_TRUE(Load(u"N'1")->Details().Data().empty()) << "another agent";
  // Switched back before the next save, which would otherwise file the rows under agent 2002.
  w.host.GlobalAccess().SetKjywrInfo(MakeObject<TKjywrInfo>(TDBWorld::kAgent).get());

  // Saving again replaces; an emptied summary leaves no row.
  ASSERT_EQ(Mgr().SaveSummaryItem(Summary(u"N'1", {kFund}).get(), 4, 1), 0);
  EXPECT_EQ(Load(u"N'1")->Details().Data(), (std::vector<TSummaryDetailData>{kFund}));
  ComPtr<TZYKCDJZZCSummaryItem> emptied = Load(u"N'1");
  ComPtr<ISummaryDetails> details;
  emptied->GetDetails(details.put());
  details->Clear();
  ASSERT_EQ(Mgr().SaveSummaryItem(emptied.get(), 4, 1), 0);
  // The whole table is read without a condition, so a row left under any key would show.
  EXPECT_TRUE(w.Select(u"SELECT * FROM ZEV_SCJY_ZYKCDJZZCMXB").empty());
}

TEST_F(ScheduleStorage, SummarySavedInsideTheCallersTransactionGoesWithItsRollback) {
  ASSERT_EQ(Mgr().SaveSummaryItem(Summary(u"N1", {kRed}).get(), 4, 1), 0);

  // Both saves below run inside this open transaction. N1 already has a committed row, so the
  // rollback must bring kRed back for N1 and leave N2 with nothing, which shows that a save
  // commits nothing past its caller.
  w.db->BeginTrans();
  ASSERT_EQ(Mgr().SaveSummaryItem(Summary(u"N1", {kFund}).get(), 4, 1), 0);
  ASSERT_EQ(Mgr().SaveSummaryItem(Summary(u"N2", {kRed, kFund}).get(), 4, 1), 0);
  EXPECT_EQ(w.db->TransactionDepth(), 1) << "the save ends its own level";
  w.db->Rollback();
  EXPECT_EQ(Load(u"N1")->Details().Data(), (std::vector<TSummaryDetailData>{kRed}));
  EXPECT_TRUE(Load(u"N2")->Details().Data().empty());

  // The same nesting with a commit: the row stays once the caller's transaction is committed.
  w.db->BeginTrans();
  ASSERT_EQ(Mgr().SaveSummaryItem(Summary(u"N2", {kFund}).get(), 4, 1), 0);
  w.db->Commit();
  EXPECT_EQ(Load(u"N2")->Details().Data(), (std::vector<TSummaryDetailData>{kFund}));
}

// A declaration's load asks for every investor's summary in turn: one query reads the period,
// and what it read serves the others until anything runs on the connection.
TEST_F(ScheduleStorage, APeriodIsReadOnceAndServedUntilTheConnectionIsUsedAgain) {
  ASSERT_EQ(Mgr().SaveSummaryItem(Summary(u"N1", {kRed}).get(), 4, 1), 0);
  // Saved in the opposite order to the other tests, so the load must keep the order of saving and
  // cannot pass by sorting on a field.
  ASSERT_EQ(Mgr().SaveSummaryItem(Summary(u"N2", {kFund, kRed}).get(), 4, 1), 0);
  ASSERT_EQ(Mgr().SaveSummaryItem(Summary(u"N2", {kFund}).get(), 6, 1), 0);

  const int64_t start = w.db->StatementCount();
  EXPECT_EQ(Load(u"N2")->Details().Data(), (std::vector<TSummaryDetailData>{kFund, kRed}));
  EXPECT_EQ(Load(u"N1")->Details().Data(), (std::vector<TSummaryDetailData>{kRed}));
  // A person without rows is answered from the same read: once the period is known, finding
  // nothing costs no query either.
  EXPECT_TRUE(Load(u"N3")->Details().Data().empty());
  EXPECT_EQ(w.db->StatementCount(), start + 1) << "one query for the period";
  EXPECT_EQ(Load(u"N2", 6)->Details().Data(), (std::vector<TSummaryDetailData>{kFund})) << "another kind, read anew";
  EXPECT_EQ(w.db->StatementCount(), start + 2);

  // Whatever runs on the connection ends what was read: the next call reads anew.
  Load(u"N1");
  // Changes the stored text behind the service. An answer still served from the earlier read would
  // show the old BZ of kRed.
  w.db->Execute("UPDATE ZEV_SCJY_ZYKCDJZZCMXB SET BZ = 'x' WHERE NSRID = 'N1'");
  w.Select(u"SELECT 1");
  EXPECT_EQ(Load(u"N1")->Details().Data().at(0).BZ, u"x");
  // Run in this order, so that the commit and the rollback each close the transaction opened just
  // before them.
  const std::vector<std::function<void()>> uses{
      [&] { w.Select(u"SELECT 1"); }, [&] { w.db->BeginTrans(); }, [&] { w.db->Commit(); },
      [&] { w.db->BeginTrans(); },    [&] { w.db->Rollback(); },
  };
  // In each round the first load fills what is kept, the use must drop it, and the count is taken
  // only after the use. A statement run by the use itself is therefore not counted, and the second
  // load must cost exactly one.
  for (size_t i = 0; i < uses.size(); ++i) {
    Load(u"N1");
    uses[i]();
    const int64_t before = w.db->StatementCount();
    Load(u"N1");
    EXPECT_EQ(w.db->StatementCount(), before + 1) << i;
  }

  // The tests' switch is asked on every call, the query's failure fails the call that made it.
  Load(u"N1");
  // Period and kind are already in memory here, so the failure must also reach a load that needs
  // no query.
  w.host.Schedule().FailSummaryLoads(u"N2", u"测试");
  ComPtr<IZEV_ZYKCDJZZCSummaryItem> s;
  EXPECT_EQ(Mgr().LoadSummaryItem(s.put(), 4, u"N2", u"2024-01-01", u"2024-03-31", 0), -1);
  EXPECT_EQ(ErrorText(), u"读取捐赠扣除明细失败：测试");
  w.host.Schedule().StopFailingSummaryLoads();
  // Kind 6 is asked for because the last successful read was of kind 4. A load of kind 4 could be
  // answered without a statement, and the failure set here would not be met.
  w.db->FailStatement(1);
  EXPECT_EQ(Mgr().LoadSummaryItem(s.put(), 6, u"N2", u"2024-01-01", u"2024-03-31", 0), -1);
  EXPECT_EQ(ErrorText(), u"读取捐赠扣除明细失败：disk I/O error");
}

TEST_F(ScheduleStorage, FailuresAnswerMinusOneWithTheReasonAndStoreNothing) {
  ASSERT_EQ(Mgr().SaveSummaryItem(Summary(u"N1", {kRed}).get(), 4, 1), 0);
  const TDBWorld::Rows before = w.Select(u"SELECT * FROM ZEV_SCJY_ZYKCDJZZCMXB");

  // Built before the failure is armed: the load inside Summary runs a query of its own and would
  // shift the count of statements.
  ComPtr<TZYKCDJZZCSummaryItem> changed = Summary(u"N1", {kFund, kRed});
  w.db->FailStatement(3);  // the delete and the first insert run, the second insert fails
  EXPECT_EQ(Mgr().SaveSummaryItem(changed.get(), 4, 1), -1);
  EXPECT_EQ(ErrorText(), u"保存捐赠扣除明细失败：disk I/O error");
  // The delete had already run when the second insert failed, so equal rows prove that the save
  // was undone as a whole.
  EXPECT_EQ(w.Select(u"SELECT * FROM ZEV_SCJY_ZYKCDJZZCMXB"), before);

  // The Select just above used the connection, so this load has to query and meets the failure.
  w.db->FailStatement(1, u"database is locked");
  ComPtr<IZEV_ZYKCDJZZCSummaryItem> s;
  EXPECT_EQ(Mgr().LoadSummaryItem(s.put(), 4, u"N1", u"2024-01-01", u"2024-03-31", 0), -1);
  EXPECT_EQ(ErrorText(), u"读取捐赠扣除明细失败：database is locked");

  // A summary of no person: nothing to store when empty, refused with rows.
  ComPtr<IZEV_ZYKCDJZZCSummaryItem> fresh;
  Mgr().NewSummaryItem(fresh.put());
  EXPECT_EQ(Mgr().SaveSummaryItem(fresh.get(), 4, 1), 0);
  EXPECT_EQ(ErrorText(), u"");
  dynamic_cast<TZYKCDJZZCSummaryItem*>(fresh.get())->Details().Add(kRed);
  EXPECT_EQ(Mgr().SaveSummaryItem(fresh.get(), 4, 1), -1);
  EXPECT_EQ(ErrorText(), u"捐赠扣除汇总未指定纳税人，无法保存。");
  EXPECT_EQ(Mgr().SaveSummaryItem(nullptr, 4, 1), -1);
  EXPECT_EQ(w.Select(u"SELECT * FROM ZEV_SCJY_ZYKCDJZZCMXB"), before);

  // Comes last, since the service has no database from here on.
  w.host.GlobalAccess().SetDBMechanism(nullptr);
  EXPECT_EQ(Mgr().LoadSummaryItem(s.put(), 4, u"N1", u"2024-01-01", u"2024-03-31", 0), -1);
  EXPECT_EQ(ErrorText(), u"未连接数据库。");
}

// KCBL 2 lets a row count up to the whole base, while 1 and 0 limit it to 30 percent. With a base
// of 10000, a donation of 5000 at KCBL 1 is capped at 3000 and one of 2000 at KCBL 2 counts in
// full, 5000 together. In the second case 1000 and 10000 would make 11000, so the total stops at
// the base. In the third, 30 percent of 333.35 is 100.005, rounded to 100.01 for each row.
TEST(SummaryCaps, EachRowAShareOfTheBaseAndTheTotalAtMostTheBase) {
  struct Row {
    const char16_t* donated;
    int32_t kcbl;
  };
  struct Case {
    const char16_t* base;
    std::vector<Row> rows;
    std::vector<const char16_t*> caps;
    const char16_t* total;
  } cases[] = {
      {u"10000", {{u"5000", 1}, {u"2000", 2}}, {u"3000", u"2000"}, u"5000"},
      {u"10000", {{u"1000", 1}, {u"20000", 2}}, {u"1000", u"10000"}, u"10000"},      // total capped by the base
      {u"333.35", {{u"5000", 1}, {u"5000", 0}}, {u"100.01", u"100.01"}, u"200.02"},  // 100.005 rounds up
      {u"-50", {{u"100", 2}}, {u"0"}, u"0"},                                         // a base below 0 counts as 0
      {u"100", {}, {}, u"0"},
  };
  for (const Case& c : cases) {
    ComPtr<TZYKCDJZZCSummaryItem> s = MakeObject<TZYKCDJZZCSummaryItem>(nullptr);
    for (const Row& r : c.rows) s->Details().Add({.JZJE = Amount(r.donated), .KCBL = r.kcbl});
    // The rows are already in place, so this shows that adding a row calculates nothing.
    EXPECT_EQ(s->GetTotal(), Currency()) << "no cap before the calculation";
    s->Calculate(Amount(c.base));
    for (size_t i = 0; i < c.caps.size(); ++i)
      EXPECT_EQ(s->GetAmount(static_cast<int32_t>(i)), Amount(c.caps[i])) << ToAnsi(c.base) << " row " << i;
    EXPECT_EQ(s->GetAmount(static_cast<int32_t>(c.caps.size())), Currency()) << "outside the rows";
    EXPECT_EQ(s->GetAmount(-1), Currency());
    EXPECT_EQ(s->GetTotal(), Amount(c.total)) << ToAnsi(c.base);
    // For the base of -50 the caps are calculated as if it were 0, yet the recorded value stays
    // -50.
    EXPECT_EQ(s->Bases(), std::vector<Currency>{Amount(c.base)}) << "recorded as handed over";
  }
}

TEST(SummaryCopies, AssignCopiesPersonRowsAndCapsIntoIndependentRows) {
  TRefHost host;
  // Registered so that the copy can later find the person through the NSRID it took over.
  host.TaxNsr().Add(u"N1", u"张三", u"201", u"110101199001011234", u"D1");
  ComPtr<IZEV_ZYKCDJZZCSummaryItem> made;
  host.Schedule().NewSummaryItem(made.put());
  auto* source = dynamic_cast<TZYKCDJZZCSummaryItem*>(made.get());
  ASSERT_NE(source, nullptr);
  source->SetOwner(u"N1", u"2024-01-01", u"2024-03-31");
  source->Details().Add(kRed);
  source->Details().Add(kFund);
  // Calculated before the copy is made, because the caps are among the things Assign must carry
  // over.
  source->Calculate(Amount(u"10000"));

  ComPtr<IZEV_ZYKCDJZZCSummaryItem> copyMade;
  host.Schedule().NewSummaryItem(copyMade.put());
  auto* copy = dynamic_cast<TZYKCDJZZCSummaryItem*>(copyMade.get());
  copy->Assign(source);
  EXPECT_EQ(copy->NSRID(), u"N1");
  EXPECT_EQ(copy->Details().Data(), source->Details().Data());
  // 30 percent of 10000, held by the copy although Calculate never ran on it.
  EXPECT_EQ(copy->GetAmount(0), Amount(u"3000"));
  EXPECT_EQ(copy->GetTotal(), source->GetTotal());
  ComPtr<INsrItem> person;
  copy->GetNsrItem(person.put());
  ASSERT_TRUE(person);
  WideString xm;
  person->GetXM(xm);
  EXPECT_EQ(xm, u"张三");

  copy->Details().Clear();
  EXPECT_EQ(source->Details().GetCount(), 2) << "the copy's rows are its own";
  // Assigning null changes nothing: the person copied earlier is still there.
  copy->Assign(nullptr);
  EXPECT_EQ(copy->NSRID(), u"N1");

  // One detail read through both sets of names gives the same donation.
  ComPtr<ISummaryDetail> d;
  source->Details().GetItem(0, d.put());
  WideString a, b;
  d->GetText26(a);
  d->GetText3(b);
  EXPECT_EQ(a, kRed.SZDWMC);
  EXPECT_EQ(b, a);
  d->GetText25(a);
  d->GetText5(b);
  EXPECT_EQ(a, kRed.JZPZH);
  EXPECT_EQ(b, a);
  EXPECT_EQ(d->GetAmount29(), kRed.JZJE);
  EXPECT_EQ(d->GetAmount7(), kRed.JZJE);
  EXPECT_EQ(d->GetKind30(), 1);
  EXPECT_EQ(d->GetCode8(), 1);
  // This getter gives SJKCJE, which differs from JZJE in this row (1500.5 against 5000.25), so
  // mixing up the two would fail.
  EXPECT_EQ(d->GetAmount(), kRed.SJKCJE);
  // Index 2 is one past the last row. The pointer still held a detail from above, so the call must
  // also reset it to null.
  source->Details().GetItem(2, d.put());
  EXPECT_FALSE(d);
}

}  // namespace
}  // namespace tarnwick::refhost
