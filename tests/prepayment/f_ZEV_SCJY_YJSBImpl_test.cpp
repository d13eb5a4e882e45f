// The rows of a prepayment declaration and the service's core: what a new row holds, equality
// and copies of the enterprise row, the deep copy of an investor row, the lock and the sums,
// the list's finder, and the service's held declaration and the operations it does not offer
// yet.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "prepayment/t_YJSBWorld.h"
#include "rh_HDXX.h"
#include "rh_Schedule.h"

namespace tarnwick {
namespace {

using prepayment_testing::Held;
using prepayment_testing::TYJSBWorld;
using testing_support::Amount;
using testing_support::ErrorEntries;
using testing_support::ErrorText;
using testing_support::ExpectSameProps;
using testing_support::FillEveryProperty;

// Runs the prepayment rows and their manager through the public interfaces, with a new TYJSBWorld
// for each test so that held rows never carry over. Rows come from the manager's New methods, and
// Held turns a getter with an out-parameter into a ComPtr. The copy and equality tests fill rows
// from seeds, then change one side and look at the other, which shows whether anything is shared.
// The last test runs a table of manager operations with the enterprise row or the investor list
// set to null, and checks each result together with the text in FErrorInfo.
class YJSBRows : public ::testing::Test {
 protected:
  ComPtr<IYJSBQYItem> NewQY() { return Held(*w.mgr, &IYJSBManager::NewYJSBQYItem); }
  ComPtr<IYJSBTZZItem> NewTZZ() { return Held(*w.mgr, &IYJSBManager::NewYJSBTZZItem); }

  // An exempt-income row of the enterprise row's attachment.
  static void AddExempt(IYJSBQYItem& row, const char16_t* code, int64_t amount) {
    // This ComPtr ends with the function, so the row lives on only through the reference that the
    // list takes in Add.
    ComPtr<ISRMSSXItem> item = NewObject<TSRMSSXItem>();
    item->SetMSSXDM(code);
    item->SetJMSE(Currency::FromInt(amount));
    Held(row, &IYJSBQYItem::GetSRMSSXItems)->Add(item.get());
  }
  // Hands out the row that the list holds, not a copy. The equality case "an income row of another
  // amount" relies on this: it writes 6 through the pointer and expects the owning row to compare
  // as different from one with 5.
  static ComPtr<ISRMSSXItem> Exempt(IYJSBQYItem& row, int32_t index) {
    ComPtr<ISRMSSXItem> item;
    Held(row, &IYJSBQYItem::GetSRMSSXItems)->GetItem(index, item.put());
    return item;
  }

