// The rows of an annual declaration and the service's core: what new rows hold, the loss
// make-up schedule's calculation, equality and copies, the enterprise row's reset, sums and
// check, the deep copy of an investor row, rows whose schedules were taken away, a row the
// services cannot make, and the operations the service does not offer yet.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "annual/t_NDSBWorld.h"
#include "rh_Schedule.h"

namespace tarnwick {
namespace {

using annual_testing::At;
using annual_testing::Held;
using annual_testing::NewLine;
using annual_testing::TNDSBWorld;
using testing_support::Amount;
using testing_support::ErrorEntries;
using testing_support::ErrorLines;
using testing_support::ExpectSameProps;
using testing_support::FillEveryProperty;
using testing_support::PropText;

// A loss make-up line: its kind, SFKT and amounts.
struct TLine {
  // The defaults describe an earlier year that counts and has no amounts, so a case names just the
  // members it changes, and MakeSchedule({{}}) gives a schedule of one such line. Designated
  // initializers have to follow the declaration order, so a new member belongs where the existing
  // cases can still skip it.
  const char16_t* ndlx = u"Y01";
  const char16_t* sfkt = u"1";
  const char16_t* nstzhsd = u"0";
  const char16_t* dndmbkse = u"0";
  const char16_t* bnd = u"0";  // BNDSDMBYQKSE
};

// Sets the line's inputs alone. DNKSE and KJZYHNDMBKSE stay as NewLine left them until
// CalculateAll derives them, so a test that reads those two has to calculate first.
ComPtr<IMBYQNDKSItem> MakeLine(const TLine& l) {
  ComPtr<IMBYQNDKSItem> line = NewLine();
  line->SetNDLX(l.ndlx);
  line->SetSFKT(l.sfkt);
  line->SetNSTZHSD(Amount(l.nstzhsd));
  line->SetDNDMBKSE(Amount(l.dndmbkse));
  line->SetBNDSDMBYQKSE(Amount(l.bnd));
  return line;
}

// The lines keep the order of the vector, which lets the tests pair line i with expectation i. The
// pointer MakeLine returns lets go at the end of its statement; from then on the line lives
// through the schedule's reference.
ComPtr<IMBYQNDKSItems> MakeSchedule(const std::vector<TLine>& lines) {
  ComPtr<IMBYQNDKSItems> schedule = MakeObject<TMBYQNDKSItems>();
  for (const TLine& l : lines) schedule->AddItem(MakeLine(l).get());
  return schedule;
}

// The host's prefill information, as the host would hand one in.
class TPrefillProfitInfoStub final : public TInterfacedImpl<IPrefillProfitInfo> {};

class NDSBRows : public ::testing::Test {
 protected:
  ComPtr<INDSBQYItem> NewQY() { return Held(*w.mgr, &INDSBManager::NewNDSBQYItem); }
  ComPtr<INDSBTZZItem> NewTZZ() { return Held(*w.mgr, &INDSBManager::NewNDSBTZZItem); }

  // The row must still have its exempt list: after SetSRMSSXItems(nullptr) the getter yields nil
  // and Add would be called on nothing. The cases below therefore take the list from one row and
  // add the item to the other.
  static void AddExempt(INDSBQYItem& row, int64_t amount) {
    ComPtr<ISRMSSXItem> item = NewObject<TSRMSSXItem>();
    item->SetMSSXDM(u"M1");
    item->SetJMSE(Currency::FromInt(amount));
    Held(row, &INDSBQYItem::GetSRMSSXItems)->Add(item.get());
  }
  // The new reduction belongs to no row yet. The caller adds it to a list within the same
  // statement, before the returned pointer lets go of it.
  ComPtr<IJMSXItem> NewReduction(const char16_t* code, int64_t amount) {
    ComPtr<IJMSXItem> r = Held(*GetJMSXManager(), &IJMSXManager::NewJMSXItem);
    r->SetJMSXDM(code);
    r->SetJMSE(Currency::FromInt(amount));
    return r;
  }

