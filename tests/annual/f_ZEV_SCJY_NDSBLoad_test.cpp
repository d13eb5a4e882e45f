// Loading a saved annual declaration from the host's tables: every stored property and every
// schedule of the enterprise row and the investors, the loss make-up lines in year order, the
// declaration status of the annual kind and its locks, failures by statement, the backed-up
// enterprise row of a correction; and the stored rows against the host's schema.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "annual/t_NDSBWorld.h"

namespace tarnwick {
namespace {

using annual_testing::At;
using annual_testing::ExpectSameStored;
using annual_testing::Held;
using annual_testing::NewLine;
using annual_testing::TKey;
using annual_testing::TNDSBWorld;
using testing_support::ErrorEntries;
using testing_support::ErrorLines;
using testing_support::ErrorText;
using testing_support::PropNames;
using testing_support::TableColumns;

// Status and the raw ZEV_SCJY_JMSXB insert spell this period and the agent 1001 out again as SQL
// text, so a change here has to be made there too, or those rows will belong to another
// declaration.
const WideString kQ = u"2023-01-01";
const WideString kZ = u"2023-12-31";
const WideString kAgent = u"1001";

const testing_support::TDeclaredPeriod kPeriod{kQ, kZ, 2, 6};

// Holds what is stored for one investor and then what the load should give back. Status splices
// the two status texts as they stand into its VALUES list, so each must hold exactly two SQL
// values.
struct TInvestor {
  const char16_t* nsrid;
  int32_t reductions;
  const char* annual;   // the ZEV_SCJY_SBZB row of BBLB 2 as "SBLX, SBZT"; nil: none
  const char* prepaid;  // the row of BBLB 1; it never counts here
  int32_t sblx, sbzt;   // as loaded
  bool locked;
};

// The apostrophe in N'1 breaks a query that pastes the number in unescaped. N2's prepayment record
// would give 1, 4 and a lock if BBLB were ignored; with no row of BBLB 2 the expected status is 0,
// 1 and unlocked. The reductions add up to 2 + 1 + 0 + 0 = 3, the total checked after the load.
const TInvestor kInvestors[] = {
    {u"N'1", 2, "1, 2", "0, 1", 1, 2, true},    // a correction awaiting feedback
    {u"N2", 1, nullptr, "1, 4", 0, 1, false},   // only a prepayment record
    {u"N3", 0, "0, 4", nullptr, 0, 4, true},    // declared
    {u"N4", 0, nullptr, nullptr, 0, 1, false},  // no record at all
};

// The years of the stored loss make-up lines, written out of year order.
const char16_t* const kLineYears[] = {u"2021", u"2023", u"2018", u"2022"};

// StoreDeclaration fills the tables and returns the objects it wrote; a test then loads and
// compares what the manager holds with them. The test framework builds a new fixture for each
// test, so each works on its own w.
class NDSBLoad : public ::testing::Test {
 protected:
  // The objects as written, kept as expected values. The entries of investors and schedules follow
  // the order of kInvestors, so index i means the same investor in all three.
  struct TStored {
    ComPtr<INDSBQYItem> qy;
    std::vector<ComPtr<IMBYQNDKSItem>> lines;  // by year
    testing_support::TStoredIncome income;
    std::vector<ComPtr<INDSBTZZItem>> investors;
    std::vector<testing_support::TStoredPerson> schedules;
  };

