/*
 * Checks the declaration-record service of the host against a seeded table: querying by kind and
 * period, finding a person in a list, saving, removing and the error texts. The fixture drives the
 * manager through its interfaces, while the last tests use the list and record classes alone,
 * without a database. The manager works on the database of the shared TDBWorld, so its statements
 * join a transaction the test has opened there, and failures injected with FailStatement reach it.
 */
#include "rh_DecFeed.h"

#include <gtest/gtest.h>

#include <vector>

#include "rh_DBWorld.h"

namespace tarnwick::refhost {
namespace {

// Every test starts from the same five rows. They differ in agent, kind and period so that a
// condition missing from a query or a delete would show up as an extra or a lost record.
class DecFeedRecords : public ::testing::Test {
 protected:
  DecFeedRecords() {
    // Agent 1001: in the first quarter A (corrected twice, declared) and B of the prepayment,
    // A of the annual declaration; C of the second quarter. Agent 2002: D of the first quarter.
    w.db->Execute(
        "INSERT INTO ZEV_SCJY_SBZB VALUES (1001, 'B', '2024-01-01', '2024-03-31', 1, 0, 1, 0, NULL);"
        "INSERT INTO ZEV_SCJY_SBZB VALUES (1001, 'A', '2024-01-01', '2024-03-31', 1, 1, 4, 2, NULL);"
        "INSERT INTO ZEV_SCJY_SBZB VALUES (1001, 'A', '2024-01-01', '2024-03-31', 2, 0, 2, 0, NULL);"
        "INSERT INTO ZEV_SCJY_SBZB VALUES (1001, 'C', '2024-04-01', '2024-06-30', 1, 0, 4, 0, NULL);"
        "INSERT INTO ZEV_SCJY_SBZB VALUES (2002, 'D', '2024-01-01', '2024-03-31', 1, 0, 4, 0, NULL);");
  }

  ISCJYDecFeedManager& Mgr() { return w.host.DecFeed(); }

  // The records of the kind and period, as the declarations ask for them.
  ComPtr<ISCJYDeclareInfos> Query(int32_t kind, const WideString& skssqq, const WideString& skssqz,
                                  ComPtr<ISCJYDeclareInfos> into = nullptr) {
    ComPtr<IDeclareQuery> q;
    Mgr().NewDeclareQuery(q.put());
    q->SetKind(kind);
    q->SetSKSSQQ(skssqq);
    q->SetSKSSQZ(skssqz);
    // detach gives up the reference without releasing it and attach takes back whatever pointer
    // the call leaves, so the count stays right whether the list was passed in or created by the
    // call.
    ISCJYDeclareInfos* list = into.detach();  // in and out: the host refills a list given
    EXPECT_EQ(Mgr().QueryDeclareInfos(&list, q.get(), 0), 0) << ToAnsi(ErrorText());
    into.attach(list);
    return into;
  }

  // The casts go from the interfaces to the host's own classes, whose Data can be compared as a
  // whole; they hold only for lists and records made by this host.
  static std::vector<TDeclareInfoData> Data(ISCJYDeclareInfos* list) {
    std::vector<TDeclareInfoData> r;
    for (const ComPtr<ISCJYDeclareInfo>& i : dynamic_cast<TSCJYDeclareInfos*>(list)->Items())
      r.push_back(dynamic_cast<TSCJYDeclareInfo*>(i.get())->Data());
    return r;
  }

  ComPtr<ISCJYDeclareInfos> ListOf(const std::vector<TDeclareInfoData>& records) {
    ComPtr<ISCJYDeclareInfos> list;
    Mgr().NewDeclareInfos(list.put());
    // The record is a temporary whose pointer ends with this statement, so the list has to keep a
    // reference of its own.
    for (const TDeclareInfoData& d : records) list->Add(MakeObject<TSCJYDeclareInfo>(d).get());
    return list;
  }

  WideString ErrorText() { return ErrorTextOf(Mgr()); }