  // GoogleTest builds a new fixture for each test, so rows, errors and settings of one test do not
  // reach the next.
  TNDSBWorld w;
};

TEST_F(NDSBRows, ANewServiceAndNewRowsHoldEmptyOwnObjects) {
  // This is the row the manager itself holds, whereas NewQY asks for a separate one. It has to
  // exist right after construction, because callers set the period on it before they load
  // anything.
  ComPtr<INDSBQYItem> qy = Held(*w.mgr, &INDSBManager::GetNDSBQYItem);
  ASSERT_TRUE(qy);
  EXPECT_EQ(qy->GetSRZE(), Currency());
  EXPECT_EQ(Held(*qy, &INDSBQYItem::GetMBYQNDKSItems)->GetCount(), 0);
  EXPECT_EQ(Held(*qy, &INDSBQYItem::GetSRCKDLItems)->GetCount(), 0);
  EXPECT_EQ(Held(*qy, &INDSBQYItem::GetSRQYXTZCZSYItems)->GetCount(), 0);
  EXPECT_EQ(Held(*qy, &INDSBQYItem::GetSRMSSXItems)->GetCount(), 0);
  EXPECT_FALSE(Held(*qy, &INDSBQYItem::GetPrefillProfitInfo));
  EXPECT_EQ(Held(*w.mgr, &INDSBManager::GetNDSBTZZItems)->GetCount(), 0);
  EXPECT_TRUE(ErrorEntries(*w.mgr).empty());
  // The factory must hand out a list of its own. If it returned the manager's list, filling a
  // working copy would change the loaded investors.
  EXPECT_NE(Held(*w.mgr, &INDSBManager::NewNDSBTZZItems).get(), Held(*w.mgr, &INDSBManager::GetNDSBTZZItems).get());

  ComPtr<INDSBTZZItem> tzz = NewTZZ();
  ASSERT_TRUE(tzz);
  EXPECT_EQ(tzz->GetUPDATESTATUS(), 3);
  EXPECT_EQ(tzz->GetSBZT(), 0);
  EXPECT_FALSE(tzz->SBLock());
  EXPECT_EQ(Held(*tzz, &INDSBTZZItem::GetJMSXItems)->GetCount(), 0);
  EXPECT_EQ(Held(*tzz, &INDSBTZZItem::GetSYJKBXItems)->GetCount(), 0);
  EXPECT_EQ(Held(*tzz, &INDSBTZZItem::GetSYYLBXItems)->GetCount(), 0);
  EXPECT_EQ(Held(*tzz, &INDSBTZZItem::GetSCJYAJMSXItems)->GetCount(), 0);
  EXPECT_EQ(Held(*tzz, &INDSBTZZItem::GetGTGSJMSXItems)->GetCount(), 0);
  EXPECT_EQ(Held(*tzz, &INDSBTZZItem::GetGdrcYwlxDms)->GetCount(), 0);
  // These four records exist from the start, so callers can write into them without a nil check.
  // The declare info differs: it stays nil until one is set, and nil is how a row says that it has
  // no record.
  EXPECT_TRUE(Held(*tzz, &INDSBTZZItem::GetSSXDItem));
  EXPECT_TRUE(Held(*tzz, &INDSBTZZItem::GetYJXXItem));
  EXPECT_TRUE(Held(*tzz, &INDSBTZZItem::GetHDXXTZZItem));
  EXPECT_TRUE(Held(*tzz, &INDSBTZZItem::GetZYKCDJZZCSummaryItem));
  EXPECT_FALSE(Held(*tzz, &INDSBTZZItem::GetSCJYDeclareInfo));
  // Both getters give lists of reductions, so one object behind both would go unnoticed while
  // empty and then show each added reduction in two places.
  EXPECT_NE(Held(*tzz, &INDSBTZZItem::GetJMSXItems).get(), Held(*tzz, &INDSBTZZItem::GetSCJYAJMSXItems).get());
}

TEST_F(NDSBRows, TheLockIsTheStatusAwaitingFeedbackOrDeclared) {
  ComPtr<INDSBTZZItem> tzz = NewTZZ();
  // Status 3 lies between the two locking values and does not lock, so a threshold such as SBZT >=
  // 2 would fail here. The first element names std::pair, which fixes the element type and lets
  // the others be plain braces.
  for (const auto& [sbzt, locked] : {std::pair{0, false}, {1, false}, {2, true}, {3, false}, {4, true}, {5, false}}) {
    tzz->SetSBZT(sbzt);
    EXPECT_EQ(tzz->SBLock(), locked) << sbzt;
  }
}

// A row is made only with its schedules: without the schedule services the host gets nil and
// the log says why; a loader never takes nil for a row.
TEST(NDSBRowsWithoutServices, AnInvestorRowThatCannotBeMadeIsNilAndLogged) {
  // This world is the plain manager world without the schedule services that TNDSBWorld brings,
  // which is what makes the row's construction fail.
  testing_support::TManagerWorld<TNDSBManager> w;
  ComPtr<INDSBTZZItem> row = Held(*w.mgr, &INDSBManager::NewNDSBTZZItem);
  EXPECT_FALSE(row);
  const std::vector<WideString> lines = ErrorLines(w.host.Debugger());
  ASSERT_FALSE(lines.empty());
  // Just the last log line is compared, so other errors may be logged before it. The text names
  // the method and the first service that could not be had.
  EXPECT_EQ(lines.back(), u"[TNDSBManager.NewNDSBTZZItem]无法取得减免事项服务。");

  // The loader needs a stored investor inside the requested period. With an empty table it would
  // have no row to make, and the failure under test would not come up.
  w.db->Execute(
      "INSERT INTO ZEV_SCJY_NDSB_TZZXX (KJYWRID, NSRID, SKSSQQ, SKSSQZ) VALUES (1001, 'N1', '2023-01-01', "
      "'2023-12-31')");
  EXPECT_FALSE(w.mgr->LoadNDSBTZZItems(u"2023-01-01", u"2023-12-31"));
  EXPECT_EQ(testing_support::ErrorText(w.mgr->FErrorInfo.get()), u"创建年度汇缴申报投资者失败。");
}

// ---- The loss make-up schedule ----

TEST_F(NDSBRows, CalculateAllDerivesEachLineAndGivesTheCurrentYearTheSumMadeUp) {
  // The four amounts of a line after the calculation. Entry i belongs to line i of the case, so
  // both vectors must have the same length for a case to be checked completely.
  struct TAfter {
    const char16_t* dnkse;
    const char16_t* dndmbkse;
    const char16_t* bnd;
    const char16_t* kjzy;
  };
  const struct Case {
    const char* what;
    std::vector<TLine> lines;
    std::vector<TAfter> after;
  } cases[] = {
      {"a current year's loss", {{.ndlx = u"Y00", .nstzhsd = u"-1000"}}, {{u"1000", u"1000", u"0", u"1000"}}},
      {"a current year's income", {{.ndlx = u"Y00", .nstzhsd = u"5"}}, {{u"0", u"0", u"0", u"0"}}},
      {"an earlier year that does not count",
       {{.sfkt = u"0", .nstzhsd = u"-7", .dndmbkse = u"300", .bnd = u"80"}},
       {{u"0", u"0", u"0", u"0"}}},
      {"made up more than it had", {{.dndmbkse = u"300", .bnd = u"500"}}, {{u"0", u"300", u"500", u"0"}}},
      {"made up less than it had", {{.dndmbkse = u"500", .bnd = u"300"}}, {{u"0", u"500", u"300", u"200"}}},
      {"the sum of the earlier years, one that does not count included",
       {{.ndlx = u"Y00"},
        {.bnd = u"100"},
        {.ndlx = u"Y02", .bnd = u"50"},
        {.ndlx = u"Y03", .sfkt = u"0", .bnd = u"80"}},
       {{u"0", u"0", u"230", u"0"}, {u"0", u"0", u"100", u"0"}, {u"0", u"0", u"50", u"0"}, {u"0", u"0", u"0", u"0"}}},
      {"a current year in other letter case counts into nobody's sum",
       {{.ndlx = u"y00", .nstzhsd = u"-10", .bnd = u"40"}, {.bnd = u"5"}},
       {{u"10", u"10", u"40", u"10"}, {u"0", u"0", u"5", u"0"}}},
      {"no current year",
       {{.bnd = u"5"}, {.ndlx = u"Y02", .bnd = u"6"}},
       {{u"0", u"0", u"5", u"0"}, {u"0", u"0", u"6", u"0"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ComPtr<IMBYQNDKSItems> schedule = MakeSchedule(c.lines);
    // Traced on the sum case: the current year's BNDSDMBYQKSE becomes 100 + 50 + 80 = 230, and the
    // line with SFKT 0 still ends at 0. The sum is therefore taken from the values as entered,
    // before the lines that do not count are set to zero. For an earlier year that counts,
    // KJZYHNDMBKSE is DNDMBKSE less BNDSDMBYQKSE, held at 0: 500 - 300 gives 200, 300 - 500 gives
    // 0.
    schedule->CalculateAll(0);
    for (size_t i = 0; i < c.after.size(); ++i) {
      ComPtr<IMBYQNDKSItem> line = At<IMBYQNDKSItem>(*schedule, static_cast<int32_t>(i));
      EXPECT_EQ(line->GetDNKSE(), Amount(c.after[i].dnkse)) << i;
      EXPECT_EQ(line->GetDNDMBKSE(), Amount(c.after[i].dndmbkse)) << i;
      EXPECT_EQ(line->GetBNDSDMBYQKSE(), Amount(c.after[i].bnd)) << i;
      // For the current year the amount carried on is its own loss and ignores what was made up:
      // the y00 line has a loss of 10 and 40 made up, yet carries 10. The rule for earlier years
      // would have given 0.
      EXPECT_EQ(line->GetKJZYHNDMBKSE(), Amount(c.after[i].kjzy)) << i;
    }
  }
  ComPtr<IMBYQNDKSItem> current;
  // The search ignores letter case, unlike the summing above, which passes y00 by. The temporary
  // schedule is gone after this statement, so the line found has to be held by a reference of its
  // own.
  MakeSchedule({{.ndlx = u"Y01"}, {.ndlx = u"y00"}})->FindCurrentYearItem(current.put());
  ASSERT_TRUE(current);
  EXPECT_EQ(TextOf(*current, &IMBYQNDKSItem::GetNDLX), u"y00");
}

TEST_F(NDSBRows, SchedulesCompareAtTwoDecimalsAndCopyOnlyWhatDiffers) {
  // 1.2345 and the 1.2301 used below both read 1.23 at two decimals, which makes them equal to
  // Equals although the stored values differ.
  ComPtr<IMBYQNDKSItems> schedule = MakeSchedule({{.ndlx = u"Y00", .nstzhsd = u"1.2345"}, {.bnd = u"3"}});
  ComPtr<IMBYQNDKSItems> empty = MakeSchedule({});
  // Nil stands for an empty schedule: it equals one without lines and differs from one with lines.
  EXPECT_TRUE(empty->Equals(nullptr));
  EXPECT_FALSE(schedule->Equals(nullptr));
  EXPECT_FALSE(schedule->Equals(empty.get()));

  // Finer decimals alone: nothing is copied, this schedule keeps its own lines and values.
  ComPtr<IMBYQNDKSItems> close = MakeSchedule({{.ndlx = u"Y00", .nstzhsd = u"1.2301"}, {.bnd = u"3"}});
  // Held before the assignment so that the identity check afterwards can tell a kept line from a
  // new one with the same values.
  ComPtr<IMBYQNDKSItem> first = At<IMBYQNDKSItem>(*close, 0);
  close->Assign(schedule.get());
  EXPECT_EQ(At<IMBYQNDKSItem>(*close, 0).get(), first.get());
  EXPECT_EQ(first->GetNSTZHSD(), Amount(u"1.2301"));

  // One line with 9 against two lines is a real difference, so this time the old line is dropped
  // and both source lines are copied. The copy takes the full 1.2345, not the rounded text used
  // for comparing.
  ComPtr<IMBYQNDKSItems> copy = MakeSchedule({{.bnd = u"9"}});
  copy->Assign(schedule.get());
  ASSERT_EQ(copy->GetCount(), 2);
  EXPECT_NE(At<IMBYQNDKSItem>(*copy, 0).get(), At<IMBYQNDKSItem>(*schedule, 0).get()) << "new lines";
  EXPECT_EQ(At<IMBYQNDKSItem>(*copy, 0)->GetNSTZHSD(), Amount(u"1.2345"));
  copy->Assign(nullptr);
  EXPECT_EQ(copy->GetCount(), 0);

  ComPtr<IMBYQNDKSItems> clone;
  // An empty schedule still yields an object, so a caller can add lines to the clone without a nil
  // check.
  empty->Clone(clone.put());
  ASSERT_TRUE(clone);
  EXPECT_NE(clone.get(), empty.get());
  EXPECT_EQ(clone->GetCount(), 0);
}

// ---- The enterprise row ----

TEST_F(NDSBRows, EnterpriseRowsAreEqualByTheirTwoDecimalTextsLetterCaseAndSchedules) {
  const auto oneLine = [](INDSBQYItem& o) { o.SetMBYQNDKSItems(MakeSchedule({{}}).get()); };
  // An empty function leaves that row at the common starting values, an income of 100 and the
  // remark "ab". Each case therefore differs in the one thing its name states. 100 and 100.0001
  // share the text 100.00, while 100.01 does not.
  const struct Case {
    const char* what;
    std::function<void(INDSBQYItem& mine)> mine;
    std::function<void(INDSBQYItem& other)> other;
    bool equal;
  } cases[] = {
      {"an income differing by 0.0001", {}, [](INDSBQYItem& o) { o.SetSRZE(Amount(u"100.0001")); }, true},
      {"a remark in other letter case", {}, [](INDSBQYItem& o) { o.SetCSBZ(u"AB"); }, true},
      {"an income differing by 0.01", {}, [](INDSBQYItem& o) { o.SetSRZE(Amount(u"100.01")); }, false},
      {"no schedule against an empty one", [](INDSBQYItem& m) { m.SetMBYQNDKSItems(nullptr); }, {}, true},
      {"no schedule against one line", [](INDSBQYItem& m) { m.SetMBYQNDKSItems(nullptr); }, oneLine, false},
      {"one schedule line more", {}, oneLine, false},
      {"no exempt list against an empty one", [](INDSBQYItem& m) { m.SetSRMSSXItems(nullptr); }, {}, true},
      {"an exempt item more", {}, [](INDSBQYItem& o) { AddExempt(o, 5); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ComPtr<INDSBQYItem> mine = NewQY(), other = NewQY();
    for (INDSBQYItem* row : {mine.get(), other.get()}) {
      row->SetSRZE(Amount(u"100"));
      row->SetCSBZ(u"ab");
    }
    if (c.mine) c.mine(*mine);
    if (c.other) c.other(*other);
    // The comparison is asked of mine alone. In the cases without a list it is therefore the
    // asking row that lacks one, and that must count as an empty list instead of failing.
    EXPECT_EQ(mine->Equals(other.get()), c.equal);
  }
  ComPtr<INDSBQYItem> row = NewQY();
  EXPECT_FALSE(row->Equals(nullptr));
  EXPECT_TRUE(row->Equals(row.get()));
}

TEST_F(NDSBRows, VerifyNamesTheFirstNegativeAdjustmentItemInItsOrder) {
  // The order of the pairs is the order in which the values are set, not the order of the check.
  // The first case sets 其他 before 职工福利费, and Verify still names 职工福利费, so its own sequence
  // decides. The smallest amount below zero, -0.01, fails and 0 passes.
  const struct Case {
    std::vector<std::pair<const char16_t*, const char16_t*>> values;
    int32_t result;
    const char16_t* message;
  } cases[] = {
      {{{u"NSTZZJE_QT", u"-0.01"}, {u"NSTZZJE_ZGFLF", u"-5"}}, -1, u"[职工福利费]不能小于0。"},
      {{{u"NSTZZJE_QT", u"-0.01"}}, -1, u"[其他]不能小于0。"},
      {{{u"NSTZZJE_GJSWZJGDBZKCDZC", u"-1"}}, -1, u"[国家税务总局规定不准扣除的支出]不能小于0。"},
      {{{u"NSTZZJE_FJFKHBMSCWDSS", u"-1"}, {u"NSTZZJE_ZZZC", u"-1"}}, -1, u"[罚金、罚款和被没收财物的损失]不能小于0。"},
      {{{u"NSTZZJE_ZGFLF", u"0"}}, 0, u""},
      {{{u"SRZE", u"-100"}, {u"NSTZJSE", u"-1"}}, 0, u""},  // no other property is checked here
  };
  for (const Case& c : cases) {
    ComPtr<INDSBQYItem> row = NewQY();
    for (const auto& [name, value] : c.values) row->SetPropTextByName(name, value);
    // Starts with leftover text so that a passing row has to empty the message, not merely leave
    // it alone.
    WideString msg = u"stale";
    EXPECT_EQ(row->Verify(msg), c.result) << ToAnsi(c.message);
    EXPECT_EQ(msg, c.message);
  }
}

TEST_F(NDSBRows, SumsAreExactAndClearKeepsTheSubtotalsLimitLevyTypeAndSchedule) {
  ComPtr<INDSBQYItem> row = NewQY();
  // Gives the adjustment items values, so that a term left out of a sum shows. The expected sums
  // are then built from the row's own properties instead of fixed numbers.
  FillEveryProperty(*row, 3);
  row->CalcNSTZZJE();
  // The items in published order: the 13 over the standard, then from 个人所得税税款 the 9 that
  // may not be deducted.
  Currency overStandard, notDeductible;
  bool deductible = true;
  for (int32_t i = 0; i < row->GetPropCount(); ++i) {
    WideString name;
    row->GetPropName(i, name);
    // Skips the two subtotals, whose names end in HJ, since adding them would count their items
    // twice. The grand total NSTZZJE has no underscore after its name and so fails the prefix
    // test.
    if (name.rfind(u"NSTZZJE_", 0) != 0 || name.ends_with(u"HJ")) continue;
    // The switch comes before the addition, so NSTZZJE_GRSDSSK itself falls into the second sum.
    // This relies on the published order: an item inserted before it counts as over the standard,
    // one after it as not deductible.
    if (name == u"NSTZZJE_GRSDSSK") deductible = false;
    (deductible ? overStandard : notDeductible) += Amount(PropText(*row, name).c_str());
  }
  EXPECT_EQ(row->GetNSTZZJE_CGGDBZDXMJEHJ(), overStandard);
  EXPECT_EQ(row->GetNSTZZJE_BYXKCDXMJEHJ(), notDeductible);
  EXPECT_EQ(row->GetNSTZZJE(), overStandard + notDeductible);
  // Gives the row a schedule line and two exempt items, 4 + 6 = 10, so that the reset below has
  // something to keep and something to remove.
  row->SetMBYQNDKSItems(MakeSchedule({{}}).get());
  AddExempt(*row, 4);
  AddExempt(*row, 6);
  row->CalcMSSR();
  EXPECT_EQ(row->GetMSSR(), Currency::FromInt(10));

  // A snapshot taken through Assign, because Clear works on the row itself and the kept properties
  // need their earlier texts for the comparison.
  const ComPtr<INDSBQYItem> before = NewQY();
  before->Assign(row.get());
  row->SetSRCKDLItems(nullptr);  // a list taken away is made anew, empty
  row->Clear();
  // The exceptions to the reset. A property newly added to the row must come out empty or zero
  // after Clear, or be listed here together with a change to Clear.
  const std::vector<WideString> kept = {u"NSTZZJE_CGGDBZDXMJEHJ", u"NSTZZJE_BYXKCDXMJEHJ", u"MBYQNDKSSX", u"JBZSLX"};
  for (int32_t i = 0; i < row->GetPropCount(); ++i) {
    WideString name, text;
    row->GetPropName(i, name);
    row->GetPropText(i, text);
    if (std::find(kept.begin(), kept.end(), name) != kept.end())
      EXPECT_EQ(text, PropText(*before, name)) << ToAnsi(name);
    else
      EXPECT_TRUE(text.empty() || text == u"0" || text == u"0.00") << ToAnsi(name) << " " << ToAnsi(text);
  }
  EXPECT_EQ(Held(*row, &INDSBQYItem::GetMBYQNDKSItems)->GetCount(), 1) << "the schedule keeps its lines";
  EXPECT_EQ(Held(*row, &INDSBQYItem::GetSRMSSXItems)->GetCount(), 0);
  ASSERT_TRUE(Held(*row, &INDSBQYItem::GetSRCKDLItems));
  EXPECT_EQ(Held(*row, &INDSBQYItem::GetSRCKDLItems)->GetCount(), 0);
  row->CalcMSSR();
  EXPECT_EQ(row->GetMSSR(), Currency());
  row->SetSRMSSXItems(nullptr);
  row->CalcMSSR();  // a missing list sums to 0
  EXPECT_EQ(row->GetMSSR(), Currency());
}

TEST_F(NDSBRows, AssigningAnEnterpriseRowCopiesIntoItsOwnListsAndKeepsItsPrefill) {
  const struct Case {
    const char* what;
    std::function<void(INDSBQYItem& target)> prepare;
  } cases[] = {
      {"the row's own lists", {}},
      {"lists taken away",
       [](INDSBQYItem& t) {
         t.SetMBYQNDKSItems(nullptr);
         t.SetSRMSSXItems(nullptr);
         t.SetSRCKDLItems(nullptr);
         t.SetSRQYXTZCZSYItems(nullptr);
       }},
  };
  ComPtr<INDSBQYItem> source = NewQY();
  FillEveryProperty(*source, 5);
  // The amounts add up to 6, which the copy has to reach again through its own list once CalcMSSR
  // runs on it.
  for (int64_t amount : {1, 2, 3}) AddExempt(*source, amount);
  source->SetMBYQNDKSItems(MakeSchedule({{.ndlx = u"Y00"}, {.bnd = u"2"}}).get());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ComPtr<INDSBQYItem> target = NewQY();
    ComPtr<IPrefillProfitInfo> prefill = MakeObject<TPrefillProfitInfoStub>();
    target->SetPrefillProfitInfo(prefill.get());
    if (c.prepare) c.prepare(*target);
    // Taken before the copy so that both cases can be told apart: a row with a list keeps that
    // very object, while a row whose list was taken away gives nil here and must come out with a
    // new one.
    const ComPtr<ISRMSSXItems> ownExempt = Held(*target, &INDSBQYItem::GetSRMSSXItems);
    target->Assign(source.get());
    ExpectSameProps(*source, *target);
    EXPECT_TRUE(target->Equals(source.get()));
    EXPECT_EQ(Held(*target, &INDSBQYItem::GetPrefillProfitInfo).get(), prefill.get());
    ComPtr<ISRMSSXItems> exempt = Held(*target, &INDSBQYItem::GetSRMSSXItems);
    if (ownExempt) {
      EXPECT_EQ(exempt.get(), ownExempt.get()) << "the row's own list object";
    }
    ASSERT_EQ(exempt->GetCount(), 3);
    // Keeping the list object is not enough. The items in it must be new as well, or a change to
    // an exempt item of one row would show in the other.
    EXPECT_NE(At<ISRMSSXItem>(*exempt, 0).get(),
              At<ISRMSSXItem>(*Held(*source, &INDSBQYItem::GetSRMSSXItems), 0).get());
    target->CalcMSSR();
    EXPECT_EQ(target->GetMSSR(), Currency::FromInt(6));
    // The copy's schedule is its own.
    Held(*target, &INDSBQYItem::GetMBYQNDKSItems)->Delete(0);
    EXPECT_EQ(Held(*source, &INDSBQYItem::GetMBYQNDKSItems)->GetCount(), 2);
  }
}

// ---- The investor row ----

TEST_F(NDSBRows, AssigningAnInvestorRowCopiesEverySchedulePersonAndRecord) {
  // Gives the row a declare record with status 4, a value the copy can be recognised by. The same
  // helper serves as source setup in one case and as leftover on the target in another.
  const auto withRecord = [](INDSBTZZItem& row) {
    ComPtr<ISCJYDeclareInfo> record = Held(*GetDecFeedManager(), &ISCJYDecFeedManager::NewDeclareInfo);
    record->SetSBZT(4);
    row.SetSCJYDeclareInfo(record.get());
  };
  const struct Case {
    const char* what;
    std::function<void(INDSBTZZItem& source)> source;
    std::function<void(INDSBTZZItem& target)> target;
    // The expected count is that of the target after the copy. In the last case the target starts
    // with one reduction and must end with 0, so a list that is nil in the source empties the
    // target's list instead of leaving it.
    int32_t reductions;
    bool record;
  } cases[] = {
      {"two reductions and a record",
       [&](INDSBTZZItem& s) {
         for (int64_t amount : {10, 20}) Held(s, &INDSBTZZItem::GetJMSXItems)->Add(NewReduction(u"SXA", amount).get());
         withRecord(s);
       },
       {},
       2,
       true},
      {"a source without record clears the copy's", {}, withRecord, 0, false},
      {"a target whose schedules were taken away",
       [&](INDSBTZZItem& s) { Held(s, &INDSBTZZItem::GetJMSXItems)->Add(NewReduction(u"SXB", 5).get()); },
       [](INDSBTZZItem& t) {
         t.SetJMSXItems(nullptr);
         t.SetSYJKBXItems(nullptr);
         t.SetSYYLBXItems(nullptr);
         t.SetSSXDItem(nullptr);
         t.SetHDXXTZZItem(nullptr);
         t.SetZYKCDJZZCSummaryItem(nullptr);
         t.SetGdrcYwlxDms(nullptr);
         t.SetGTGSJMSXItems(nullptr);
         t.SetSCJYAJMSXItems(nullptr);
       },
       1, false},
      {"a source whose schedules were taken away",
       [](INDSBTZZItem& s) {
         s.SetJMSXItems(nullptr);
         s.SetSSXDItem(nullptr);
         s.SetGdrcYwlxDms(nullptr);
         s.SetZYKCDJZZCSummaryItem(nullptr);
       },
       [&](INDSBTZZItem& t) { Held(t, &INDSBTZZItem::GetJMSXItems)->Add(NewReduction(u"OLD", 1).get()); }, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ComPtr<INDSBTZZItem> source = NewTZZ(), target = NewTZZ();
    // Runs before the case's own setup, so that whatever the case adds or takes away has the last
    // word.
    FillEveryProperty(*source, 7);
    if (c.source) c.source(*source);
    if (c.target) c.target(*target);
    target->Assign(source.get());
    ExpectSameProps(*source, *target, {u"SCJYAJMSXItems", u"GTGSJMSXItems"});  // lists, compared below
    ComPtr<IJMSXItems> copied = Held(*target, &INDSBTZZItem::GetJMSXItems);
    ASSERT_TRUE(copied);
    ASSERT_EQ(copied->GetCount(), c.reductions);
    for (int32_t i = 0; i < c.reductions; ++i) {
      ComPtr<IJMSXItem> mine = At<IJMSXItem>(*copied, i);
      ComPtr<IJMSXItem> theirs = At<IJMSXItem>(*Held(*source, &INDSBTZZItem::GetJMSXItems), i);
      // A different object with the same amount is what makes the copy deep: comparing amounts
      // alone would also pass if both rows shared the item.
      EXPECT_NE(mine.get(), theirs.get());
      EXPECT_EQ(mine->GetJMSE(), theirs->GetJMSE());
    }
    for (const bool present :
         {Held(*target, &INDSBTZZItem::GetSYJKBXItems) != nullptr, Held(*target, &INDSBTZZItem::GetSSXDItem) != nullptr,
          Held(*target, &INDSBTZZItem::GetHDXXTZZItem) != nullptr,
          Held(*target, &INDSBTZZItem::GetZYKCDJZZCSummaryItem) != nullptr,
          Held(*target, &INDSBTZZItem::GetGdrcYwlxDms) != nullptr,
          Held(*target, &INDSBTZZItem::GetGTGSJMSXItems) != nullptr,
          Held(*target, &INDSBTZZItem::GetSCJYAJMSXItems) != nullptr})
      EXPECT_TRUE(present) << "every object the copy writes into is the copy's own";
    ComPtr<ISCJYDeclareInfo> record = Held(*target, &INDSBTZZItem::GetSCJYDeclareInfo);
    EXPECT_EQ(record != nullptr, c.record);
    if (c.record) {
      EXPECT_NE(record.get(), Held(*source, &INDSBTZZItem::GetSCJYDeclareInfo).get());
      EXPECT_EQ(record->GetSBZT(), 4);
    }
    // Changing the source's schedules leaves the copy's as they are.
    if (ComPtr<IJMSXItems> theirs = Held(*source, &INDSBTZZItem::GetJMSXItems); theirs && theirs->GetCount() > 0) {
      // The opposite proof to the pointer checks: with a shared list, deleting here would lower
      // the copy's count too.
      theirs->Delete(0);
      EXPECT_EQ(copied->GetCount(), c.reductions);
    }
  }
}

// The host reaches the deep copy through the row's own slot as well as through the inherited one.
TEST_F(NDSBRows, TheRowsOwnCopySlotIsTheSameDeepCopy) {
  ComPtr<INDSBTZZItem> source = NewTZZ(), target = NewTZZ();
  FillEveryProperty(*source, 7);
  for (int64_t amount : {10, 20}) Held(*source, &INDSBTZZItem::GetJMSXItems)->Add(NewReduction(u"SXA", amount).get());
  // A leftover on the target. If the copy appended instead of replacing, the count below would be
  // 3, not 2.
  Held(*target, &INDSBTZZItem::GetJMSXItems)->Add(NewReduction(u"OLD", 1).get());
  target->AssignFrom(source.get());
  ExpectSameProps(*source, *target, {u"SCJYAJMSXItems", u"GTGSJMSXItems"});
  ComPtr<IJMSXItems> copied = Held(*target, &INDSBTZZItem::GetJMSXItems);
  ASSERT_EQ(copied->GetCount(), 2);
  EXPECT_NE(At<IJMSXItem>(*copied, 1).get(), At<IJMSXItem>(*Held(*source, &INDSBTZZItem::GetJMSXItems), 1).get());
  // Index 1 holds 20, the second reduction added, so the order of the list survives the copy.
  EXPECT_EQ(At<IJMSXItem>(*copied, 1)->GetJMSE(), Currency::FromInt(20));
}

TEST_F(NDSBRows, TheInvestorListCopiesIntoNewRowsAndFindsByTheExactPerson) {
  ComPtr<INDSBTZZItems> list = Held(*w.mgr, &INDSBManager::NewNDSBTZZItems);
  for (const char16_t* nsrid : {u"Ab", u"cd"}) {
    ComPtr<INDSBTZZItem> row = NewTZZ();
    row->SetNSRID(nsrid);
    Held(*row, &INDSBTZZItem::GetJMSXItems)->Add(NewReduction(u"SXA", 1).get());
    list->Add(row.get());
  }
  ComPtr<INDSBTZZItem> found;
  // A search without a match leaves the result nil. The stored person is "Ab", so "ab" must not be
  // found.
  list->FindByNSRID(u"ab", found.put());
  EXPECT_FALSE(found) << "letter case counts";
  list->FindByNSRID(u"cd", found.put());
  ASSERT_TRUE(found);

  ComPtr<INDSBTZZItems> copy = Held(*w.mgr, &INDSBManager::NewNDSBTZZItems);
  copy->Assign(list.get());
  ASSERT_EQ(copy->GetCount(), 2);
  // The row found is the second of the source list. The copy's second row must be another object,
  // and the next check shows that its reductions came along.
  EXPECT_NE(At<INDSBTZZItem>(*copy, 1).get(), found.get());
  EXPECT_EQ(Held(*At<INDSBTZZItem>(*copy, 1), &INDSBTZZItem::GetJMSXItems)->GetCount(), 1);
  copy->Assign(nullptr);
  EXPECT_EQ(copy->GetCount(), 0);
}

}  // namespace
}  // namespace tarnwick
