// Loading a saved prepayment declaration from the host's tables: every stored property and
// every schedule of the enterprise row and the investors, the declaration status and its
// locks, repeated loads, failures, the backed-up enterprise row and the latest saved period;
// and the stored rows against the host's schema.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "prepayment/t_YJSBWorld.h"

namespace tarnwick {
namespace {

using prepayment_testing::ExpectSameStored;
using prepayment_testing::Held;
using prepayment_testing::TKey;
using prepayment_testing::TYJSBWorld;
using testing_support::ErrorEntries;
using testing_support::ErrorLines;
using testing_support::PropNames;
using testing_support::PropText;
using testing_support::TableColumns;

// Stores seeded rows straight in the host's tables, loads them through the manager and compares
// what it holds with what was written. The table kInvestors drives both sides: StoreDeclaration
// writes the rows, status records and schedules of each entry, and the first load test checks the
// same entries by index. The failure tests make a numbered SQL statement fail, so they depend on
// the order in which Init runs its queries. The last test needs no stored data and compares the
// published property names with the table columns.
const WideString kQ = u"2024-04-01";
const WideString kZ = u"2024-06-30";
// The raw INSERT statements below spell this agent and the dates above as literals, so a change
// here has to be made there too.
const WideString kAgent = u"1001";

// The keys of a schedule row of a person of the period.
const testing_support::TDeclaredPeriod kPeriod{kQ, kZ, 1, 4};
std::vector<TKey> PersonKeys(const WideString& nsrid) { return TYJSBWorld::PersonKeys(nsrid, kPeriod); }

struct TInvestor {
  const char16_t* nsrid;
  int32_t reductions;
  // Pasted unquoted as the last two values of the INSERT, so the order matters: "1, 2" stores SBLX
  // 1 and SBZT 2.
  const char* status;  // the ZEV_SCJY_SBZB row of BBLB 1 as "SBLX, SBZT"; nil: none
  // An investor without a status record is expected to load with SBLX 0 and SBZT 1, although a
  // newly made row starts with SBZT 0.
  int32_t sblx, sbzt;  // as loaded
  bool locked;
};

// Three investors: one awaiting feedback of a correction, one without a status record (whose
// record of the annual kind does not count), one declared.
const TInvestor kInvestors[] = {
    {u"N'1", 2, "1, 2", 1, 2, true},
    {u"N2", 1, nullptr, 0, 1, false},
    {u"N3", 0, "0, 4", 0, 4, true},
};

class YJSBLoad : public ::testing::Test {
 protected:
  // The stored declaration of the period, as the fixture wrote it.
  struct TStored {
    ComPtr<IYJSBQYItem> qy;
    testing_support::TStoredIncome income;
    // Filled in the order of kInvestors, as the schedules are. The first load test uses one index
    // for all three, so they must stay in step.
    std::vector<ComPtr<IYJSBTZZItem>> investors;
    std::vector<testing_support::TStoredPerson> schedules;
  };

