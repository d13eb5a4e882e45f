// Commercial health insurance rows: the list, and the service's storage in the host's database.
#include "schedules/f_ZEV_SCJY_SYJKBXImpl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "rh_Database.h"
#include "rh_Host.h"
#include "support/t_HostSupport.h"

namespace tarnwick {
namespace {

using testing_support::Amount;
using testing_support::ErrorEntries;
using testing_support::ErrorText;
using testing_support::ExpectSameProps;
using testing_support::FillEveryProperty;
using testing_support::LogLines;
using testing_support::PropNames;
using testing_support::PropText;
using testing_support::TableColumns;
using TWorld = testing_support::TManagerWorld<TSYJKBXManager>;

// Row stamps this period on the rows it builds and Load asks for it by default, so a test that
// names no period finds its own rows again.
const WideString kQ = u"2024-01-01";
const WideString kZ = u"2024-12-31";

// The rows differ in person, policy code and kind alone, so SYSBM is what tells them apart and
// Find goes by it. NDBF carries four decimals: a row read back from the table differs from the one
// saved.
ComPtr<TSYJKBXItem> Row(const WideString& nsrid, const WideString& sysbm, int32_t bblb = 1) {
  ComPtr<TSYJKBXItem> r = NewObject<TSYJKBXItem>();
  r->NSRID = nsrid;
  r->BBLB = bblb;
  r->SKSSQQ = kQ;
  r->SKSSQZ = kZ;
  r->SYSBM = sysbm;
  r->BDSXRQ = u"2024-01-15";
  r->NDBF = Amount(u"2400.5678");  // stored as 2400.57
  r->YDBF = Amount(u"200");
  r->JZBQKCJE = Amount(u"1000.50");
  return r;
}

ComPtr<TSYJKBXItems> ListOf(std::initializer_list<ComPtr<TSYJKBXItem>> rows) {
  ComPtr<TSYJKBXItems> list = MakeObject<TSYJKBXItems>();
  for (const auto& r : rows) list->Add(static_cast<ISYJKBXItem*>(r.get()));
  return list;
}

// The list starts out null, so the manager has to create it. The check is an EXPECT because an
// ASSERT cannot stand in a function that returns a value; after a failed load the caller may
// therefore hold a null list.
ComPtr<ISYJKBXItems> Load(TSYJKBXManager& mgr, int32_t bblb = 1, const WideString& q = kQ, const WideString& z = kZ) {
  ComPtr<ISYJKBXItems> list;
  EXPECT_EQ(mgr.LoadSYJKBXItems(q, z, bblb, list.put()), 0) << ToAnsi(ErrorText(mgr.FErrorInfo.get()));
  return list;
}

// The loaded row of a policy code (the database yields rows in no promised order).
ComPtr<ISYJKBXItem> Find(ISYJKBXItems& list, const WideString& sysbm) {
  // Compares the published text of SYSBM and returns the first match. Null means no such row, so
  // callers test the pointer before they read from it.
  for (int32_t i = 0; i < list.GetCount(); ++i) {
    ComPtr<ISYJKBXItem> row;
    list.GetItem(i, row.put());
    if (PropText(*row, u"SYSBM") == sysbm) return row;
  }
  return nullptr;
}

TEST(SYJKBXItem, PublishedPropertiesAreTheTableColumnsBesideTheAgentKey) {
  TWorld w;
  std::vector<WideString> names = PropNames(*NewObject<TSYJKBXItem>()->AsBusinessObject());
  // The agent key is a column of the table but no property of the row: the manager fills it in
  // from the host when it writes.
  names.push_back(u"KJYWRID");
  // The vectors are compared position by position, so the names have to be sorted after the key is
  // appended.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, TableColumns(*w.db, "ZEV_SCJY_SYJKBXMXB"));
}

TEST(SYJKBXItems, SumsAndCopiesRowByRow) {
  ComPtr<TSYJKBXItem> a = Row(u"N1", u"A"), b = Row(u"N1", u"B");
  // 1000.50 + 1399.50 = 2400.00, so the sum shows that the cents of both rows are counted.
  b->JZBQKCJE = Amount(u"1399.50");
  ComPtr<TSYJKBXItems> list = ListOf({a, b});
  EXPECT_EQ(list->SumJZBQKCJE(), Amount(u"2400"));
  EXPECT_EQ(MakeObject<TSYJKBXItems>()->SumJZBQKCJE(), Currency());

  ComPtr<TSYJKBXItems> copy = MakeObject<TSYJKBXItems>();
  copy->Assign(list.get());
  ASSERT_EQ(copy->GetCount(), 2);
  ComPtr<ISYJKBXItem> first;
  copy->GetItem(0, first.put());
  EXPECT_NE(first->GetObject(), a->GetObject()) << "a copy, not the row";
  EXPECT_TRUE(SamePropTexts(*first, a->AsBusinessObject()));
  // Assign empties the target before it fills it, as the null case below shows, so a list given
  // itself would lose its rows without a special case.
  copy->Assign(copy.get());
  EXPECT_EQ(copy->GetCount(), 2) << "a list assigned to itself stays as it is";
  copy->Assign(nullptr);
  EXPECT_EQ(copy->GetCount(), 0);
}

TEST(SYJKBXStorage, EveryColumnComesBackAsSaved) {
  TWorld w;
  ComPtr<TSYJKBXItem> row = NewObject<TSYJKBXItem>();
  FillEveryProperty(*row->AsBusinessObject(), 7);
  ASSERT_EQ(w.mgr->SaveSYJKBX(ListOf({row}).get()), 0) << ToAnsi(ErrorText(w.mgr->FErrorInfo.get()));
  // The fill also overwrote the kind and the period, so the load must ask with the row's own
  // values instead of the defaults.
  ComPtr<ISYJKBXItems> back = Load(*w.mgr, row->BBLB, row->SKSSQQ, row->SKSSQZ);
  ASSERT_EQ(back->GetCount(), 1);
  ComPtr<ISYJKBXItem> loaded;
  back->GetItem(0, loaded.put());
  ExpectSameProps(*loaded, *row->AsBusinessObject());
}

TEST(SYJKBXStorage, LoadGivesTheRowsOfEveryPersonOfThePeriodAndKindInPlaceOfTheList) {
  TWorld w;
  // Two texts hold a single quote. Each is doubled in the statement and has to come back as one
  // quote, which the lookup of SY'001 below confirms.
  ComPtr<TSYJKBXItems> saved = ListOf({Row(u"N'1", u"SY'001"), Row(u"N'1", u"SY002"), Row(u"N2", u"SY003")});
  ASSERT_EQ(w.mgr->SaveSYJKBX(saved.get()), 0) << ToAnsi(ErrorText(w.mgr->FErrorInfo.get()));
  // The same person under kind 2. The load of kind 1 must give three rows and not four.
  ASSERT_EQ(w.mgr->SaveSYJKBX(ListOf({Row(u"N2", u"SY900", 2)}).get()), 0);
  // The first logged statement is the insert of the first row. 1001 is the agent key. The amounts
  // are unquoted, rounded to two decimals and padded to one width: ten blanks and 2400.57, eleven
  // and 200.00.
  EXPECT_EQ(
      w.db->StatementLog()[0],
      u" INSERT INTO ZEV_SCJY_SYJKBXMXB(KJYWRID, NSRID, SKSSQQ, SKSSQZ, BBLB, SYSBM, BDSXRQ, NDBF, YDBF, JZBQKCJE) "
      u"VALUES(1001, 'N''1', '2024-01-01', '2024-12-31', 1, 'SY''001', '2024-01-15',          2400.57,"
      u"           200.00,          1000.50) ");

  ComPtr<ISYJKBXItems> back = Load(*w.mgr);
  ASSERT_EQ(back->GetCount(), 3);
  for (const WideString code : {u"SY'001", u"SY002", u"SY003"}) {
    ComPtr<ISYJKBXItem> loaded = Find(*back, code);
    ASSERT_TRUE(loaded) << ToAnsi(code);
    EXPECT_EQ(loaded->GetNDBF(), Amount(u"2400.57")) << "stored with two decimals";
  }

  ISYJKBXItems* raw = back.get();
  // The list still holds the three rows of kind 1. A load that appended would leave four; one row
  // shows that the old ones were dropped first.
  ASSERT_EQ(w.mgr->LoadSYJKBXItems(kQ, kZ, 2, &raw), 0);
  EXPECT_EQ(raw, back.get()) << "the given list is filled";
  EXPECT_EQ(back->GetCount(), 1);
}

TEST(SYJKBXStorage, DeleteRemovesOnePersonsRowsOfThePeriodAndKind) {
  TWorld w;
  // One row to delete and one near miss on each side: B shares the person but not the kind, C the
  // kind but not the person. Both must outlive the delete.
  ASSERT_EQ(w.mgr->SaveSYJKBX(ListOf({Row(u"N1", u"A"), Row(u"N1", u"B", 2), Row(u"N2", u"C")}).get()), 0);
  ASSERT_EQ(w.mgr->DeleteSYJKBX(kQ, kZ, 1, u"N1"), 0);
  ComPtr<ISYJKBXItems> kind1 = Load(*w.mgr, 1);
  EXPECT_EQ(kind1->GetCount(), 1);
  EXPECT_TRUE(Find(*kind1, u"C"));
  EXPECT_EQ(Load(*w.mgr, 2)->GetCount(), 1);

  // The count starts at this call, so 1 means the very next statement, however many ran before.
  w.db->FailStatement(1);
  EXPECT_EQ(w.mgr->DeleteSYJKBX(kQ, kZ, 1, u"N2"), -1);
  EXPECT_EQ(ErrorText(w.mgr->FErrorInfo.get()), u"删除商业健康保险失败。");
}

TEST(SYJKBXStorage, AFailedInsertLeavesTheTableAsItWasAndSaysWhatFailed) {
  // With 1 nothing has been written when the failure comes; with 3 two rows are already in and
  // have to be rolled back.
  for (int32_t failAt : {1, 3}) {
    TWorld w;
    ASSERT_EQ(w.mgr->SaveSYJKBX(ListOf({Row(u"N1", u"OLD")}).get()), 0);
    // Taken once OLD is stored, so an equal dump proves both that OLD is kept and that none of the
    // new rows stayed.
    const std::string before = w.db->DumpFile();
    w.db->FailStatement(failAt);
    ComPtr<TSYJKBXItems> rows = ListOf({Row(u"110101199001011234", u"A"), Row(u"N1", u"B"), Row(u"N1", u"C")});
    EXPECT_EQ(w.mgr->SaveSYJKBX(rows.get()), -1);
    EXPECT_EQ(w.db->DumpFile(), before) << "insert " << failAt;
    EXPECT_EQ(w.db->TransactionDepth(), 0);
    EXPECT_EQ(ErrorText(w.mgr->FErrorInfo.get()), u"保存商业健康保险失败。");
    bool logged = false;
    // No line of the log may show the person's number, neither when that row's own insert fails
    // nor when a later one does.
    for (const WideString& line : LogLines(w.host.Debugger())) {
      EXPECT_EQ(line.find(u"110101199001011234"), WideString::npos) << ToAnsi(line);
      if (line.find(u"[TSYJKBXManager.SaveSYJKBX]保存商业健康保险失败。 INSERT INTO ZEV_SCJY_SYJKBXMXB") == 0 &&
          line.find(u"'***'") != WideString::npos)
        logged = true;
    }
    EXPECT_TRUE(logged) << "the statement is logged, its texts masked";
  }
}

TEST(SYJKBXStorage, ARefusedCommitAnswersMinusOneNamingTheReason) {
  TWorld w;
  // The insert still goes through under this lock; it is the commit that is refused. The service
  // must then roll back itself, or the depth would stay at 1.
  w.db->HoldReadLock(true);
  EXPECT_EQ(w.mgr->SaveSYJKBX(ListOf({Row(u"N1", u"A")}).get()), -1);
  w.db->HoldReadLock(false);
  EXPECT_EQ(ErrorText(w.mgr->FErrorInfo.get()), u"保存商业健康保险失败：提交事务失败：database is locked");
  EXPECT_EQ(w.db->TransactionDepth(), 0);
  EXPECT_EQ(Load(*w.mgr)->GetCount(), 0);
}

TEST(SYJKBXStorage, AnEmptyListInsideAnEnclosingTransactionKeepsTheEnclosingWork) {
  TWorld w;
  w.db->BeginTrans();
  ASSERT_EQ(w.mgr->SaveSYJKBX(ListOf({Row(u"N1", u"A"), Row(u"N2", u"B")}).get()), 0);
  // Taken after the two inserts, so any statement run for an empty or null list would show as a
  // higher count.
  const int64_t statements = w.db->StatementCount();
  EXPECT_EQ(w.mgr->SaveSYJKBX(MakeObject<TSYJKBXItems>().get()), 0);
  EXPECT_EQ(w.mgr->SaveSYJKBX(nullptr), 0);
  EXPECT_EQ(w.db->StatementCount(), statements) << "nothing to write, nothing run";
  EXPECT_EQ(w.db->TransactionDepth(), 1);
  // The test opened the transaction and ends it. Had an empty save rolled back, rows A and B would
  // be gone by now.
  w.db->Commit();
  EXPECT_EQ(Load(*w.mgr)->GetCount(), 2);
}

TEST(SYJKBXStorage, AFailedQueryOrAnExceptionAnswersMinusOneWithTheMessage) {
  TWorld w;
  ASSERT_EQ(w.mgr->SaveSYJKBX(ListOf({Row(u"N1", u"A")}).get()), 0);
  ComPtr<ISYJKBXItems> list = Load(*w.mgr);
  w.db->FailStatement(1, u"no such table");
  // Passing the filled list lets the test see that a failed query does not empty it. The rows may
  // be dropped only once the query has succeeded.
  ISYJKBXItems* raw = list.get();
  EXPECT_EQ(w.mgr->LoadSYJKBXItems(kQ, kZ, 1, &raw), -1);
  EXPECT_EQ(list->GetCount(), 1) << "the list is left alone";
  EXPECT_EQ(ErrorText(w.mgr->FErrorInfo.get()), u"查询商业健康保险失败。");
  // The log masks the quoted texts but keeps the numbers 1001 and 1, and the database's own
  // message ends the line.
  EXPECT_EQ(LogLines(w.host.Debugger()).back(),
            u"[TSYJKBXManager.LoadSYJKBXItems]查询商业健康保险失败。 SELECT * FROM ZEV_SCJY_SYJKBXMXB WHERE "
            u"KJYWRID=1001 AND SKSSQQ='***' AND SKSSQZ='***' AND BBLB=1  no such table");

  // An exception (here: the host knows no agent) is logged under the operation and its message
  // added with the code of exceptions.
  w.mgr->FErrorInfo->Clear();
  w.host.GlobalAccess().SetKjywrInfoRaises(true);
  EXPECT_EQ(w.mgr->SaveSYJKBX(ListOf({Row(u"N1", u"B")}).get()), -1);
  EXPECT_EQ(ErrorEntries(*w.mgr),
            (std::vector<std::tuple<bool, int32_t, WideString>>{{false, 1000001, u"未取得当前扣缴义务人信息。"}}));
  EXPECT_EQ(LogLines(w.host.Debugger()).back().find(u"[TSYJKBXManager.SaveSYJKBX]未取得当前扣缴义务人信息。"), 0u);
}

// The caller deletes a person's rows and then saves the person's list: each row goes under the
// key deleted by, whatever key it carries, so the next load finds it and the next delete
// removes it. Without a delete before it a row goes under its own key, and one without a
// person, period or report kind fails rather than land where nothing looks.
TEST(SYJKBXStorage, RowsAreSavedUnderTheKeyTheyWereDeletedBy) {
  TWorld w;
  // This row has no person, no period and kind 0, so it can be stored only under a key that comes
  // from elsewhere.
  ComPtr<TSYJKBXItem> bare = Row(u"", u"BARE", 0);
  bare->SKSSQQ.clear();
  bare->SKSSQZ.clear();
  ComPtr<TSYJKBXItems> list = ListOf({bare, Row(u"N2", u"OTHER", 2)});

  EXPECT_EQ(w.mgr->SaveSYJKBX(list.get()), -1);
  EXPECT_EQ(ErrorText(w.mgr->FErrorInfo.get()), u"保存商业健康保险失败：第1行未指明纳税人、所属期或报表类别。");
  EXPECT_EQ(Load(*w.mgr)->GetCount(), 0);

  // There is nothing to remove yet, but the delete succeeds and leaves its key for the next save.
  ASSERT_EQ(w.mgr->DeleteSYJKBX(kQ, kZ, 1, u"N1"), 0);
  ASSERT_EQ(w.mgr->SaveSYJKBX(list.get()), 0);
  ComPtr<ISYJKBXItems> back = Load(*w.mgr);
  ASSERT_EQ(back->GetCount(), 2);
  for (const WideString code : {u"BARE", u"OTHER"}) {
    ComPtr<ISYJKBXItem> row = Find(*back, code);
    ASSERT_TRUE(row) << ToAnsi(code);
    // OTHER was built for N2 and kind 2 and still comes back under N1 and kind 1: the key of the
    // delete wins over a complete key of the row's own.
    EXPECT_EQ(PropText(*row, u"NSRID"), u"N1") << ToAnsi(code);
    EXPECT_EQ(row->GetBBLB(), 1) << ToAnsi(code);
  }
  ASSERT_EQ(w.mgr->DeleteSYJKBX(kQ, kZ, 1, u"N1"), 0);
  EXPECT_EQ(Load(*w.mgr)->GetCount(), 0);
  // An empty save writes nothing, yet it uses up the key. That is why the next save falls back on
  // the rows' own keys and fails at the bare one.
  EXPECT_EQ(w.mgr->SaveSYJKBX(MakeObject<TSYJKBXItems>().get()), 0);
  EXPECT_EQ(w.mgr->SaveSYJKBX(list.get()), -1) << "the key served one save";

  // A delete that fails, even before its statement, leaves no key behind ...
  ASSERT_EQ(w.mgr->DeleteSYJKBX(kQ, kZ, 1, u"N1"), 0);
  // The delete now fails while asking for the agent. The key of the successful delete for N1 must
  // go as well, or the next save would file the rows under N1.
  w.host.GlobalAccess().SetKjywrInfoRaises(true);
  EXPECT_EQ(w.mgr->DeleteSYJKBX(kQ, kZ, 1, u"N2"), -1);
  w.host.GlobalAccess().SetKjywrInfoRaises(false);
  EXPECT_EQ(w.mgr->SaveSYJKBX(list.get()), -1);
  // ... nor does a save that fails before it writes.
  ASSERT_EQ(w.mgr->DeleteSYJKBX(kQ, kZ, 1, u"N1"), 0);
  w.host.GlobalAccess().SetKjywrInfoRaises(true);
  EXPECT_EQ(w.mgr->SaveSYJKBX(list.get()), -1);
  // The host answers again, so the failure that follows comes from the missing key and not from
  // the agent.
  w.host.GlobalAccess().SetKjywrInfoRaises(false);
  EXPECT_EQ(w.mgr->SaveSYJKBX(list.get()), -1);
}

}  // namespace
}  // namespace tarnwick