  static std::string Status(const WideString& nsrid, int32_t bblb, const char* values) {
    return "INSERT INTO ZEV_SCJY_SBZB (KJYWRID, NSRID, SKSSQQ, SKSSQZ, BBLB, SBLX, SBZT) VALUES (1001, " +
           TNDSBWorld::Quoted(nsrid) + ", '2023-01-01', '2023-12-31', " + std::to_string(bblb) + ", " + values + ")";
  }
  // Writes the 2023 declaration together with rows the load has to leave out: a loss line of 2022,
  // rows of a person X and prepayment rows of investors. A condition dropped from a query then
  // shows as an extra row or a wrong value.
  TStored StoreDeclaration() {
    TStored s;
    w.Exec("BEGIN");
    // Made with a New method, not taken from the getter, so that the manager's own row has to get
    // its values from the tables.
    s.qy = Held(*w.mgr, &INDSBManager::NewNDSBQYItem);
    w.Store("ZEV_SCJY_NDSB_QYXX", *s.qy, 1, {{"KJYWRID", kAgent}, {"SKSSQQ", kQ}, {"SKSSQZ", kZ}});
    int32_t seed = 2;
    for (const char16_t* year : kLineYears) {
      ComPtr<IMBYQNDKSItem> line = NewLine();
      w.Store("ZEV_SCJY_MBYQNDKCFB", *line, seed++,
              {{"KJYWRID", kAgent}, {"SKSSQQ", kQ}, {"SKSSQZ", kZ}, {"MBND", year}});
      s.lines.push_back(line);
    }
    // The years were written as 2021, 2023, 2018, 2022; sorting gives 2018, 2021, 2022, 2023, the
    // order the load must return, so both lists can be compared by index. Comparing MBND as text
    // works because all the years have four digits.
    std::sort(s.lines.begin(), s.lines.end(), [](const auto& a, const auto& b) {
      return TextOf(*a, &IMBYQNDKSItem::GetMBND) < TextOf(*b, &IMBYQNDKSItem::GetMBND);
    });
    // A line of another year is not the declaration's.
    w.Store("ZEV_SCJY_MBYQNDKCFB", *NewLine(), 9,
            {{"KJYWRID", kAgent}, {"SKSSQQ", u"2022-01-01"}, {"SKSSQZ", u"2022-12-31"}, {"MBND", u"2019"}});

    s.income = w.StoreIncome(kPeriod, 10);

    ComPtr<IJMSXManager> jmsx = GetJMSXManager();
    seed = 20;
    for (const TInvestor& inv : kInvestors) {
      ComPtr<INDSBTZZItem> row = Held(*w.mgr, &INDSBManager::NewNDSBTZZItem);
      w.Store("ZEV_SCJY_NDSB_TZZXX", *row, seed++,
              {{"KJYWRID", kAgent}, {"NSRID", inv.nsrid}, {"SKSSQQ", kQ}, {"SKSSQZ", kZ}});
      s.investors.push_back(row);
      // BBLB 2 is the annual record and BBLB 1 the prepayment's. N4 has neither and so gets no
      // status row at all, which tests the default status.
      if (inv.annual) w.Exec(Status(inv.nsrid, 2, inv.annual));
      if (inv.prepaid) w.Exec(Status(inv.nsrid, 1, inv.prepaid));
      s.schedules.push_back(w.StorePerson(inv.nsrid, kPeriod, inv.reductions, seed));
      w.Exec(TNDSBWorld::Donation(inv.nsrid, kPeriod, 4, "7"));  // the prepayment's summary is not the annual one
    }
    // Rows of a person who is no investor, and of the prepayment kind.
    w.Store("ZEV_SCJY_JMSXB", *Held(*jmsx, &IJMSXManager::NewJMSXItem), 90, TNDSBWorld::PersonKeys(u"X", kPeriod));
    w.Store("ZEV_SCJY_SYYLBXMXB", *Held(*GetSYYLBXManager(), &ISYYLBXManager::NewSYYLBXItem), 91,
            TNDSBWorld::PersonKeys(u"X", kPeriod));
    // N2 is an investor with one annual reduction, so reading this row of BBLB 1 as well would
    // make the total 4 instead of 3.
    w.Exec(
        "INSERT INTO ZEV_SCJY_JMSXB (KJYWRID, NSRID, SKSSQQ, SKSSQZ, BBLB, JMSE) VALUES "
        "(1001, 'N2', '2023-01-01', '2023-12-31', 1, 1)");
    w.Exec("COMMIT");
    return s;
  }

  // Asks the manager anew on each call, so a pointer taken before a load can be compared with one
  // taken after it.
  ComPtr<INDSBQYItem> Enterprise() { return Held(*w.mgr, &INDSBManager::GetNDSBQYItem); }
  ComPtr<INDSBTZZItems> Investors() { return Held(*w.mgr, &INDSBManager::GetNDSBTZZItems); }