  TStored StoreDeclaration() {
    TStored s;
    w.Exec("BEGIN");  // one commit for the whole fixture
    s.qy = Held(*w.mgr, &IYJSBManager::NewYJSBQYItem);
    w.Store("ZEV_SCJY_YJSB_QYXX", *s.qy, 1, {{"KJYWRID", kAgent}, {"SKSSQQ", kQ}, {"SKSSQZ", kZ}});
    s.income = w.StoreIncome(kPeriod, 2);

    ComPtr<IJMSXManager> jmsx = GetJMSXManager();
    // Each investor row takes the next seed, so that a row loaded for the wrong person shows up as
    // a difference in its values.
    int32_t seed = 10;
    for (const TInvestor& inv : kInvestors) {
      ComPtr<IYJSBTZZItem> row = Held(*w.mgr, &IYJSBManager::NewYJSBTZZItem);
      w.Store("ZEV_SCJY_YJSB_TZZXX", *row, seed++,
              {{"KJYWRID", kAgent}, {"NSRID", inv.nsrid}, {"SKSSQQ", kQ}, {"SKSSQZ", kZ}});
      s.investors.push_back(row);
      // The first investor's NSRID contains an apostrophe, which would end the SQL literal early
      // if it were pasted in as it is.
      const std::string person = TYJSBWorld::Quoted(inv.nsrid);
      if (inv.status)
        w.Exec("INSERT INTO ZEV_SCJY_SBZB (KJYWRID, NSRID, SKSSQQ, SKSSQZ, BBLB, SBLX, SBZT) VALUES (1001, " + person +
               ", '2024-04-01', '2024-06-30', 1, " + inv.status + ")");
      // Every investor gets this BBLB 2 record with SBZT 4. A load that ignored BBLB would show N2
      // as declared and locked, where SBZT 1 and no lock are expected.
      w.Exec("INSERT INTO ZEV_SCJY_SBZB (KJYWRID, NSRID, SKSSQQ, SKSSQZ, BBLB, SBLX, SBZT) VALUES (1001, " + person +
             ", '2024-04-01', '2024-06-30', 2, 1, 4)");
      s.schedules.push_back(w.StorePerson(inv.nsrid, kPeriod, inv.reductions, seed));
    }
    // Schedule rows of a person who is no investor of the period, and of another period.
    w.Store("ZEV_SCJY_JMSXB", *Held(*jmsx, &IJMSXManager::NewJMSXItem), 90, PersonKeys(u"X"));
    w.Store("ZEV_SCJY_SYJKBXMXB", *Held(*GetSYJKBXManager(), &ISYJKBXManager::NewSYJKBXItem), 91, PersonKeys(u"X"));
    // Only the period sets this row apart from N2's own reduction. If the load matched by person
    // alone, N2 would hold two reductions instead of one.
    w.Exec(
        "INSERT INTO ZEV_SCJY_JMSXB (KJYWRID, NSRID, SKSSQQ, SKSSQZ, BBLB, JMSE) VALUES "
        "(1001, 'N2', '2024-01-01', '2024-03-31', 1, 1)");
    w.Exec("COMMIT");
    return s;
  }

  ComPtr<IYJSBTZZItems> Investors() { return Held(*w.mgr, &IYJSBManager::GetYJSBTZZItems); }

