// Commercial health insurance rows: the list, and the service's storage in the host's database.
#include "schedules/f_ZEV_SCJY_SYJKBXImpl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "rh_AppServices.h"
#include "rh_Database.h"
#include "rh_Host.h"
#include "schedules/f_ZEV_SCJY_TaxCommonImpl.h"
#include "support/t_HostSupport.h"

namespace tarnwick {
namespace {

using refhost::TDatabase;
using refhost::TKjywrInfo;
using refhost::TRefHost;
using testing_support::ErrorText;
using testing_support::LogLines;
using testing_support::PropNames;
using testing_support::TableColumns;

constexpr int32_t kAgent = 1001;
const WideString kQ = u"2024-01-01";
const WideString kZ = u"2024-12-31";

class TWorld {
 public:
  TWorld() {
    host.GlobalAccess().SetDBMechanism(db.get());
    host.GlobalAccess().SetKjywrInfo(MakeObject<TKjywrInfo>(kAgent).get());
    mgr = NewObject<TSYJKBXManager>();
  }

  ComPtr<TDatabase> db = TDatabase::OpenTemp();
  TRefHost host;
  ComPtr<TSYJKBXManager> mgr;
};

ComPtr<TSYJKBXItem> Row(const WideString& nsrid, const WideString& sysbm, int32_t bblb = 1) {
  ComPtr<TSYJKBXItem> r = NewObject<TSYJKBXItem>();
  r->NSRID = nsrid;
  r->BBLB = bblb;
  r->SKSSQQ = kQ;
  r->SKSSQZ = kZ;
  r->SYSBM = sysbm;
  r->BDSXRQ = u"2024-01-15";
  r->NDBF = Currency::FromRaw(24005678);  // 2400.5678, stored as 2400.57
  r->YDBF = Currency::FromInt(200);
  r->JZBQKCJE = Currency::FromRaw(10005000);
  return r;
}

ComPtr<TSYJKBXItems> ListOf(std::initializer_list<ComPtr<TSYJKBXItem>> rows) {
  ComPtr<TSYJKBXItems> list = MakeObject<TSYJKBXItems>();
  for (const auto& r : rows) list->Add(static_cast<ISYJKBXItem*>(r.get()));
  return list;
}

ComPtr<ISYJKBXItems> Load(TSYJKBXManager& mgr, int32_t bblb = 1, int32_t* result = nullptr) {
  ComPtr<ISYJKBXItems> list;
  const int32_t r = mgr.LoadSYJKBXItems(kQ, kZ, bblb, list.put());
  if (result) *result = r;
  return list;
}

// The loaded row of a policy code (the database yields rows in no promised order).
ComPtr<ISYJKBXItem> Find(ISYJKBXItems& list, const WideString& sysbm) {
  for (int32_t i = 0; i < list.GetCount(); ++i) {
    ComPtr<ISYJKBXItem> row;
    list.GetItem(i, row.put());
    WideString code;
    row->GetSYSBM(code);
    if (code == sysbm) return row;
  }
  return nullptr;
}

TEST(SYJKBXItem, PublishedPropertiesAreTheTableColumnsBesideTheAgentKey) {
  TWorld w;
  std::vector<WideString> names = PropNames(*NewObject<TSYJKBXItem>()->AsBusinessObject());
  names.push_back(u"KJYWRID");
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, TableColumns(*w.db, "ZEV_SCJY_SYJKBXMXB"));
}

TEST(SYJKBXItems, SumsCopiesAndRangeChecks) {
  ComPtr<TSYJKBXItem> a = Row(u"N1", u"A"), b = Row(u"N1", u"B");
  a->JZBQKCJE = Currency::FromRaw(10005000);
  b->JZBQKCJE = Currency::FromRaw(13995000);
  ComPtr<TSYJKBXItems> list = ListOf({a, b});
  EXPECT_EQ(list->SumJZBQKCJE(), Currency::FromInt(2400));
  EXPECT_EQ(MakeObject<TSYJKBXItems>()->SumJZBQKCJE(), Currency());

  ComPtr<TSYJKBXItems> copy = MakeObject<TSYJKBXItems>();
  copy->Assign(list.get());
  ASSERT_EQ(copy->GetCount(), 2);
  ComPtr<ISYJKBXItem> first;
  copy->GetItem(0, first.put());
  EXPECT_NE(first->GetObject(), a->GetObject());
  EXPECT_TRUE(SamePropTexts(*first, a->AsBusinessObject()));
  ComPtr<ISYJKBXItem> none;
  copy->GetItem(2, none.put());
  EXPECT_FALSE(none);
  copy->Assign(nullptr);
  EXPECT_EQ(copy->GetCount(), 0);
}

TEST(SYJKBXStorage, SaveThenLoadGivesEqualRowsOfEveryPersonOfTheKind) {
  TWorld w;
  ComPtr<TSYJKBXItems> saved = ListOf({Row(u"N'1", u"SY'001"), Row(u"N'1", u"SY002"), Row(u"N2", u"SY003")});
  ASSERT_EQ(w.mgr->SaveSYJKBX(saved.get()), 0) << ToAnsi(ErrorText(w.mgr->FErrorInfo.get()));
  ASSERT_EQ(w.mgr->SaveSYJKBX(ListOf({Row(u"N2", u"SY900", 2)}).get()), 0);

  ComPtr<ISYJKBXItems> back = Load(*w.mgr);
  ASSERT_TRUE(back);
  ASSERT_EQ(back->GetCount(), 3) << "the rows of every person of the agent, period and kind";
  for (int32_t i = 0; i < saved->GetCount(); ++i) {
    ComPtr<ISYJKBXItem> row;
    saved->GetItem(i, row.put());
    WideString code;
    row->GetSYSBM(code);
    ComPtr<ISYJKBXItem> loaded = Find(*back, code);
    ASSERT_TRUE(loaded) << ToAnsi(code);
    EXPECT_TRUE(SamePropTexts(*loaded, row.get())) << ToAnsi(code);
    EXPECT_EQ(loaded->GetNDBF(), Currency::FromRaw(24005700)) << "stored with two decimals";
  }
  EXPECT_NE(w.db->StatementLog()[0].find(u"'SY''001'"), WideString::npos);

  // Loading again replaces the list's content.
  ComPtr<ISYJKBXItems> list = back;
  ISYJKBXItems* raw = list.detach();
  ASSERT_EQ(w.mgr->LoadSYJKBXItems(kQ, kZ, 2, &raw), 0);
  list.attach(raw);
  EXPECT_EQ(list.get(), back.get());
  EXPECT_EQ(list->GetCount(), 1);
}

TEST(SYJKBXStorage, DeleteRemovesOnePersonsRowsOfThePeriodAndKind) {
  TWorld w;
  ASSERT_EQ(w.mgr->SaveSYJKBX(ListOf({Row(u"N1", u"A"), Row(u"N1", u"B", 2), Row(u"N2", u"C")}).get()), 0);
  ASSERT_EQ(w.mgr->DeleteSYJKBX(kQ, kZ, 1, u"N1"), 0);
  ComPtr<ISYJKBXItems> kind1 = Load(*w.mgr, 1), kind2 = Load(*w.mgr, 2);
  EXPECT_EQ(kind1->GetCount(), 1);
  EXPECT_TRUE(Find(*kind1, u"C"));
  EXPECT_EQ(kind2->GetCount(), 1);

  w.db->FailStatement(1);
  EXPECT_EQ(w.mgr->DeleteSYJKBX(kQ, kZ, 1, u"N2"), -1);
  EXPECT_EQ(ErrorText(w.mgr->FErrorInfo.get()), u"删除商业健康保险失败。");
}

TEST(SYJKBXStorage, AFailedInsertLeavesTheTableAsItWasAndSaysWhatFailed) {
  for (int32_t failAt : {1, 3}) {
    TWorld w;
    ASSERT_EQ(w.mgr->SaveSYJKBX(ListOf({Row(u"N1", u"OLD")}).get()), 0);
    const std::string before = w.db->DumpFile();
    w.db->FailStatement(failAt);
    ComPtr<TSYJKBXItems> rows = ListOf({Row(u"110101199001011234", u"A"), Row(u"N1", u"B"), Row(u"N1", u"C")});
    EXPECT_EQ(w.mgr->SaveSYJKBX(rows.get()), -1);
    EXPECT_EQ(w.db->DumpFile(), before) << "insert " << failAt;
    EXPECT_EQ(w.db->TransactionDepth(), 0);
    EXPECT_EQ(ErrorText(w.mgr->FErrorInfo.get()), u"保存商业健康保险失败。");
    bool logged = false;
    for (const WideString& line : LogLines(w.host.Debugger())) {
      EXPECT_EQ(line.find(u"110101199001011234"), WideString::npos) << ToAnsi(line);
      if (line.find(u"[TSYJKBXManager.SaveSYJKBX]保存商业健康保险失败。 INSERT INTO ZEV_SCJY_SYJKBXMXB") == 0 &&
          line.find(u"'***'") != WideString::npos)
        logged = true;
    }
    EXPECT_TRUE(logged) << "the statement is logged, its texts masked";
  }
}

TEST(SYJKBXStorage, AnEmptyListInsideAnEnclosingTransactionKeepsTheEnclosingWork) {
  TWorld w;
  w.db->BeginTrans();
  ASSERT_EQ(w.mgr->SaveSYJKBX(ListOf({Row(u"N1", u"A"), Row(u"N2", u"B")}).get()), 0);
  const int64_t statements = w.db->StatementCount();
  EXPECT_EQ(w.mgr->SaveSYJKBX(MakeObject<TSYJKBXItems>().get()), 0);
  EXPECT_EQ(w.mgr->SaveSYJKBX(nullptr), 0);
  EXPECT_EQ(w.db->StatementCount(), statements) << "nothing to write, nothing run";
  EXPECT_EQ(w.db->TransactionDepth(), 1);
  w.db->Commit();
  EXPECT_EQ(Load(*w.mgr)->GetCount(), 2);
}

TEST(SYJKBXStorage, AFailedQueryOrAMissingAgentAnswersMinusOne) {
  TWorld w;
  ASSERT_EQ(w.mgr->SaveSYJKBX(ListOf({Row(u"N1", u"A")}).get()), 0);
  ComPtr<ISYJKBXItems> list = Load(*w.mgr);
  w.db->FailStatement(1, u"no such table");
  ISYJKBXItems* raw = list.detach();
  EXPECT_EQ(w.mgr->LoadSYJKBXItems(kQ, kZ, 1, &raw), -1);
  list.attach(raw);
  EXPECT_EQ(list->GetCount(), 1) << "the list is left alone";
  EXPECT_EQ(ErrorText(w.mgr->FErrorInfo.get()), u"查询商业健康保险失败。");
  EXPECT_EQ(LogLines(w.host.Debugger()).back(),
            u"[TSYJKBXManager.LoadSYJKBXItems]查询商业健康保险失败。 SELECT * FROM ZEV_SCJY_SYJKBXMXB WHERE "
            u"KJYWRID=1001 AND SKSSQQ='***' AND SKSSQZ='***' AND BBLB=1  no such table");

  // An exception is logged under the operation and adds nothing.
  w.mgr->FErrorInfo->Clear();
  w.host.GlobalAccess().SetKjywrInfoRaises(true);
  EXPECT_EQ(w.mgr->SaveSYJKBX(ListOf({Row(u"N1", u"B")}).get()), -1);
  EXPECT_EQ(ErrorText(w.mgr->FErrorInfo.get()), u"");
  EXPECT_EQ(LogLines(w.host.Debugger()).back().find(u"[TSYJKBXManager.SaveSYJKBX]"), 0u);
}

TEST(SYJKBXManager, TheChecksAndThePaymentQueryRefuseUntilTheyAreOffered) {
  TWorld w;
  EXPECT_EQ(w.mgr->CheckSYJKBX(ListOf({Row(u"N1", u"A")}).get()), -1);
  EXPECT_EQ(ErrorText(w.mgr->FErrorInfo.get()), u"该功能暂不可用：TSYJKBXManager.CheckSYJKBX");
  w.mgr->FErrorInfo->Clear();
  ComPtr<ISuperObject> reply = NewJsonObject();
  EXPECT_EQ(w.mgr->DownloadJFQK(u"12345", u"2024", reply.put(), nullptr), -1);
  EXPECT_FALSE(reply);
  EXPECT_EQ(ErrorText(w.mgr->FErrorInfo.get()), u"该功能暂不可用：TSYJKBXManager.DownloadJFQK");
}

// The caller deletes a person's rows and then saves the person's list: each row goes under the
// key deleted by, whatever key it carries, so the next load finds it and the next delete
// removes it. Without a delete before it a row goes under its own key, and one without a
// person, period or report kind fails rather than land where nothing looks.
TEST(SYJKBXStorage, RowsAreSavedUnderTheKeyTheyWereDeletedBy) {
  TWorld w;
  ComPtr<TSYJKBXItem> bare = Row(u"", u"BARE", 0);
  bare->SKSSQQ.clear();
  bare->SKSSQZ.clear();
  ComPtr<TSYJKBXItem> other = Row(u"N2", u"OTHER", 2);
  ComPtr<TSYJKBXItems> list = ListOf({bare, other});

  EXPECT_EQ(w.mgr->SaveSYJKBX(list.get()), -1);
  EXPECT_EQ(ErrorText(w.mgr->FErrorInfo.get()), u"保存商业健康保险失败：第1行未指明纳税人、所属期或报表类别。");
  EXPECT_EQ(Load(*w.mgr)->GetCount(), 0);

  ASSERT_EQ(w.mgr->DeleteSYJKBX(kQ, kZ, 1, u"N1"), 0);
  ASSERT_EQ(w.mgr->SaveSYJKBX(list.get()), 0);
  ComPtr<ISYJKBXItems> back = Load(*w.mgr);
  ASSERT_EQ(back->GetCount(), 2);
  for (const WideString code : {u"BARE", u"OTHER"}) {
    ComPtr<ISYJKBXItem> row = Find(*back, code);
    ASSERT_TRUE(row) << ToAnsi(code);
    EXPECT_EQ(testing_support::PropText(*row, u"NSRID"), u"N1") << ToAnsi(code);
    EXPECT_EQ(row->GetBBLB(), 1) << ToAnsi(code);
  }
  ASSERT_EQ(w.mgr->DeleteSYJKBX(kQ, kZ, 1, u"N1"), 0);
  EXPECT_EQ(Load(*w.mgr)->GetCount(), 0);
  EXPECT_EQ(w.mgr->SaveSYJKBX(MakeObject<TSYJKBXItems>().get()), 0);
  EXPECT_EQ(w.mgr->SaveSYJKBX(list.get()), -1) << "the key served one save";
}

}  // namespace
}  // namespace tarnwick