  TYJSBWorld w;
};

TEST_F(YJSBRows, NewRowsHoldEmptyOwnSchedulesAndNoHostRecordsOfTheirOwn) {
  ComPtr<IYJSBQYItem> qy = NewQY();
  // GetCount is called on the getter's result without a null check, so a new row must already own
  // its lists, empty but not null. The prefill and the declaration record are the parts expected
  // to be null instead.
  EXPECT_EQ(Held(*qy, &IYJSBQYItem::GetSRCKDLItems)->GetCount(), 0);
  EXPECT_EQ(Held(*qy, &IYJSBQYItem::GetSRQYXTZCZSYItems)->GetCount(), 0);
  EXPECT_EQ(Held(*qy, &IYJSBQYItem::GetSRMSSXItems)->GetCount(), 0);
  EXPECT_FALSE(Held(*qy, &IYJSBQYItem::GetPrefillProfitInfo));
  EXPECT_EQ(qy->GetSBFS(), 0);
  EXPECT_EQ(qy->GetJBZSLX(), 0);
  EXPECT_EQ(qy->GetSRZE(), Currency());

  ComPtr<IYJSBTZZItem> tzz = NewTZZ();
  EXPECT_EQ(tzz->GetUPDATESTATUS(), 3) << "new, not yet confirmed";
  EXPECT_EQ(tzz->GetSBZT(), 0);
  EXPECT_FALSE(tzz->SBLock());
  EXPECT_EQ(Held(*tzz, &IYJSBTZZItem::GetJMSXItems)->GetCount(), 0);
  EXPECT_EQ(Held(*tzz, &IYJSBTZZItem::GetSYJKBXItems)->GetCount(), 0);
  EXPECT_EQ(Held(*tzz, &IYJSBTZZItem::GetSYYLBXItems)->GetCount(), 0);
  EXPECT_EQ(Held(*tzz, &IYJSBTZZItem::GetGTGSJMSXItems)->GetCount(), 0);
  EXPECT_TRUE(Held(*tzz, &IYJSBTZZItem::GetSSXDItem));
  EXPECT_TRUE(Held(*tzz, &IYJSBTZZItem::GetHDXXTZZItem)) << "the host's empty assessment record";
  EXPECT_EQ(Held(*tzz, &IYJSBTZZItem::GetYJXXItem)->GetUPDATESTATUS(), 2) << "not yet downloaded";
  EXPECT_FALSE(Held(*tzz, &IYJSBTZZItem::GetSCJYDeclareInfo));
  // Two rows never share a schedule.
  EXPECT_NE(Held(*tzz, &IYJSBTZZItem::GetJMSXItems).get(), Held(*NewTZZ(), &IYJSBTZZItem::GetJMSXItems).get());
}

TEST_F(YJSBRows, EnterpriseRowsAreEqualByTheirTwoDecimalTextsLetterCaseAndListsButNotThePrefill) {
  // The rate case sets 0.1200 against 0.1234: at two decimals both read 0.12, so the rows count as
  // equal. The income case sets 100.01 against 100, which differ at two decimals, so they do not.
  const struct Case {
    const char* what;
    // Applied to the second row alone, after both rows got the same values, so that the changed
    // part is the only difference between them.
    std::function<void(IYJSBQYItem& other)> change;
    bool equal;
  } cases[] = {
      {"nothing changed", [](IYJSBQYItem&) {}, true},
      {"a rate differing in the third decimal", [](IYJSBQYItem& o) { o.SetYSSDL(Amount(u"0.1200")); }, true},
      {"a code in other letter case", [](IYJSBQYItem& o) { o.SetNSQXDM(u"ab"); }, true},
      {"a marker in other letter case", [](IYJSBQYItem& o) { o.SetCSBZ(u"x"); }, true},
      {"another prefill", [](IYJSBQYItem& o) { o.SetPrefillProfitInfo(nullptr); }, true},
      {"another income", [](IYJSBQYItem& o) { o.SetSRZE(Amount(u"100.01")); }, false},
      {"an income list of another length", [](IYJSBQYItem& o) { AddExempt(o, u"M2", 5); }, false},
      {"an income row of another amount", [](IYJSBQYItem& o) { Exempt(o, 0)->SetJMSE(Currency::FromInt(6)); }, false},
  };
  for (const Case& c : cases) {
    ComPtr<IYJSBQYItem> mine = NewQY(), other = NewQY();
    for (IYJSBQYItem* row : {mine.get(), other.get()}) {
      row->SetYSSDL(Amount(u"0.1234"));
      row->SetNSQXDM(u"AB");
      row->SetCSBZ(u"X");
      row->SetSRZE(Amount(u"100"));
      AddExempt(*row, u"M1", 5);
    }
    c.change(*other);
    EXPECT_EQ(mine->Equals(other.get()), c.equal) << c.what;
  }
  ComPtr<IYJSBQYItem> row = NewQY();
  EXPECT_TRUE(row->Equals(row.get()));
  EXPECT_FALSE(row->Equals(nullptr));
}

TEST_F(YJSBRows, EnterpriseAssignCopiesTheIncomeListsDeepAndLeavesThePrefill) {
  ComPtr<IYJSBQYItem> source = NewQY(), copy = NewQY();
  FillEveryProperty(*source, 3);
  AddExempt(*source, u"M1", 5);
  // Two rows already in the target tell replacing from appending: the source has one row, so the
  // count afterwards must be 1, where an appending copy would give 3.
  AddExempt(*copy, u"OLD", 1);
  AddExempt(*copy, u"OLD", 2);
  copy->AssignFrom(source.get());

  ExpectSameProps(*source, *copy);
  EXPECT_TRUE(copy->Equals(source.get()));
  ASSERT_EQ(Held(*copy, &IYJSBQYItem::GetSRMSSXItems)->GetCount(), 1);
  // Written to the source after the copy was made. If the two lists shared their rows, the copy
  // would now read 99 instead of 5.
  Exempt(*source, 0)->SetJMSE(Currency::FromInt(99));
  EXPECT_EQ(Exempt(*copy, 0)->GetJMSE(), Currency::FromInt(5)) << "the copy has rows of its own";
  EXPECT_FALSE(Held(*copy, &IYJSBQYItem::GetPrefillProfitInfo));

  ComPtr<IYJSBQYItem> plain = NewQY();
  // The cast selects the Assign of the base interface. On an enterprise row it leaves the lists
  // behind, so a caller who needs them must use AssignFrom; on an investor row Assign itself is
  // the deep copy.
  static_cast<IBusinessObject&>(*plain).Assign(source.get());
  ExpectSameProps(*source, *plain);
  EXPECT_EQ(Held(*plain, &IYJSBQYItem::GetSRMSSXItems)->GetCount(), 0)
      << "the inherited Assign copies properties alone";
}

TEST_F(YJSBRows, AGoneEnterpriseRowLeavesItsIncomeListEmptyForAnotherHolder) {
  ComPtr<ISRMSSXItems> kept;
  {
    ComPtr<IYJSBQYItem> row = NewQY();
    AddExempt(*row, u"M1", 5);
    // This reference outlives the row. The list must stay usable after its owner is gone, with its
    // count fallen from 1 to 0.
    kept = Held(*row, &IYJSBQYItem::GetSRMSSXItems);
  }
  EXPECT_EQ(kept->GetCount(), 0);
}

// The first row of one of the investor's schedule lists.
template <class IRow, class IList>
ComPtr<IBusinessObject> FirstRow(IYJSBTZZItem& investor, void (IYJSBTZZItem::*list)(IList**)) {
  // The member pointer picks the list and IRow the type of its rows. The result is widened to
  // IBusinessObject so that the schedule table further down can handle different kinds of row
  // alike. Index 0 needs a filled list, which Investor provides.
  return ItemAs<IRow>(*Held(investor, list), 0);
}

// An investor with every kind of schedule row and its own host records.
ComPtr<IYJSBTZZItem> Investor(IYJSBManager& mgr, int32_t reductions) {
  ComPtr<IYJSBTZZItem> row = Held(mgr, &IYJSBManager::NewYJSBTZZItem);
  // Each part is filled from a seed of its own: 7 for the row, 10 + i for the reductions, 20 to 24
  // for the rest. With five reductions the seeds run from 10 to 14 and stay clear of the others;
  // more than ten would overlap.
  FillEveryProperty(*row, 7);
  ComPtr<IJMSXManager> jmsx = GetJMSXManager();
  for (int32_t i = 0; i < reductions; ++i) {
    ComPtr<IJMSXItem> item = Held(*jmsx, &IJMSXManager::NewJMSXItem);
    FillEveryProperty(*item, 10 + i);
    Held(*row, &IYJSBTZZItem::GetJMSXItems)->Add(item.get());
  }
  ComPtr<ISYJKBXItem> policy = Held(*GetSYJKBXManager(), &ISYJKBXManager::NewSYJKBXItem);
  FillEveryProperty(*policy, 20);
  Held(*row, &IYJSBTZZItem::GetSYJKBXItems)->Add(policy.get());
  ComPtr<ISYYLBXItem> account = Held(*GetSYYLBXManager(), &ISYYLBXManager::NewSYYLBXItem);
  FillEveryProperty(*account, 21);
  Held(*row, &IYJSBTZZItem::GetSYYLBXItems)->Add(account.get());
  ComPtr<IGTGSJMSXItem> business = Held(*jmsx, &IJMSXManager::NewGTGSJMSXItem);
  FillEveryProperty(*business, 22);
  Held(*row, &IYJSBTZZItem::GetGTGSJMSXItems)->Add(business.get());
  // This record and the one on the next line exist on a new row already, so they are filled in
  // place, while the lists above need rows made and added.
  FillEveryProperty(*Held(*row, &IYJSBTZZItem::GetSSXDItem), 23);
  FillEveryProperty(*Held(*row, &IYJSBTZZItem::GetYJXXItem), 24);
  // Details() is called on the host's concrete class, so the interface pointer is cast down. The
  // temporary ComPtr ends with this statement, and it is the row's own reference that keeps the
  // record alive for the next one.
  auto* summary =
      dynamic_cast<refhost::TZYKCDJZZCSummaryItem*>(Held(*row, &IYJSBTZZItem::GetZYKCDJZZCSummaryItem).get());
  summary->Details().Add({.SZDWMC = u"Red Cross", .JZJE = Currency::FromInt(500)});
  return row;
}

TEST_F(YJSBRows, InvestorAssignGivesACopyWhoseSchedulesAreItsOwn) {
  // The target starts with more reductions than the source, which tells three outcomes apart: 2
  // rows if they are replaced, 5 if the old ones are merely overwritten in place, 7 if the new
  // ones are appended.
  ComPtr<IYJSBTZZItem> source = Investor(*w.mgr, 2), copy = Investor(*w.mgr, 5);
  // Investor fills both rows from seed 7. Without this second fill the property comparison would
  // pass even if Assign copied nothing.
  FillEveryProperty(*copy, 8);
  // The target now has two donations, the one from Investor and this one. After Assign only the
  // source's single donation may remain; appending would give three.
  dynamic_cast<refhost::TZYKCDJZZCSummaryItem&>(*Held(*copy, &IYJSBTZZItem::GetZYKCDJZZCSummaryItem))
      .Details()
      .Add({.SZDWMC = u"another"});
  copy->Assign(source.get());

  ExpectSameProps(*source, *copy);
  const ComPtr<IJMSXItems> mine = Held(*copy, &IYJSBTZZItem::GetJMSXItems);
  const ComPtr<IJMSXItems> theirs = Held(*source, &IYJSBTZZItem::GetJMSXItems);
  ASSERT_EQ(mine->GetCount(), 2) << "the five rows before are gone";
  for (int32_t i = 0; i < 2; ++i) {
    ComPtr<IJMSXItem> a, b;
    theirs->GetItem(i, a.put());
    mine->GetItem(i, b.put());
    ExpectSameProps(*a, *b);
    EXPECT_NE(a.get(), b.get()) << "a copy, not the source's row";
  }
  ExpectSameProps(*Held(*source, &IYJSBTZZItem::GetSSXDItem), *Held(*copy, &IYJSBTZZItem::GetSSXDItem));
  ExpectSameProps(*Held(*source, &IYJSBTZZItem::GetYJXXItem), *Held(*copy, &IYJSBTZZItem::GetYJXXItem));
  EXPECT_NE(Held(*source, &IYJSBTZZItem::GetSSXDItem).get(), Held(*copy, &IYJSBTZZItem::GetSSXDItem).get());
  const ComPtr<IZEV_ZYKCDJZZCSummaryItem> summary = Held(*copy, &IYJSBTZZItem::GetZYKCDJZZCSummaryItem);
  EXPECT_NE(summary.get(), Held(*source, &IYJSBTZZItem::GetZYKCDJZZCSummaryItem).get());
  EXPECT_EQ(Held(*summary, &IZEV_ZYKCDJZZCSummaryItem::GetDetails)->GetCount(), 1) << "the source's donation alone";

  // Changing a schedule row of the copy leaves the original's as it was.
  const struct {
    const char* what;
    // Called once with the source and once with the copy, so the loop gets the matching schedule
    // row of each.
    std::function<ComPtr<IBusinessObject>(IYJSBTZZItem&)> row;
    const char16_t* amount;
  } schedules[] = {
      {"health insurance", [](IYJSBTZZItem& r) { return FirstRow<ISYJKBXItem>(r, &IYJSBTZZItem::GetSYJKBXItems); },
       u"JZBQKCJE"},
      {"pension insurance", [](IYJSBTZZItem& r) { return FirstRow<ISYYLBXItem>(r, &IYJSBTZZItem::GetSYYLBXItems); },
       u"BQKCJE"},
      {"business reduction",
       [](IYJSBTZZItem& r) { return FirstRow<IGTGSJMSXItem>(r, &IYJSBTZZItem::GetGTGSJMSXItems); }, u"SYKKCJE"},
      {"treaty item", [](IYJSBTZZItem& r) { return ComPtr<IBusinessObject>(Held(r, &IYJSBTZZItem::GetSSXDItem)); },
       u"JMSE"},
  };
  for (const auto& s : schedules) {
    const ComPtr<IBusinessObject> original = s.row(*source), copied = s.row(*copy);
    ASSERT_TRUE(original && copied) << s.what;
    const WideString before = testing_support::PropText(*original, s.amount);
    // The text 1.5 reads back as 1.50. Reading the copy back first proves that the write took
    // effect; otherwise an unchanged original would show nothing.
    copied->SetPropTextByName(s.amount, u"1.5");
    EXPECT_EQ(testing_support::PropText(*copied, s.amount), u"1.50") << s.what;
    EXPECT_EQ(testing_support::PropText(*original, s.amount), before) << s.what;
  }
}

TEST_F(YJSBRows, InvestorAssignTakesTheDeclarationRecordAsACopyOrDropsIt) {
  ComPtr<IYJSBTZZItem> without = NewTZZ(), with = NewTZZ(), row = NewTZZ();
  ComPtr<ISCJYDeclareInfo> record = Held(*GetDecFeedManager(), &ISCJYDecFeedManager::NewDeclareInfo);
  record->SetNSRID(u"N1");
  record->SetSBZT(4);
  with->SetSCJYDeclareInfo(record.get());

  row->Assign(with.get());
  ComPtr<ISCJYDeclareInfo> copied = Held(*row, &IYJSBTZZItem::GetSCJYDeclareInfo);
  ASSERT_TRUE(copied);
  EXPECT_NE(copied.get(), record.get()) << "its own record";
  EXPECT_EQ(copied->GetSBZT(), 4);

  // The target holds a record from the first Assign, so this second one shows that a source
  // without a record clears the target's instead of leaving the old one in place.
  row->Assign(without.get());
  EXPECT_FALSE(Held(*row, &IYJSBTZZItem::GetSCJYDeclareInfo));
}

// The host reaches the deep copy through the row's own slot as well as through the inherited one.
TEST_F(YJSBRows, TheInvestorRowsOwnCopySlotIsTheSameDeepCopy) {
  ComPtr<IYJSBTZZItem> source = Investor(*w.mgr, 2), copy = Investor(*w.mgr, 5);
  copy->AssignFrom(source.get());
  ExpectSameProps(*source, *copy);
  const ComPtr<IJMSXItems> mine = Held(*copy, &IYJSBTZZItem::GetJMSXItems);
  ASSERT_EQ(mine->GetCount(), 2) << "the five rows before are gone";
  ComPtr<IJMSXItem> a, b;
  // Index 1 is the last of the two rows, so rows after the first are shown to be copied as well.
  Held(*source, &IYJSBTZZItem::GetJMSXItems)->GetItem(1, a.put());
  mine->GetItem(1, b.put());
  ExpectSameProps(*a, *b);
  EXPECT_NE(a.get(), b.get()) << "a copy, not the source's row";
  EXPECT_NE(Held(*source, &IYJSBTZZItem::GetSSXDItem).get(), Held(*copy, &IYJSBTZZItem::GetSSXDItem).get());
}

TEST_F(YJSBRows, OnlyARowAwaitingFeedbackOrDeclaredIsLocked) {
  const struct {
    int32_t sbzt;
    bool locked;
  } cases[] = {{0, false}, {1, false}, {2, true}, {3, false}, {4, true}};
  ComPtr<IYJSBTZZItem> row = NewTZZ();
  // One row passes through the values in turn. SBZT 3 directly after 2 must unlock it again, so
  // the lock has to follow the current status and not stay on once it was set.
  for (const auto& c : cases) {
    row->SetSBZT(c.sbzt);
    EXPECT_EQ(row->SBLock(), c.locked) << "SBZT " << c.sbzt;
  }
}

TEST_F(YJSBRows, DeductionTotalsAreExactSumsOfTheirAmounts) {
  ComPtr<IYJSBTZZItem> row = NewTZZ();
  row->SetSYJKBX(Amount(u"2400"));
  row->SetSYYLBX(Amount(u"1000.50"));
  row->SetQTKC(Amount(u"0"));
  row->SetXZFJJCFY(Amount(u"100"));
  // 2400 + 1000.50 + 0 + 100 = 3500.50.
  EXPECT_EQ(row->GetYFQDDQTKCHJ(), Amount(u"3500.50"));
  row->SetJBYLAOBXF(Amount(u"0.01"));
  row->SetJBYLBXF(Amount(u"0.02"));
  row->SetSYBXF(Amount(u"1234567.89"));
  row->SetZFGJJ(Amount(u"0.1"));
  // 0.01 + 0.02 + 1234567.89 + 0.1 = 1234568.02. Fractions such as 0.1 have no exact binary form,
  // so a sum taken in floating point could miss this equality.
  EXPECT_EQ(row->GetZXKCHJ(), Amount(u"1234568.02"));
}

TEST_F(YJSBRows, FindByNSRIDTakesTheFirstRowOfExactlyThatText) {
  ComPtr<IYJSBTZZItems> list = Held(*w.mgr, &IYJSBManager::NewYJSBTZZItems);
  // The first text differs from N1 only in letter case and must be passed over. Of the two exact
  // matches at index 1 and 2 the earlier one wins, hence rows[1] below.
  const char16_t* ids[] = {u"n1", u"N1", u"N1", u"N2"};
  std::vector<ComPtr<IYJSBTZZItem>> rows;
  for (const char16_t* id : ids) {
    rows.push_back(NewTZZ());
    rows.back()->SetNSRID(id);
    list->Add(rows.back().get());
  }
  ComPtr<IYJSBTZZItem> found;
  list->FindByNSRID(u"N1", found.put());
  EXPECT_EQ(found.get(), rows[1].get());
  // The pointer still held rows[1] from the search before, so the null result shows that a miss
  // does not leave the former hit behind. The text n2 also differs from the stored N2 by case
  // alone.
  list->FindByNSRID(u"n2", found.put());
  EXPECT_FALSE(found);
}

// ---- The service's core ----

TEST_F(YJSBRows, TheServiceHoldsWhatItIsGivenAndRefusesAnEmptyPeriodWithoutAMessage) {
  // Asked for before any Init: the manager holds an empty enterprise row and an empty list from
  // the start.
  ComPtr<IYJSBQYItem> row = Held(*w.mgr, &IYJSBManager::GetYJSBQYItem);
  ASSERT_TRUE(row);
  EXPECT_TRUE(row->Equals(NewQY().get())) << "an empty enterprise row";
  EXPECT_EQ(Held(*w.mgr, &IYJSBManager::GetYJSBTZZItems)->GetCount(), 0);
  EXPECT_EQ(ErrorText(Held(*w.mgr, &IYJSBManager::GetErrorInfo).get()), u"");

  ComPtr<IYJSBTZZItems> given = Held(*w.mgr, &IYJSBManager::NewYJSBTZZItems);
  w.mgr->SetYJSBTZZItems(given.get());
  // The manager keeps the pointer it was given, so a later change to the caller's list is a change
  // to the held declaration too.
  EXPECT_EQ(Held(*w.mgr, &IYJSBManager::GetYJSBTZZItems).get(), given.get()) << "the very list, not a copy";

  // The old entry makes the clearing visible. An empty start or end of the period gives -1 with no
  // message at all, so a caller cannot rely on finding a text after every failure.
  w.mgr->FErrorInfo->AddError(kErrBusiness, u"stale");
  EXPECT_EQ(w.mgr->Init(u"2024-01-01", u""), -1);
  EXPECT_EQ(w.mgr->Init(u"", u"2024-03-31"), -1);
  EXPECT_TRUE(ErrorEntries(*w.mgr).empty()) << "cleared first, nothing added";
}

// The host may set the enterprise row or the investor list to nil through the setters. No
// operation crashes on it: Init makes the missing part anew, the reset (no result) and the form-A
// export (-1 alone) keep their forms, and every operation that works on the missing part answers
// its failure value with a message naming it. The rest (those that work on the rows they are
// given, or on the host's and the remote service's records) answer as they would anyway.
TEST(YJSBHeldDeclaration, ANilEnterpriseRowOrInvestorListFailsTheOperationsThatNeedItWithoutACrash) {
  // The lambdas of the table capture these two by reference, so they have to stay in scope for as
  // long as the table is used.
  const WideString q = u"2024-01-01", z = u"2024-03-31";
  // What an operation does with the missing part: needs it (its failure value and the message),
  // does without it (no such message), or its own form (above).
  enum TAnswer { kNeeds, kWithout, kOwn };
  // One operation with its expected answer for each missing part. CalculateTaxForTZZItem, for
  // example, needs the enterprise row but works on the row passed to it, so it does without the
  // held list.
  struct Op {
    // More than a label: the kOwn branch compares it with "Init" and "ExportYJSBData", so a
    // changed text here would silently skip the checks of that operation.
    const char* name;
    TAnswer withoutRow, withoutList;
    // Receives the manager, a list separate from the held one, and an investor row, so that
    // operations which work on their arguments get real data even when the held part is null.
    std::function<int32_t(TYJSBManager&, IYJSBTZZItems&, IYJSBTZZItem&)> call;  // failure: -1
  };
  // Maps true to 0 and false to -1, so that the operations answering with a bool share the one
  // check for -1.
  const auto boolean = [](bool ok) { return ok ? 0 : -1; };
  const Op ops[] = {
      {"DownloadHDXX_SNYYNSSDE", kWithout, kNeeds,
       [&](TYJSBManager& m, IYJSBTZZItems&, IYJSBTZZItem&) { return m.DownloadHDXX_SNYYNSSDE(q, z, nullptr); }},
      {"DownloadYJXX", kWithout, kWithout,
       [&](TYJSBManager& m, IYJSBTZZItems& l, IYJSBTZZItem&) { return m.DownloadYJXX(q, z, &l, nullptr); }},
      {"Init", kOwn, kOwn, [&](TYJSBManager& m, IYJSBTZZItems&, IYJSBTZZItem&) { return m.Init(q, z); }},
      {"CheckYJSBData()", kNeeds, kNeeds,
       [&](TYJSBManager& m, IYJSBTZZItems&, IYJSBTZZItem&) { return m.CheckYJSBData(); }},
      {"CheckDataForTZZItem", kNeeds, kWithout,
       [&](TYJSBManager& m, IYJSBTZZItems&, IYJSBTZZItem& r) { return m.CheckDataForTZZItem(&r); }},
      {"CalculateTax", kNeeds, kNeeds,
       [&](TYJSBManager& m, IYJSBTZZItems&, IYJSBTZZItem&) { return m.CalculateTax(); }},
      {"CalculateTaxForTZZItem", kNeeds, kWithout,
       [&](TYJSBManager& m, IYJSBTZZItems&, IYJSBTZZItem& r) { return m.CalculateTaxForTZZItem(&r); }},
      {"SaveObject", kNeeds, kNeeds, [&](TYJSBManager& m, IYJSBTZZItems&, IYJSBTZZItem&) { return m.SaveObject(); }},
      {"InitByHDXX", kNeeds, kNeeds,
       [&](TYJSBManager& m, IYJSBTZZItems&, IYJSBTZZItem&) { return m.InitByHDXX(q, z); }},
      {"ExportYJSBData", kOwn, kOwn,
       [&](TYJSBManager& m, IYJSBTZZItems&, IYJSBTZZItem& r) {
         return m.ExportYJSBData(u"/tmp/tw_nil_parts.xlsx", &r, nullptr);
       }},
      {"MatchWithHDXX", kNeeds, kNeeds,
       [&](TYJSBManager& m, IYJSBTZZItems&, IYJSBTZZItem&) {
         ComPtr<IYJSBTZZItems> missing, locked;
         return m.MatchWithHDXX(q, z, missing.put(), locked.put());
       }},
      {"CheckCanRunGZForTZZItem", kWithout, kWithout,
       [&](TYJSBManager& m, IYJSBTZZItems&, IYJSBTZZItem& r) { return m.CheckCanRunGZForTZZItem(&r); }},
      {"RunGZ", kWithout, kWithout,
       [&](TYJSBManager& m, IYJSBTZZItems& l, IYJSBTZZItem&) { return m.RunGZ(&l, nullptr); }},
      {"CheckCanRollBackGZForTZZItem", kNeeds, kNeeds,
       [&](TYJSBManager& m, IYJSBTZZItems&, IYJSBTZZItem& r) { return m.CheckCanRollBackGZForTZZItem(&r); }},
      {"RollBackGZ", kWithout, kWithout,
       [&](TYJSBManager& m, IYJSBTZZItems& l, IYJSBTZZItem&) { return m.RollBackGZ(&l, nullptr); }},
      {"ResetTax", kOwn, kOwn,
       [&](TYJSBManager& m, IYJSBTZZItems&, IYJSBTZZItem&) {
         // ResetTax returns nothing, so a fixed 0 goes back. The kOwn branch does not look at it
         // for this name and checks only that no error text was added.
         m.ResetTax();
         return 0;
       }},
      {"GetLastFilledYJSBTZZItems", kWithout, kWithout,
       [&](TYJSBManager& m, IYJSBTZZItems&, IYJSBTZZItem&) {
         ComPtr<IYJSBTZZItems> last = Held(m, &IYJSBManager::NewYJSBTZZItems);
         return boolean(m.GetLastFilledYJSBTZZItems(last.put()));
       }},
      {"DeleteInvalidYJSBTZZItems", kNeeds, kNeeds,
       [&](TYJSBManager& m, IYJSBTZZItems&, IYJSBTZZItem&) { return m.DeleteInvalidYJSBTZZItems(); }},
      {"SaveYJSBQYItem", kNeeds, kWithout,
       [&](TYJSBManager& m, IYJSBTZZItems&, IYJSBTZZItem&) { return boolean(m.SaveYJSBQYItem()); }},
      {"CheckYjsbData4Profit", kNeeds, kNeeds,
       [&](TYJSBManager& m, IYJSBTZZItems&, IYJSBTZZItem&) { return m.CheckYjsbData4Profit(); }},
      {"CheckYJSBData(Items)", kNeeds, kNeeds,
       [&](TYJSBManager& m, IYJSBTZZItems& l, IYJSBTZZItem&) { return m.CheckYJSBData(&l); }},
      {"SaveYJSBData", kNeeds, kWithout,
       [&](TYJSBManager& m, IYJSBTZZItems& l, IYJSBTZZItem&) { return m.SaveYJSBData(&l); }},
      {"QueryYqjnxx", kWithout, kWithout,
       [&](TYJSBManager& m, IYJSBTZZItems&, IYJSBTZZItem&) {
         ComPtr<IYQJNInfo> info;
         m.NewYQJNInfo(info.put());
         return m.QueryYqjnxx(q, z, info.put());
       }},
      {"QuerySfscsb", kWithout, kWithout,
       [&](TYJSBManager& m, IYJSBTZZItems&, IYJSBTZZItem&) {
         ComPtr<IYQJNInfo> info;
         m.NewYQJNInfo(info.put());
         return m.QuerySfscsb(q, z, info.put());
       }},
      {"SaveYqjnqygm", kWithout, kWithout,
       [&](TYJSBManager& m, IYJSBTZZItems&, IYJSBTZZItem&) { return m.SaveYqjnqygm("1", "2024"); }},
      {"IsLastPeriodOfYear", kWithout, kWithout,
       [&](TYJSBManager& m, IYJSBTZZItems&, IYJSBTZZItem&) { return boolean(m.IsLastPeriodOfYear(u"2024-12-31")); }},
      {"DownloadMBYQNDKSSX", kNeeds, kNeeds,
       [&](TYJSBManager& m, IYJSBTZZItems&, IYJSBTZZItem&) { return m.DownloadMBYQNDKSSX(nullptr); }},
      {"CheckZhsdJcfy", kNeeds, kWithout,
       [&](TYJSBManager& m, IYJSBTZZItems& l, IYJSBTZZItem&) { return m.CheckZhsdJcfy(q, z, &l, nullptr); }},
      {"DownloadGZQXX", kNeeds, kWithout,
       [&](TYJSBManager& m, IYJSBTZZItems& l, IYJSBTZZItem&) { return m.DownloadGZQXX(q, z, &l, nullptr); }},
  };
  for (const Op& op : ops) {
    // Each operation runs twice, with one part null and the other still held. Since never both are
    // missing, the message has to name the right one.
    for (const bool rowMissing : {true, false}) {
      ForgetServiceCaches();  // the Excel service's cache is one no host clears
      // Some operations save or delete, so every run gets its own world; otherwise a result could
      // depend on the order of the table.
      TYJSBWorld world;
      world.host.HDXX().LoadFixture(TW_SOURCE_DIR "/tests/fixtures/hdxx/prepayment_q1.json");
      world.host.TaxNsr().AddFromJson(refhost::ReadJsonFixture(TW_SOURCE_DIR "/tests/fixtures/nsr/persons.json").get(),
                                      "persons.json");
      world.net->Script().AddReply(u"NR037", uR"({"data":{"sfgzqgtgsh":"0","zxqdjzclxDm":"171"}})");
      TYJSBManager& m = *world.mgr;
      ComPtr<IYJSBTZZItem> row = Held(m, &IYJSBManager::NewYJSBTZZItem);
      row->SetNSRID(u"N001");
      row->SetSKSSQQ(q);
      row->SetSKSSQZ(z);
      row->SetSBLX(1);
      row->SetSBZT(1);
      // The same investor goes into this list and into the held one. With the held list set to
      // null, operations that take a list still find the investor here, which is why SaveYJSBData
      // and CheckZhsdJcfy are marked kWithout for the list.
      ComPtr<IYJSBTZZItems> given = Held(m, &IYJSBManager::NewYJSBTZZItems);
      given->Add(row.get());
      m.FYJSBTZZItems->Add(row.get());
      // The part is removed last, because the held list is still used through FYJSBTZZItems just
      // above.
      if (rowMissing)
        m.SetYJSBQYItem(nullptr);
      else
        m.SetYJSBTZZItems(nullptr);
      const int32_t result = op.call(m, *given, *row);

      const std::string what =
          std::string(op.name) + (rowMissing ? " without the enterprise row" : " without the list");
      const WideString missing = rowMissing ? u"预缴申报表缺少企业信息。" : u"预缴申报表缺少投资者列表。";
      const WideString errors = ErrorText(m.FErrorInfo.get());
      switch (rowMissing ? op.withoutRow : op.withoutList) {
        case kNeeds:
          EXPECT_EQ(result, -1) << what;
          // The message is searched for, not compared with the whole text, so an operation may
          // report other things beside it.
          EXPECT_NE(errors.find(missing), WideString::npos) << what << ": " << ToAnsi(errors);
          break;
        case kWithout:
          // Only the message about the missing part is ruled out. Other errors and any result are
          // accepted here, since they do not come from the null part.
          EXPECT_EQ(errors.find(missing), WideString::npos) << what;
          break;
        case kOwn:
          if (std::string(op.name) == "Init") {
            // Both parts are checked whichever was null: the missing one must have been made anew,
            // and the other must still be there.
            EXPECT_EQ(result, 0) << what;
            EXPECT_TRUE(Held(m, &IYJSBManager::GetYJSBQYItem)) << what;
            EXPECT_TRUE(Held(m, &IYJSBManager::GetYJSBTZZItems)) << what;
          } else if (std::string(op.name) == "ExportYJSBData") {
            EXPECT_EQ(result, -1) << what;
          }
          // Holds for all kOwn operations, including the export, which fails with -1 and still
          // adds no text.
          EXPECT_EQ(errors, u"") << what;
          break;
      }
    }
  }
}

}  // namespace
}  // namespace tarnwick