  TYJSBWorld w;
};

// The host's prefill information, as the host would hand one in.
class TPrefill final : public TInterfacedImpl<IPrefillProfitInfo> {};

template <class IRow, class IList>
ComPtr<IRow> At(IList& list, int32_t index) {
  ComPtr<IRow> row;
  // The getter hands the row out through a raw out-parameter; put() lets the ComPtr own that
  // reference and release it later.
  list.GetItem(index, row.put());
  return row;
}

TEST_F(YJSBLoad, InitLoadsEveryStoredPropertyEveryScheduleAndTheStatusThatLocks) {
  const TStored s = StoreDeclaration();
  ASSERT_EQ(w.mgr->Init(kQ, kZ), 0) << ToAnsi(testing_support::ErrorText(w.mgr->FErrorInfo.get()));

  ComPtr<IYJSBQYItem> qy = Held(*w.mgr, &IYJSBManager::GetYJSBQYItem);
  ExpectSameStored(*s.qy, *qy, "ZEV_SCJY_YJSB_QYXX");
  EXPECT_EQ(qy->GetMBYQNDKSSX(), Currency()) << "not stored";
  testing_support::ExpectIncome(*qy, s.income);

  ComPtr<IYJSBTZZItems> investors = Investors();
  ASSERT_EQ(investors->GetCount(), 3);
  int32_t reductions = 0;
  for (size_t i = 0; i < std::size(kInvestors); ++i) {
    const TInvestor& inv = kInvestors[i];
    ComPtr<IYJSBTZZItem> row;
    // Looked up by NSRID and not by position, so this test does not rest on the order in which the
    // investors are loaded.
    investors->FindByNSRID(inv.nsrid, row.put());
    ASSERT_TRUE(row) << ToAnsi(inv.nsrid);
    SCOPED_TRACE(ToAnsi(inv.nsrid));
    ExpectSameStored(*s.investors[i], *row, "ZEV_SCJY_YJSB_TZZXX");
    EXPECT_EQ(row->GetSBLX(), inv.sblx);
    EXPECT_EQ(row->GetSBZT(), inv.sbzt);
    EXPECT_EQ(row->SBLock(), inv.locked);
    // A newly made row reports 3, so the 0 shows that the load itself marks the row as stored.
    EXPECT_EQ(row->GetUPDATESTATUS(), 0) << "as stored";
    EXPECT_FALSE(Held(*row, &IYJSBTZZItem::GetSCJYDeclareInfo)) << "records are read elsewhere";

    testing_support::ExpectPersonSchedules(*row, s.schedules[i]);
    // Adds up to 2 + 1 + 0 = 3 over the three investors.
    reductions += Held(*row, &IYJSBTZZItem::GetJMSXItems)->GetCount();
  }
  EXPECT_EQ(reductions, 3) << "the rows of a person who is no investor are not kept";
}

TEST_F(YJSBLoad, TwoLoadsOfThePeriodGiveTheSameListNotALongerOne) {
  StoreDeclaration();
  ASSERT_EQ(w.mgr->Init(kQ, kZ), 0);
  // Keeps deep copies of the first load. Init refills the very same list object, so holding on to
  // the list would compare the second load with itself.
  ComPtr<IYJSBTZZItems> first = Held(*w.mgr, &IYJSBManager::NewYJSBTZZItems);
  for (int32_t i = 0; i < Investors()->GetCount(); ++i) {
    ComPtr<IYJSBTZZItem> copy = Held(*w.mgr, &IYJSBManager::NewYJSBTZZItem);
    copy->Assign(At<IYJSBTZZItem>(*Investors(), i).get());
    first->Add(copy.get());
  }
  ComPtr<IYJSBTZZItems> held = Investors();
  ASSERT_EQ(w.mgr->Init(kQ, kZ), 0);
  EXPECT_EQ(Investors().get(), held.get()) << "the same list object, filled anew";
  ASSERT_EQ(held->GetCount(), first->GetCount());
  for (int32_t i = 0; i < held->GetCount(); ++i) {
    // Compared by position, so both loads must also give the investors in the same order.
    ComPtr<IYJSBTZZItem> a = At<IYJSBTZZItem>(*first, i), b = At<IYJSBTZZItem>(*held, i);
    testing_support::ExpectSameProps(*a, *b);
    EXPECT_EQ(Held(*b, &IYJSBTZZItem::GetJMSXItems)->GetCount(), Held(*a, &IYJSBTZZItem::GetJMSXItems)->GetCount());
    EXPECT_EQ(Held(*b, &IYJSBTZZItem::GetSYJKBXItems)->GetCount(), 1);
  }
}

TEST_F(YJSBLoad, APeriodWithoutEnterpriseRowKeepsTheFiguresButDropsThePrefill) {
  const TStored s = StoreDeclaration();
  ASSERT_EQ(w.mgr->Init(kQ, kZ), 0);
  ComPtr<IYJSBQYItem> qy = Held(*w.mgr, &IYJSBManager::GetYJSBQYItem);
  ComPtr<IPrefillProfitInfo> prefill = MakeObject<TPrefill>();
  qy->SetPrefillProfitInfo(prefill.get());

  // No enterprise row is stored for this quarter, and that is no error: Init answers 0 and leaves
  // the old figures standing. A stored row whose figures are NULL behaves differently and sets
  // them to zero, as the next test shows.
  ASSERT_EQ(w.mgr->Init(u"2024-07-01", u"2024-09-30"), 0);
  EXPECT_EQ(Held(*w.mgr, &IYJSBManager::GetYJSBQYItem).get(), qy.get()) << "filled in place";
  EXPECT_EQ(qy->GetSRZE(), s.qy->GetSRZE());
  EXPECT_FALSE(Held(*qy, &IYJSBQYItem::GetPrefillProfitInfo));
  EXPECT_EQ(Investors()->GetCount(), 0);
  EXPECT_EQ(Held(*qy, &IYJSBQYItem::GetSRMSSXItems)->GetCount(), 0) << "the attachments of the new period";
}

TEST_F(YJSBLoad, ASecondQuarterLoadedOnTheSameRowsTakesNothingOfTheFirst) {
  StoreDeclaration();
  // Gives the first load clearly non-zero figures. The same enterprise row object is filled again
  // later, so a NULL column that left the old value alone would show up as 123456 or 0.1.
  w.Exec("UPDATE ZEV_SCJY_YJSB_QYXX SET SBFS = 6, SRZE = 123456, YSSDL = 0.1");
  w.Exec("UPDATE ZEV_SCJY_YJSB_TZZXX SET FPBL = 50, SL = 0.2, SNYYNSSDE = 777 WHERE NSRID = 'N2'");
  // The next quarter as an older release left it: the figures NULL.
  const WideString q3 = u"2024-07-01", z3 = u"2024-09-30";
  // Columns not named here stay NULL, as the income and the rate do. SBFS has to be given, since a
  // row without it cannot be loaded.
  w.Exec(
      "INSERT INTO ZEV_SCJY_YJSB_QYXX (KJYWRID, SKSSQQ, SKSSQZ, QYLX, JSBS, SBFS) VALUES "
      "(1001, '2024-07-01', '2024-09-30', 2, 0, 1)");
  w.Exec(
      "INSERT INTO ZEV_SCJY_YJSB_TZZXX (KJYWRID, NSRID, SKSSQQ, SKSSQZ) VALUES (1001, 'N2', '2024-07-01', "
      "'2024-09-30')");
  ASSERT_EQ(w.mgr->Init(kQ, kZ), 0);
  ComPtr<IYJSBQYItem> qy = Held(*w.mgr, &IYJSBManager::GetYJSBQYItem);
  ASSERT_EQ(qy->GetSRZE(), testing_support::Amount(u"123456"));

  ASSERT_EQ(w.mgr->Init(q3, z3), 0) << ToAnsi(testing_support::ErrorText(w.mgr->FErrorInfo.get()));
  EXPECT_EQ(Held(*w.mgr, &IYJSBManager::GetYJSBQYItem).get(), qy.get()) << "the same row, filled anew";
  EXPECT_EQ(qy->GetSBFS(), 1);
  EXPECT_EQ(qy->GetSRZE(), Currency());
  EXPECT_EQ(qy->GetYSSDL(), Currency());
  ASSERT_EQ(Investors()->GetCount(), 1);
  ComPtr<IYJSBTZZItem> n2 = At<IYJSBTZZItem>(*Investors(), 0);
  EXPECT_EQ(n2->GetFPBL(), Currency());
  EXPECT_EQ(n2->GetSL(), Currency());
  EXPECT_EQ(n2->GetSNYYNSSDE(), Currency());

  // Without a levy mode the quarter cannot be read: the load fails and says where.
  w.Exec("UPDATE ZEV_SCJY_YJSB_QYXX SET SBFS = NULL WHERE SKSSQQ = '2024-07-01'");
  // Goes back to the complete quarter first, so that the failing load again starts from filled
  // rows.
  ASSERT_EQ(w.mgr->Init(kQ, kZ), 0);
  // Cleared after the good load, because the check of the front line below must meet the first
  // line that the failing load writes.
  w.host.Debugger().Clear();
  EXPECT_EQ(w.mgr->Init(q3, z3), -1);
  EXPECT_EQ(ErrorEntries(*w.mgr),
            (std::vector<std::tuple<bool, int32_t, WideString>>{
                {false, kErrBusiness, u"读取[ZEV_SCJY_YJSB_QYXX]失败：扣缴义务人[1001]的[SBFS]没有值。"}}));
  EXPECT_EQ(ErrorLines(w.host.Debugger()).front(),
            u"[TYJSBManager.GetYJSBQYItemFromDB]读取[ZEV_SCJY_YJSB_QYXX]失败：扣缴义务人[1001]的[SBFS]没有值。");
}

TEST_F(YJSBLoad, AFailedQueryNamesWhatCouldNotBeReadAndLogsTheMaskedStatement) {
  StoreDeclaration();
  const struct {
    // Statement 1 reads the enterprise row, 5 the investors and, in the next test, 6 the
    // reductions. A query added to Init ahead of one of these moves its number, and the tests must
    // follow.
    int32_t statement;  // the n-th statement of Init fails
    const char16_t* message;
    const char16_t* method;
  } cases[] = {
      {1, u"查询预缴申报企业信息失败。", u"[TYJSBManager.GetYJSBQYItemFromDB]"},
      {5, u"查询预缴申报投资者信息失败。", u"[TYJSBManager.GetYJSBTZZItemsFromDB]"},
  };
  for (const auto& c : cases) {
    w.host.Debugger().Clear();
    // Armed directly before Init; a statement run in between could take the place of the one meant
    // to fail.
    w.db->FailStatement(c.statement);
    EXPECT_EQ(w.mgr->Init(kQ, kZ), -1) << ToAnsi(c.message);
    const auto entries = ErrorEntries(*w.mgr);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(std::get<1>(entries[0]), kErrBusiness);
    EXPECT_EQ(std::get<2>(entries[0]), c.message);
    const std::vector<WideString> lines = ErrorLines(w.host.Debugger());
    ASSERT_FALSE(lines.empty());
    // With start position 0, rfind returns 0 only when the line begins with the given text, so
    // this is a prefix test; the logged statement may follow.
    EXPECT_EQ(lines[0].rfind(c.method + WideString(c.message), 0), 0u) << ToAnsi(lines[0]);
    EXPECT_EQ(lines[0].find(u"2024-04-01"), WideString::npos) << "texts masked: " << ToAnsi(lines[0]);
  }
}

TEST_F(YJSBLoad, AFailingScheduleServiceHandsOnItsMessages) {
  StoreDeclaration();
  // By this statement the enterprise row and the investors have been read. The failure arises in
  // the service that loads the reductions, and its own message must reach the manager's
  // FErrorInfo.
  w.db->FailStatement(6);  // the reductions of the period
  EXPECT_EQ(w.mgr->Init(kQ, kZ), -1);
  EXPECT_EQ(testing_support::ErrorText(w.mgr->FErrorInfo.get()), u"查询减免事项信息失败。");
}

TEST_F(YJSBLoad, TheBackedUpEnterpriseRowIsThatOfTheInvestor) {
  ComPtr<IYJSBQYItem> mine = Held(*w.mgr, &IYJSBManager::NewYJSBQYItem);
  ComPtr<IYJSBQYItem> other = Held(*w.mgr, &IYJSBManager::NewYJSBQYItem);
  const std::vector<TKey> keys = {{"KJYWRID", kAgent}, {"SKSSQQ", kQ}, {"SKSSQZ", kZ}};
  std::vector<TKey> k1 = keys, k2 = keys;
  // Both backups share agent and period and differ only in the NSRID and the seed, 5 against 6, so
  // loading the wrong one is noticed. The apostrophe also has to survive the loader's own query.
  k1.push_back({"NSRID", u"N'1"});
  k2.push_back({"NSRID", u"N2"});
  w.Store("ZEV_SCJY_YJSB_QYXXBG", *mine, 5, k1);
  w.Store("ZEV_SCJY_YJSB_QYXXBG", *other, 6, k2);

  ComPtr<IYJSBQYItem> loaded;
  // The pointer goes in as null and the loader supplies the row, which the next line confirms
  // apart from the result.
  ASSERT_TRUE(w.mgr->LoadYJSBQYBGXX(kQ, kZ, u"N'1", loaded));
  ASSERT_TRUE(loaded);
  ExpectSameStored(*mine, *loaded, "ZEV_SCJY_YJSB_QYXXBG");
}

TEST_F(YJSBLoad, TheLatestSavedPeriodGivesItsStoredInvestorsAloneIntoTheGivenList) {
  ComPtr<IYJSBTZZItems> list = Held(*w.mgr, &IYJSBManager::NewYJSBTZZItems);
  IYJSBTZZItems* const given = list.get();
  // The method takes a pointer to a list pointer and is to fill a list that already exists. The
  // ComPtr therefore gives up its reference without releasing it, and attach takes back whatever
  // pointer comes out, so the list stays owned exactly once.
  auto lastFilled = [&] {
    IYJSBTZZItems* raw = list.detach();
    const bool read = w.mgr->GetLastFilledYJSBTZZItems(&raw);
    list.attach(raw);
    return read;
  };
  // Having no saved period counts as success with an empty list; false is kept for a query that
  // failed.
  EXPECT_TRUE(lastFilled()) << "nothing saved at all";
  EXPECT_EQ(list->GetCount(), 0);

  // For agent 1001 the latest end is 2024-06-30, held by the third entry alone. N2 ended earlier
  // and must be left out, so one row is expected. A search that ignored the agent would pick
  // 2024-09-30 of agent 1002.
  struct {
    const char16_t* nsrid;
    const char16_t* skssqz;
    const char16_t* agent;
    ComPtr<IYJSBTZZItem> row;
  } saved[] = {
      {u"N1", u"2024-03-31", u"1001", nullptr},
      {u"N2", u"2024-03-31", u"1001", nullptr},
      {u"N1", u"2024-06-30", u"1001", nullptr},
      {u"N1", u"2024-09-30", u"1002", nullptr},  // another agent's later period
  };
  int32_t seed = 30;
  for (auto& r : saved) {
    r.row = Held(*w.mgr, &IYJSBManager::NewYJSBTZZItem);
    // All four rows share the same start date, so only SKSSQZ can decide which period is the
    // latest.
    w.Store("ZEV_SCJY_YJSB_TZZXX", *r.row, seed++,
            {{"KJYWRID", r.agent}, {"NSRID", r.nsrid}, {"SKSSQQ", u"2024-01-01"}, {"SKSSQZ", r.skssqz}});
  }
  // This status record and the reduction below belong to the very period that is found. They make
  // the zeros checked later meaningful: this loader must not read them, whereas Init would give
  // SBZT 4 for such a record.
  w.Exec(
      "INSERT INTO ZEV_SCJY_SBZB (KJYWRID, NSRID, SKSSQQ, SKSSQZ, BBLB, SBLX, SBZT) "
      "VALUES (1001, 'N1', '2024-01-01', '2024-06-30', 1, 1, 4)");
  w.Exec(
      "INSERT INTO ZEV_SCJY_JMSXB (KJYWRID, NSRID, SKSSQQ, SKSSQZ, BBLB, JMSE) "
      "VALUES (1001, 'N1', '2024-01-01', '2024-06-30', 1, 7)");

  ASSERT_TRUE(lastFilled());
  EXPECT_EQ(list.get(), given) << "filled in place";
  ASSERT_EQ(list->GetCount(), 1);
  ComPtr<IYJSBTZZItem> row;
  list->FindByNSRID(u"N1", row.put());
  ASSERT_TRUE(row);
  EXPECT_EQ(row->GetFPBL(), saved[2].row->GetFPBL()) << "the share of the period ending 2024-06-30";
  ExpectSameStored(*saved[2].row, *row, "ZEV_SCJY_YJSB_TZZXX");
  EXPECT_EQ(row->GetSBZT(), 0) << "stored columns only";
  EXPECT_EQ(row->GetSBLX(), 0);
  EXPECT_EQ(row->GetUPDATESTATUS(), 0);
  EXPECT_EQ(Held(*row, &IYJSBTZZItem::GetJMSXItems)->GetCount(), 0);

  w.db->FailStatement(1);
  EXPECT_FALSE(lastFilled());
  // The one row of the successful call is still there, so the given list may be changed only after
  // the query has succeeded.
  EXPECT_EQ(list->GetCount(), 1) << "untouched";
  EXPECT_EQ(testing_support::ErrorText(w.mgr->FErrorInfo.get()), u"查询预缴申报投资者信息失败。");
}

// ---- The stored rows against the host's schema ----

TEST(YJSBSchema, EachStoredRowPublishesTheColumnsOfItsTableAndNamesItsMemoryOnlyProperties) {
  TYJSBWorld w;
  const struct {
    const char* table;
    ComPtr<IBusinessObject> row;
    // NSRID is listed for the backup table because the enterprise row does not publish it. The
    // investor row publishes its own, so its table needs only KJYWRID here.
    std::vector<WideString> keys;        // columns the saver gives
    std::vector<WideString> memoryOnly;  // published, never stored
  } cases[] = {
      {"ZEV_SCJY_YJSB_QYXX", Held(*w.mgr, &IYJSBManager::NewYJSBQYItem), {u"KJYWRID"}, {u"JBZSLX", u"MBYQNDKSSX"}},
      {"ZEV_SCJY_YJSB_QYXXBG",
       Held(*w.mgr, &IYJSBManager::NewYJSBQYItem),
       {u"KJYWRID", u"NSRID"},
       {u"JBZSLX", u"MBYQNDKSSX"}},
      {"ZEV_SCJY_YJSB_TZZXX",
       Held(*w.mgr, &IYJSBManager::NewYJSBTZZItem),
       {u"KJYWRID"},
       {u"SBLX", u"SBZT", u"SFXSXZFJCFY", u"SFZHSDWXSJCFY", u"UPDATESTATUS"}},
  };
  for (const auto& c : cases) {
    // The rule under test: the columns are the keys plus the published names without the
    // memory-only ones. A property added to a row therefore needs either a column in the table or
    // an entry in memoryOnly, or the comparison fails.
    std::vector<WideString> expected = c.keys;
    for (const WideString& name : PropNames(*c.row))
      if (std::find(c.memoryOnly.begin(), c.memoryOnly.end(), name) == c.memoryOnly.end())
        expected.push_back(name);
      else
        EXPECT_TRUE(c.row->HasProp(name));
    // Properties are gathered in the order of publication, with the keys in front, so they are
    // sorted before they are compared with the table's column names.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(TableColumns(*w.db, c.table), expected) << c.table;
  }
}

}  // namespace
}  // namespace tarnwick