  TDBWorld w;
};

// A prepayment record of the first quarter of 2024.
TDeclareInfoData Q1(const WideString& nsrid, int32_t sblx, int32_t sbzt, int32_t sbcs = 0) {
  return {.NSRID = nsrid,
          .SKSSQQ = u"2024-01-01",
          .SKSSQZ = u"2024-03-31",
          .Kind = 1,
          .SBLX = sblx,
          .SBZT = sbzt,
          .SBCS = sbcs};
}

const TDeclareInfoData kA1 = Q1(u"A", 1, 4, 2);
const TDeclareInfoData kB1 = Q1(u"B", 0, 1);
// The apostrophe in the name checks that saving and removing escape text in their SQL; unescaped
// it would end the literal early.
const TDeclareInfoData kE1 = Q1(u"E'1", 1, 1);

TEST_F(DecFeedRecords, RegisteredByEveryHostUnderItsIdentifier) {
  EXPECT_EQ(CreatedHostService<ISCJYDecFeedManager>(w.host).get(),
            static_cast<ISCJYDecFeedManager*>(&w.host.DecFeed()));
}

TEST_F(DecFeedRecords, QueryTakesTheAgentsRecordsOfTheKindAndExactPeriodAndFindsThemByPerson) {
  ComPtr<ISCJYDeclareInfos> q1 = Query(1, u"2024-01-01", u"2024-03-31");
  // The expected order is by person: B's row was inserted before A's, yet A comes first.
  EXPECT_EQ(Data(q1.get()), (std::vector<TDeclareInfoData>{kA1, kB1}));
  ComPtr<ISCJYDeclareInfo> a;
  q1->FindByNSRID(u"A", a.put());
  ASSERT_TRUE(a);
  EXPECT_EQ(a->GetSBZT(), 4);
  EXPECT_EQ(a->GetSBLX(), 1);
  // The match is exact: another letter case, a trailing blank, a person of another quarter and a
  // person of another agent all give null.
  for (const char16_t* none : {u"a", u"C", u"D", u"A "}) {
    ComPtr<ISCJYDeclareInfo> r;
    q1->FindByNSRID(none, r.put());
    EXPECT_FALSE(r) << ToAnsi(none);
  }

  ComPtr<ISCJYDeclareInfo> annual;
  Query(2, u"2024-01-01", u"2024-03-31")->FindByNSRID(u"A", annual.put());
  ASSERT_TRUE(annual);
  EXPECT_EQ(annual->GetSBZT(), 2);
  EXPECT_EQ(Query(1, u"2024-01-01", u"2024-06-30")->GetCount(), 0) << "periods are matched exactly";
  // A list given is refilled, not appended to.
  EXPECT_EQ(Query(1, u"2024-04-01", u"2024-06-30", q1)->GetCount(), 1);
  // q1 and the returned pointer refer to the same list, so its two earlier records are gone. The
  // record a stays valid because its own pointer holds it.
  EXPECT_EQ(q1->GetCount(), 1);

  // The host's answer before a correction: a declaration corrected before.
  EXPECT_TRUE(Mgr().CheckDeclared40(a.get(), 0));
  ComPtr<ISCJYDeclareInfo> b;
  Query(1, u"2024-01-01", u"2024-03-31")->FindByNSRID(u"B", b.put());
  // B has status 1 and count 0, against A's status 4 and count 2. A null record gives false as
  // well, not an error.
  EXPECT_FALSE(Mgr().CheckDeclared40(b.get(), 0));
  EXPECT_FALSE(Mgr().CheckDeclared40(nullptr, 0));
}

TEST_F(DecFeedRecords, StoredAndRemovedInsideTheCallersTransaction) {
  ComPtr<ISCJYDeclareInfo> made;
  Mgr().NewDeclareInfo(made.put());
  made->SetNSRID(u"E'1");
  made->SetSKSSQQ(u"2024-01-01");
  made->SetSKSSQZ(u"2024-03-31");
  made->SetKind(1);
  made->SetSBLX(1);
  made->SetSBZT(1);
  ComPtr<ISCJYDeclareInfos> fresh;
  Mgr().NewDeclareInfos(fresh.put());
  EXPECT_EQ(fresh->Add(made.get()), 0);

  w.db->BeginTrans();
  ASSERT_EQ(Mgr().SaveDeclareInfos(fresh.get()), 0) << ToAnsi(ErrorText());
  // The save has already returned 0 here; if it had committed on its own, this rollback could not
  // take the record back.
  w.db->Rollback();
  EXPECT_EQ(Data(Query(1, u"2024-01-01", u"2024-03-31").get()), (std::vector<TDeclareInfoData>{kA1, kB1}));

  w.db->BeginTrans();
  ASSERT_EQ(Mgr().SaveDeclareInfos(fresh.get()), 0);
  w.db->Commit();
  EXPECT_EQ(Data(Query(1, u"2024-01-01", u"2024-03-31").get()), (std::vector<TDeclareInfoData>{kA1, kB1, kE1}));

  // Removing takes only the record's own kind and period; the annual record of A stays.
  ASSERT_EQ(Mgr().SaveDeclareInfos37(ListOf({kA1, kE1}).get()), 0);
  EXPECT_EQ(Data(Query(1, u"2024-01-01", u"2024-03-31").get()), (std::vector<TDeclareInfoData>{kB1}));
  EXPECT_EQ(Query(2, u"2024-01-01", u"2024-03-31")->GetCount(), 1);
  EXPECT_EQ(w.Select(u"SELECT NSRID FROM ZEV_SCJY_SBZB WHERE KJYWRID=2002"), (TDBWorld::Rows{{u"D"}}));
}

TEST_F(DecFeedRecords, AFailedStatementStoresNoneOfTheListAndSaysWhy) {
  const TDBWorld::Rows before = w.Select(u"SELECT * FROM ZEV_SCJY_SBZB ORDER BY KJYWRID, NSRID, BBLB");
  ComPtr<ISCJYDeclareInfos> list = ListOf({kE1, Q1(u"F", 0, 1)});
  // The list has two records, so the first is stored before the second fails. No transaction of
  // the caller is open here, so the save itself has to undo the first.
  w.db->FailStatement(2);
  EXPECT_EQ(Mgr().SaveDeclareInfos(list.get()), -1);
  EXPECT_EQ(ErrorText(), u"保存申报记录失败：disk I/O error");
  w.db->FailStatement(1);
  EXPECT_EQ(Mgr().SaveDeclareInfos37(ListOf({kA1}).get()), -1);
  EXPECT_EQ(ErrorText(), u"删除申报记录失败：disk I/O error");
  EXPECT_EQ(w.Select(u"SELECT * FROM ZEV_SCJY_SBZB ORDER BY KJYWRID, NSRID, BBLB"), before);

  ComPtr<ISCJYDeclareInfos> none;
  // The missing query object is refused with a message and -1, not dereferenced.
  EXPECT_EQ(Mgr().QueryDeclareInfos(none.put(), nullptr, 0), -1);
  EXPECT_EQ(ErrorText(), u"申报记录查询条件无效。");
}

TEST_F(DecFeedRecords, TheSerialNumberIsStoredAndReadBackAndReadsEmptyWhereNoneIsStored) {
  TDeclareInfoData filed = Q1(u"F", 1, 4, 1);
  // The apostrophe and the backslash must both come back unchanged: the first needs escaping in
  // SQLite, the second must not be doubled.
  filed.SBXH = u"XH'2024\\01";
  ASSERT_EQ(Mgr().SaveDeclareInfos(ListOf({filed}).get()), 0) << ToAnsi(ErrorText());
  EXPECT_EQ(Data(Query(1, u"2024-01-01", u"2024-03-31").get()), (std::vector<TDeclareInfoData>{kA1, kB1, filed}));
  ComPtr<ISCJYDeclareInfo> f;
  Query(1, u"2024-01-01", u"2024-03-31")->FindByNSRID(u"F", f.put());
  ASSERT_TRUE(f);
  WideString xh;
  f->GetSBXH(xh);
  EXPECT_EQ(xh, u"XH'2024\\01");
}

TEST(DecFeedRecordList, FindsTheFirstRecordOfAPersonAlsoAfterAListedRecordChangedItsPerson) {
  ComPtr<TSCJYDeclareInfos> list = MakeObject<TSCJYDeclareInfos>();
  std::vector<ComPtr<TSCJYDeclareInfo>> records;
  for (const char16_t* nsrid : {u"A", u"B", u"A"}) {
    records.push_back(MakeObject<TSCJYDeclareInfo>());
    records.back()->SetNSRID(nsrid);
    list->Add(records.back().get());
  }
  // A null entry is put in on purpose, so the lookups below have to pass over it.
  list->Add(nullptr);
  auto found = [&](const WideString& nsrid) {
    ComPtr<ISCJYDeclareInfo> r;
    list->FindByNSRID(nsrid, r.put());
    // The local pointer is released on return, but the raw pointer stays valid because records and
    // list still hold the object. It serves only for comparing identity.
    return r.get();
  };
  EXPECT_EQ(found(u"A"), records[0].get());
  EXPECT_EQ(found(u"B"), records[1].get());
  EXPECT_EQ(found(u"C"), nullptr);

  // The change is made on the record, not through the list, so a lookup that remembers persons
  // from an earlier call would give a stale answer here.
  records[0]->SetNSRID(u"C");
  EXPECT_EQ(found(u"C"), records[0].get());
  EXPECT_EQ(found(u"A"), records[2].get()) << "the next record of the person";
  // Assign brings over NSRID as well: the second record turns from B into A and, standing before
  // the third, becomes the first match.
  records[1]->Assign(records[2].get());
  EXPECT_EQ(found(u"A"), records[1].get());
  EXPECT_EQ(found(u"B"), nullptr);

  // Records added after a lookup are found too.
  records.push_back(MakeObject<TSCJYDeclareInfo>());
  records.back()->SetNSRID(u"D");
  list->Add(records.back().get());
  EXPECT_EQ(found(u"D"), records.back().get());
}

TEST(DecFeedRecord, AssignCopiesTheWholeRecordAndNilCopiesNothing) {
  ComPtr<TSCJYDeclareInfo> source = MakeObject<TSCJYDeclareInfo>(kA1);
  source->SetSBXH(u"XH-1");
  ComPtr<TSCJYDeclareInfo> copy = MakeObject<TSCJYDeclareInfo>();
  copy->Assign(source.get());
  EXPECT_EQ(copy->Data(), source->Data());
  copy->SetSBZT(1);
  EXPECT_EQ(source->GetSBZT(), 4) << "the copy is its own";
  // Assigning null leaves the record as it was; the serial number read below is still the one
  // copied from source.
  copy->Assign(nullptr);
  WideString xh;
  copy->GetSBXH(xh);
  EXPECT_EQ(xh, u"XH-1");
}

}  // namespace
}  // namespace tarnwick::refhost