  TNDSBWorld w;
};

TEST_F(NDSBLoad, EveryStoredPropertyAndScheduleWithTheAnnualStatusIntoTheHeldObjects) {
  const TStored s = StoreDeclaration();
  // Both pointers are taken before the load because it must fill the existing objects and not put
  // new ones in their place.
  const ComPtr<INDSBQYItem> heldRow = Enterprise();
  const ComPtr<INDSBTZZItems> heldList = Investors();
  ASSERT_EQ(w.mgr->LoadNDSBData(kQ, kZ), 0) << ToAnsi(ErrorText(w.mgr->FErrorInfo.get()));
  EXPECT_EQ(ErrorText(w.mgr->FErrorInfo.get()), u"");

  ComPtr<INDSBQYItem> qy = Enterprise();
  EXPECT_EQ(qy.get(), heldRow.get()) << "the row is filled in place";
  ExpectSameStored(*s.qy, *qy, "ZEV_SCJY_NDSB_QYXX");
  for (const char16_t* unstored : {u"NSTZZJE_CGGDBZDXMJEHJ", u"NSTZZJE_BYXKCDXMJEHJ", u"MBYQNDKSSX", u"JBZSLX"})
    EXPECT_EQ(testing_support::PropText(*qy, unstored), testing_support::PropText(*heldRow, unstored));
  EXPECT_EQ(qy->GetJBZSLX(), 0) << "not stored";

  ComPtr<IMBYQNDKSItems> lines = Held(*qy, &INDSBQYItem::GetMBYQNDKSItems);
  ASSERT_EQ(lines->GetCount(), static_cast<int32_t>(std::size(kLineYears)));
  for (int32_t i = 0; i < lines->GetCount(); ++i) {
    SCOPED_TRACE(i);
    ComPtr<IMBYQNDKSItem> line = At<IMBYQNDKSItem>(*lines, i);
    EXPECT_EQ(TextOf(*line, &IMBYQNDKSItem::GetMBND), TextOf(*s.lines[i], &IMBYQNDKSItem::GetMBND)) << "by MBND";
    ExpectSameStored(*s.lines[i], *line, "ZEV_SCJY_MBYQNDKCFB");
  }
  testing_support::ExpectIncome(*qy, s.income);

  ComPtr<INDSBTZZItems> investors = Investors();
  EXPECT_EQ(investors.get(), heldList.get()) << "the list is filled in place";
  ASSERT_EQ(investors->GetCount(), static_cast<int32_t>(std::size(kInvestors)));
  int32_t reductions = 0;
  for (size_t i = 0; i < std::size(kInvestors); ++i) {
    const TInvestor& inv = kInvestors[i];
    SCOPED_TRACE(ToAnsi(inv.nsrid));
    ComPtr<INDSBTZZItem> row;
    // Looked up by NSRID, so the test does not depend on the order in which the investors come
    // back.
    investors->FindByNSRID(inv.nsrid, row.put());
    ASSERT_TRUE(row);
    ExpectSameStored(*s.investors[i], *row, "ZEV_SCJY_NDSB_TZZXX");
    // The status comes from ZEV_SCJY_SBZB, not from the investor's own table. In these cases SBZT
    // 2 and 4 lock the row and SBZT 1 does not.
    EXPECT_EQ(row->GetSBLX(), inv.sblx);
    EXPECT_EQ(row->GetSBZT(), inv.sbzt);
    EXPECT_EQ(row->SBLock(), inv.locked);
    EXPECT_EQ(row->GetUPDATESTATUS(), 0) << "as stored";

    testing_support::ExpectPersonSchedules(*row, s.schedules[i]);
    reductions += Held(*row, &INDSBTZZItem::GetJMSXItems)->GetCount();
  }
  EXPECT_EQ(reductions, 3) << "the reduction of a person who is no investor is dropped";
}

TEST_F(NDSBLoad, AnEmptyPeriodTextFailsSilentlyAndAPeriodWithoutRowsKeepsTheFigures) {
  const TStored s = StoreDeclaration();
  // An empty bound gives -1 without an error entry, so the caller has just the return value to go
  // by.
  EXPECT_EQ(w.mgr->LoadNDSBData(u"", kZ), -1);
  EXPECT_EQ(w.mgr->LoadNDSBData(kQ, u""), -1);
  EXPECT_TRUE(ErrorEntries(*w.mgr).empty());

  // Gives the held objects figures and lines first; without it the checks after the 2024 load
  // would have nothing to keep or to empty.
  ASSERT_EQ(w.mgr->LoadNDSBData(kQ, kZ), 0);
  ASSERT_EQ(w.mgr->LoadNDSBData(u"2024-01-01", u"2024-12-31"), 0);
  EXPECT_EQ(Enterprise()->GetSRZE(), s.qy->GetSRZE()) << "no stored row: the values stay";
  EXPECT_EQ(Investors()->GetCount(), 0);
  EXPECT_EQ(Held(*Enterprise(), &INDSBQYItem::GetMBYQNDKSItems)->GetCount(), 0) << "not prefilled";
  EXPECT_EQ(Held(*Enterprise(), &INDSBQYItem::GetSRMSSXItems)->GetCount(), 0);
}

TEST_F(NDSBLoad, AFailedStatementNamesWhatCouldNotBeReadAndLogsItMasked) {
  StoreDeclaration();
  // The numbers pin the order of the queries: the enterprise row is first, its loss lines second,
  // the investors sixth and their reductions seventh. A query added or moved in the load shifts
  // them, and this table has to follow.
  const struct {
    int32_t statement;  // the n-th statement of the load fails
    const char16_t* message;
    const char16_t* method;
  } cases[] = {
      {1, u"查询年度汇缴申报企业信息失败。", u"[TNDSBManager.GetNDSBQYItemFromDB]"},
      {2, u"执行数据库操作失败，请联系主管税务机关。", u"[TNDSBManager.DoLoadMBYQNDKCFromDB]"},
      {6, u"查询年度汇缴申报投资者信息失败。", u"[TNDSBManager.LoadNDSBTZZItems]"},
      {7, u"查询减免事项信息失败。", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToAnsi(c.message));
    // The first logged line is read below, so lines left from the previous case have to go.
    w.host.Debugger().Clear();
    w.db->FailStatement(c.statement);
    EXPECT_EQ(w.mgr->LoadNDSBData(kQ, kZ), -1);
    // Nothing here clears the errors between cases, so finding one entry each time also shows that
    // a load drops those of the load before it.
    const auto entries = ErrorEntries(*w.mgr);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(std::get<1>(entries[0]), kErrBusiness);
    EXPECT_EQ(std::get<2>(entries[0]), c.message);
    if (!c.method) continue;  // the schedule service logs its own line
    const std::vector<WideString> lines = ErrorLines(w.host.Debugger());
    ASSERT_FALSE(lines.empty());
    // A search with rfind from position 0 can match just at the start, so the line must open with
    // the method and the message, while the text after them is left open.
    EXPECT_EQ(lines[0].rfind(c.method + WideString(c.message), 0), 0u) << ToAnsi(lines[0]);
    EXPECT_EQ(lines[0].find(u"2023-01-01"), WideString::npos) << "texts masked: " << ToAnsi(lines[0]);
  }
}

TEST_F(NDSBLoad, TheBackedUpEnterpriseRowAndScheduleAreThoseOfTheInvestor) {
  // Both investors share the agent and the period, so NSRID is the one key that tells their
  // backups apart.
  const std::vector<TKey> keys = {{"KJYWRID", kAgent}, {"SKSSQQ", kQ}, {"SKSSQZ", kZ}};
  struct {
    const char16_t* nsrid;
    ComPtr<INDSBQYItem> row;
    ComPtr<IMBYQNDKSItem> line;
  } backups[] = {{u"N'1", nullptr, nullptr}, {u"N2", nullptr, nullptr}};
  // N'1 gets seeds 40 and 41, N2 gets 42 and 43, so no two backed-up rows are stored with the same
  // seed.
  int32_t seed = 40;
  for (auto& b : backups) {
    std::vector<TKey> mine = keys;
    mine.push_back({"NSRID", b.nsrid});
    b.row = Held(*w.mgr, &INDSBManager::NewNDSBQYItem);
    w.Store("ZEV_SCJY_NDSB_QYXXBG", *b.row, seed++, mine);
    b.line = NewLine();
    w.Store("ZEV_SCJY_MBYQNDKCFBBG", *b.line, seed++, mine);
  }
  for (const auto& b : backups) {
    SCOPED_TRACE(ToAnsi(b.nsrid));
    ComPtr<INDSBQYItem> loaded;
    ASSERT_TRUE(w.mgr->LoadNDSBQYBGXX(kQ, kZ, b.nsrid, loaded));
    ASSERT_TRUE(loaded);
    ExpectSameStored(*b.row, *loaded, "ZEV_SCJY_NDSB_QYXXBG");
    ComPtr<IMBYQNDKSItems> lines = Held(*loaded, &INDSBQYItem::GetMBYQNDKSItems);
    // Two lines are stored for this agent and period, one for each investor; a count of 2 would
    // mean that NSRID was ignored.
    ASSERT_EQ(lines->GetCount(), 1);
    ExpectSameStored(*b.line, *At<IMBYQNDKSItem>(*lines, 0), "ZEV_SCJY_MBYQNDKCFBBG");
  }
}

// ---- The stored rows against the host's schema ----

TEST(NDSBSchema, EachStoredRowPublishesTheColumnsOfItsTableAndNamesItsMemoryOnlyProperties) {
  TNDSBWorld w;
  const std::vector<WideString> enterpriseOnly = {u"JBZSLX", u"MBYQNDKSSX", u"NSTZZJE_BYXKCDXMJEHJ",
                                                  u"NSTZZJE_CGGDBZDXMJEHJ"};
  // A property added to one of these rows needs either a column in the table or an entry in
  // memoryOnly. The enterprise row and the loss line each have a second, backup table that must be
  // kept in step.
  const struct {
    const char* table;
    ComPtr<IBusinessObject> row;
    std::vector<WideString> keys;        // columns the saver gives
    std::vector<WideString> memoryOnly;  // published, never stored
  } cases[] = {
      {"ZEV_SCJY_NDSB_QYXX", Held(*w.mgr, &INDSBManager::NewNDSBQYItem), {u"KJYWRID"}, enterpriseOnly},
      {"ZEV_SCJY_NDSB_QYXXBG", Held(*w.mgr, &INDSBManager::NewNDSBQYItem), {u"KJYWRID", u"NSRID"}, enterpriseOnly},
      {"ZEV_SCJY_NDSB_TZZXX",
       Held(*w.mgr, &INDSBManager::NewNDSBTZZItem),
       {u"KJYWRID"},
       {u"GTGSJMSXItems", u"SBLX", u"SBZT", u"SCJYAJMSXItems", u"UPDATESTATUS"}},
      {"ZEV_SCJY_MBYQNDKCFB", NewLine(), {u"KJYWRID", u"SKSSQQ", u"SKSSQZ"}, {}},
      {"ZEV_SCJY_MBYQNDKCFBBG", NewLine(), {u"KJYWRID", u"NSRID", u"SKSSQQ", u"SKSSQZ"}, {}},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(c.row) << c.table;
    // The expected columns are the saver's keys plus the published properties that are not
    // memory-only. A key the row publishes too would be listed twice and fail the comparison.
    std::vector<WideString> expected = c.keys;
    for (const WideString& name : PropNames(*c.row))
      if (std::find(c.memoryOnly.begin(), c.memoryOnly.end(), name) == c.memoryOnly.end()) expected.push_back(name);
    // The filter above merely skips these names, so a name whose property has since been removed
    // would go unnoticed without this check.
    for (const WideString& name : c.memoryOnly) EXPECT_TRUE(c.row->HasProp(name)) << ToAnsi(name);
    std::sort(expected.begin(), expected.end());
    // The comparison works both ways: a column without a property fails, and so does a property
    // without a column.
    EXPECT_EQ(TableColumns(*w.db, c.table), expected) << c.table;
  }
}

}  // namespace
}  // namespace tarnwick
