// Saving a prepayment declaration: every stored column back on the next load for every update
// status, the schedules and records each status keeps, writes or removes, the enterprise row
// saved alone, and a failure at any statement leaving the database file as it was.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "prepayment/t_YJSBWorld.h"
#include "rh_AppServices.h"

namespace tarnwick {
namespace {

using prepayment_testing::ExpectSameStored;
using prepayment_testing::Held;
using prepayment_testing::TKey;
using prepayment_testing::TYJSBWorld;
using testing_support::ErrorText;
using testing_support::FillEveryProperty;
using testing_support::PropText;

const WideString kQ = u"2024-04-01";
const WideString kZ = u"2024-06-30";
const WideString kAgent = u"1001";

std::vector<TKey> PersonKeys(const WideString& nsrid) {
  return {{"KJYWRID", kAgent}, {"NSRID", nsrid}, {"SKSSQQ", kQ}, {"SKSSQZ", kZ}, {"BBLB", u"1"}};
}
std::vector<TKey> PeriodKeys() { return {{"KJYWRID", kAgent}, {"SKSSQQ", kQ}, {"SKSSQZ", kZ}, {"BBLB", u"1"}}; }

template <class IRow, class IList>
ComPtr<IRow> At(IList& list, int32_t index) {
  ComPtr<IRow> row;
  list.GetItem(index, row.put());
  return row;
}

// The number of rows of `table` that `where` selects.
int64_t Rows(refhost::TDatabase& db, const std::string& table, const std::string& where) {
  ComPtr<IDBQuery> q;
  db.CreateQuery(0, q.put());
  EXPECT_TRUE(q->Open(ToWide("SELECT COUNT(*) FROM " + table + " WHERE " + where)));
  ComPtr<IDBRecord> record;
  q->GetRecord(record.put());
  ComPtr<IDBValue> value;
  record->GetValue(0, value.put());
  return value->AsInteger();
}

std::string Person(const WideString& nsrid) { return "NSRID=" + TYJSBWorld::Quoted(nsrid); }

// The schedule tables of a person and what an investor of each update status leaves in them
// after a save (1: the rows it had or wrote, 0: none).
const char* const kPersonTables[] = {"ZEV_SCJY_YJSB_TZZXX", "ZEV_SCJY_JMSXB",   "ZEV_SCJY_SYJKBXMXB",
                                     "ZEV_SCJY_SYYLBXMXB",  "ZEV_SCJY_SSXDSXB", "ZEV_SCJY_ZYKCDJZZCMXB",
                                     "ZEV_SCJY_SBZB"};

struct TStatusCase {
  const char16_t* nsrid;
  int32_t status;
  bool record;         // a declaration record is stored before the save
  int64_t after[7];    // rows per table of kPersonTables after the save
  int32_t recordSBZT;  // the record's SBZT after the save (0: none)
};

const TStatusCase kStatusCases[] = {
    {u"S0", 0, true, {1, 1, 1, 1, 1, 1, 1}, 4},      {u"S1", 1, true, {1, 1, 1, 1, 1, 1, 1}, 4},
    {u"S1'new", 1, false, {1, 1, 1, 1, 1, 1, 1}, 1}, {u"S2", 2, true, {0, 0, 0, 0, 0, 0, 0}, 0},
    {u"S2new", 2, false, {0, 0, 0, 0, 0, 0, 1}, 1},  {u"S3", 3, true, {0, 0, 0, 0, 1, 1, 1}, 4},
    {u"S3new", 3, false, {0, 0, 0, 0, 1, 1, 1}, 1},
};

// A schedule row as the host makes it new and fills it: every property its own value, without
// person, period or report kind.
template <class IRow, class S>
ComPtr<IRow> NewRow(S& service, void (S::*make)(IRow**), int32_t seed) {
  ComPtr<IRow> row = Held(service, make);
  FillEveryProperty(*row, seed);
  for (const char16_t* key : {u"NSRID", u"SKSSQQ", u"SKSSQZ"})
    if (row->HasProp(key)) row->SetPropTextByName(key, u"");
  if (row->HasProp(u"BBLB")) row->SetPropTextByName(u"BBLB", u"0");
  return row;
}

// The second row of `loaded` holds every stored column of `written`, under the key of investor
// S1 (where the table has a person), the agent and the period.
template <class IList>
void ExpectStoredAsSecond(IBusinessObject& written, IList& loaded, const char* table) {
  ASSERT_EQ(loaded.GetCount(), 2) << table;
  ComPtr<IInterface> second;
  loaded.Get(1, second.put());
  ComPtr<IBusinessObject> row = second.template try_as<IBusinessObject>();
  ASSERT_TRUE(row) << table;
  if (written.HasProp(u"NSRID")) written.SetPropTextByName(u"NSRID", u"S1");
  if (written.HasProp(u"KJYWRID")) written.SetPropTextByName(u"KJYWRID", kAgent);
  written.SetPropTextByName(u"SKSSQQ", kQ);
  written.SetPropTextByName(u"SKSSQZ", kZ);
  if (written.HasProp(u"BBLB")) written.SetPropTextByName(u"BBLB", u"1");
  ExpectSameStored(written, *row, table);
}

class YJSBSave : public ::testing::Test {
 protected:
  YJSBSave() { w.host.GlobalAccess().SetAppService(app.get()); }

  // A declared period: the enterprise row and attachments, and per case an investor with one
  // row in every schedule, its donation details and (when the case says so) its record.
  void StoreDeclaration() {
    w.Exec("BEGIN");
    ComPtr<ISRXXManager> srxx = GetSRXXManager();
    w.Store("ZEV_SCJY_YJSB_QYXX", *Held(*w.mgr, &IYJSBManager::NewYJSBQYItem), 1,
            {{"KJYWRID", kAgent}, {"SKSSQQ", kQ}, {"SKSSQZ", kZ}});
    w.Store("ZEV_SCJY_DLCKQYSWTQKFB", *Held(*srxx, &ISRXXManager::NewSRCKDLItem), 2, PeriodKeys());
    w.Store("ZEV_SCJY_QYXTZCZSYFB", *Held(*srxx, &ISRXXManager::NewSRQYXTZCZSYItem), 3, PeriodKeys());
    w.Store("ZEV_SCJY_SRMSSXB", *Held(*srxx, &ISRXXManager::NewSRMSSXItem), 4, PeriodKeys());
    int32_t seed = 10;
    for (const TStatusCase& c : kStatusCases) StoreInvestor(c.nsrid, seed, c.record);
    w.Exec("COMMIT");
  }

  void StoreInvestor(const WideString& nsrid, int32_t& seed, bool record) {
    w.host.TaxNsr().Add(nsrid, u"姓名" + nsrid, u"201", u"110101199001011234", u"D" + nsrid);
    w.Store("ZEV_SCJY_YJSB_TZZXX", *Held(*w.mgr, &IYJSBManager::NewYJSBTZZItem), seed++,
            {{"KJYWRID", kAgent}, {"NSRID", nsrid}, {"SKSSQQ", kQ}, {"SKSSQZ", kZ}});
    ComPtr<IJMSXManager> jmsx = GetJMSXManager();
    w.Store("ZEV_SCJY_JMSXB", *Held(*jmsx, &IJMSXManager::NewJMSXItem), seed++, PersonKeys(nsrid));
    w.Store("ZEV_SCJY_SYJKBXMXB", *Held(*GetSYJKBXManager(), &ISYJKBXManager::NewSYJKBXItem), seed++,
            PersonKeys(nsrid));
    w.Store("ZEV_SCJY_SYYLBXMXB", *Held(*GetSYYLBXManager(), &ISYYLBXManager::NewSYYLBXItem), seed++,
            PersonKeys(nsrid));
    w.Store("ZEV_SCJY_SSXDSXB", *Held(*jmsx, &IJMSXManager::NewSSXDItem), seed++, PersonKeys(nsrid));
    const std::string person = TYJSBWorld::Quoted(nsrid);
    w.Exec(
        "INSERT INTO ZEV_SCJY_ZYKCDJZZCMXB (KJYWRID, NSRID, SKSSQQ, SKSSQZ, FBLX, XH, SZDWMC, JZJE, KCBL, SJKCJE) "
        "VALUES (1001, " +
        person + ", '2024-04-01', '2024-06-30', 4, 0, 'U', 500.25, 2, 100)");
    if (record)
      w.Exec("INSERT INTO ZEV_SCJY_SBZB (KJYWRID, NSRID, SKSSQQ, SKSSQZ, BBLB, SBLX, SBZT) VALUES (1001, " + person +
             ", '2024-04-01', '2024-06-30', 1, 0, 4)");
  }

  // Loads the period and gives each investor the update status of its case.
  void LoadWithStatuses() {
    ASSERT_EQ(w.mgr->Init(kQ, kZ), 0) << ToAnsi(ErrorText(w.mgr->FErrorInfo.get()));
    ComPtr<IYJSBTZZItems> items = Held(*w.mgr, &IYJSBManager::GetYJSBTZZItems);
    for (const TStatusCase& c : kStatusCases) {
      ComPtr<IYJSBTZZItem> row;
      items->FindByNSRID(c.nsrid, row.put());
      ASSERT_TRUE(row);
      row->SetUPDATESTATUS(c.status);
    }
  }

  TYJSBWorld w;
  ComPtr<refhost::TAppService> app = MakeObject<refhost::TAppService>();
};

TEST_F(YJSBSave, EachUpdateStatusKeepsWritesOrRemovesItsRowsSchedulesAndRecord) {
  StoreDeclaration();
  LoadWithStatuses();
  ASSERT_EQ(w.mgr->SaveObject(), 0) << ToAnsi(ErrorText(w.mgr->FErrorInfo.get()));

  for (const TStatusCase& c : kStatusCases) {
    for (size_t t = 0; t < std::size(kPersonTables); ++t)
      EXPECT_EQ(Rows(*w.db, kPersonTables[t], Person(c.nsrid)), c.after[t])
          << ToAnsi(c.nsrid) << " " << kPersonTables[t];
    const std::string record = Person(c.nsrid) + " AND BBLB=1 AND SBZT=" + std::to_string(c.recordSBZT);
    EXPECT_EQ(Rows(*w.db, "ZEV_SCJY_SBZB", record), c.recordSBZT ? 1 : 0) << ToAnsi(c.nsrid);
  }
  // A new record carries the investor's SBLX, and the row holds it.
  ComPtr<IYJSBTZZItem> made;
  Held(*w.mgr, &IYJSBManager::GetYJSBTZZItems)->FindByNSRID(u"S1'new", made.put());
  EXPECT_TRUE(Held(*made, &IYJSBTZZItem::GetSCJYDeclareInfo));
}

TEST_F(YJSBSave, SaveThenLoadGivesBackEveryStoredColumnOfTheRowsAndSchedules) {
  StoreDeclaration();
  LoadWithStatuses();
  // What the host put in: the enterprise row and every row of an investor in state 1 filled
  // anew; the schedule rows made new without person or period, as the host makes them.
  ComPtr<IYJSBQYItem> qy = Held(*w.mgr, &IYJSBManager::GetYJSBQYItem);
  FillEveryProperty(*qy, 40);
  qy->SetSKSSQQ(kQ);
  qy->SetSKSSQZ(kZ);
  qy->SetYSSDL(testing_support::Amount(u"0.3333"));
  qy->SetSRZE(testing_support::Amount(u"1234.5678"));
  ComPtr<IYJSBTZZItem> row;
  Held(*w.mgr, &IYJSBManager::GetYJSBTZZItems)->FindByNSRID(u"S1", row.put());
  FillEveryProperty(*row, 41);
  row->SetNSRID(u"S1");
  row->SetSKSSQQ(kQ);
  row->SetSKSSQZ(kZ);
  row->SetUPDATESTATUS(1);
  row->SetFPBL(testing_support::Amount(u"33.3333"));
  row->SetSL(testing_support::Amount(u"0.35"));
  ComPtr<IJMSXItem> reduction = NewRow(*GetJMSXManager(), &IJMSXManager::NewJMSXItem, 42);
  Held(*row, &IYJSBTZZItem::GetJMSXItems)->Add(reduction.get());
  ComPtr<ISYJKBXItem> health = NewRow(*GetSYJKBXManager(), &ISYJKBXManager::NewSYJKBXItem, 43);
  Held(*row, &IYJSBTZZItem::GetSYJKBXItems)->Add(health.get());
  ComPtr<ISYYLBXItem> pension = NewRow(*GetSYYLBXManager(), &ISYYLBXManager::NewSYYLBXItem, 44);
  Held(*row, &IYJSBTZZItem::GetSYYLBXItems)->Add(pension.get());
  ComPtr<ISRXXManager> srxx = GetSRXXManager();
  ComPtr<ISRCKDLItem> ckdl = NewRow(*srxx, &ISRXXManager::NewSRCKDLItem, 45);
  Held(*qy, &IYJSBQYItem::GetSRCKDLItems)->Add(ckdl.get());
  ComPtr<ISRQYXTZCZSYItem> qyxtz = NewRow(*srxx, &ISRXXManager::NewSRQYXTZCZSYItem, 46);
  Held(*qy, &IYJSBQYItem::GetSRQYXTZCZSYItems)->Add(qyxtz.get());
  ComPtr<ISRMSSXItem> mssx = NewRow(*srxx, &ISRXXManager::NewSRMSSXItem, 47);
  Held(*qy, &IYJSBQYItem::GetSRMSSXItems)->Add(mssx.get());
  ComPtr<ISSXDItem> treaty = Held(*row, &IYJSBTZZItem::GetSSXDItem);
  treaty->SetJMSE(testing_support::Amount(u"77.5"));
  treaty->SetSSXDDM(u"T'1");

  ASSERT_EQ(w.mgr->SaveObject(), 0) << ToAnsi(ErrorText(w.mgr->FErrorInfo.get()));
  ComPtr<TYJSBManager> loaded = NewObject<TYJSBManager>();
  ASSERT_EQ(loaded->Init(kQ, kZ), 0) << ToAnsi(ErrorText(loaded->FErrorInfo.get()));

  ComPtr<IYJSBQYItem> qyBack = Held(*loaded, &IYJSBManager::GetYJSBQYItem);
  qy->SetSRZE(testing_support::Amount(u"1234.57"));  // amounts are stored at two decimals
  ExpectSameStored(*qy, *qyBack, "ZEV_SCJY_YJSB_QYXX");
  EXPECT_EQ(qyBack->GetYSSDL(), testing_support::Amount(u"0.3333"));
  ComPtr<IYJSBTZZItem> back;
  Held(*loaded, &IYJSBManager::GetYJSBTZZItems)->FindByNSRID(u"S1", back.put());
  ASSERT_TRUE(back);
  ExpectSameStored(*row, *back, "ZEV_SCJY_YJSB_TZZXX");
  EXPECT_EQ(back->GetFPBL(), testing_support::Amount(u"33.3333"));
  EXPECT_EQ(back->GetSL(), testing_support::Amount(u"0.35"));

  // The schedule rows come back under the investor and period, whatever key they carried, after
  // the row that was loaded.
  ExpectStoredAsSecond(*reduction, *Held(*back, &IYJSBTZZItem::GetJMSXItems), "ZEV_SCJY_JMSXB");
  ExpectStoredAsSecond(*health, *Held(*back, &IYJSBTZZItem::GetSYJKBXItems), "ZEV_SCJY_SYJKBXMXB");
  ExpectStoredAsSecond(*pension, *Held(*back, &IYJSBTZZItem::GetSYYLBXItems), "ZEV_SCJY_SYYLBXMXB");
  ExpectStoredAsSecond(*ckdl, *Held(*qyBack, &IYJSBQYItem::GetSRCKDLItems), "ZEV_SCJY_DLCKQYSWTQKFB");
  ExpectStoredAsSecond(*qyxtz, *Held(*qyBack, &IYJSBQYItem::GetSRQYXTZCZSYItems), "ZEV_SCJY_QYXTZCZSYFB");
  ExpectStoredAsSecond(*mssx, *Held(*qyBack, &IYJSBQYItem::GetSRMSSXItems), "ZEV_SCJY_SRMSSXB");
  ComPtr<ISSXDItem> treatyBack = Held(*back, &IYJSBTZZItem::GetSSXDItem);
  EXPECT_EQ(treatyBack->GetJMSE(), testing_support::Amount(u"77.5"));
  EXPECT_EQ(PropText(*treatyBack, u"SSXDDM"), u"T'1");
}

TEST_F(YJSBSave, AnEmptiedTreatyItemRemovesTheStoredTreatyRow) {
  StoreDeclaration();
  LoadWithStatuses();
  ComPtr<IYJSBTZZItem> row;
  Held(*w.mgr, &IYJSBManager::GetYJSBTZZItems)->FindByNSRID(u"S1", row.put());
  ComPtr<ISSXDItem> empty = Held(*GetJMSXManager(), &IJMSXManager::NewSSXDItem);
  row->SetSSXDItem(empty.get());
  ASSERT_EQ(w.mgr->SaveObject(), 0) << ToAnsi(ErrorText(w.mgr->FErrorInfo.get()));
  EXPECT_EQ(Rows(*w.db, "ZEV_SCJY_SSXDSXB", Person(u"S1")), 0);
}

TEST_F(YJSBSave, UnchangedInvestorsStillSaveTheEnterpriseRowAndAnEmptyListSavesNothing) {
  StoreDeclaration();
  ASSERT_EQ(w.mgr->Init(kQ, kZ), 0);
  const int64_t investors = Rows(*w.db, "ZEV_SCJY_YJSB_TZZXX", "1=1");
  Held(*w.mgr, &IYJSBManager::GetYJSBQYItem)->SetSRZE(testing_support::Amount(u"4321.5"));
  ASSERT_EQ(w.mgr->SaveObject(), 0) << ToAnsi(ErrorText(w.mgr->FErrorInfo.get()));
  EXPECT_EQ(Rows(*w.db, "ZEV_SCJY_YJSB_QYXX", "SRZE=4321.5"), 1);
  EXPECT_EQ(Rows(*w.db, "ZEV_SCJY_YJSB_TZZXX", "1=1"), investors);

  Held(*w.mgr, &IYJSBManager::GetYJSBQYItem)->SetSRZE(testing_support::Amount(u"9"));
  Held(*w.mgr, &IYJSBManager::GetYJSBTZZItems)->Clear();
  EXPECT_EQ(w.mgr->SaveObject(), -1);
  EXPECT_EQ(ErrorText(w.mgr->FErrorInfo.get()), u"");
  EXPECT_EQ(Rows(*w.db, "ZEV_SCJY_YJSB_QYXX", "SRZE=9"), 0) << "the enterprise row is rolled back";
}

TEST_F(YJSBSave, DeleteInvalidDropsTheDeletedRowsOnlyAfterASuccessfulSave) {
  StoreDeclaration();
  LoadWithStatuses();
  ComPtr<IYJSBTZZItems> items = Held(*w.mgr, &IYJSBManager::GetYJSBTZZItems);
  w.db->FailStatement(1);
  EXPECT_EQ(w.mgr->DeleteInvalidYJSBTZZItems(), -1);
  EXPECT_EQ(items->GetCount(), static_cast<int32_t>(std::size(kStatusCases)));
  ASSERT_EQ(w.mgr->DeleteInvalidYJSBTZZItems(), 0) << ToAnsi(ErrorText(w.mgr->FErrorInfo.get()));
  EXPECT_EQ(items->GetCount(), static_cast<int32_t>(std::size(kStatusCases)) - 2);
  for (int32_t i = 0; i < items->GetCount(); ++i) EXPECT_NE(At<IYJSBTZZItem>(*items, i)->GetUPDATESTATUS(), 2);
}

// A failure at every statement of the save in turn: the file stays exactly as it was, and the
// error information (the host's error report for the records query) says what failed.
// A save that deletes an investor's schedules, last or before it fails, leaves no key behind:
// the host's own schedule saves that follow store each row under the person it names.
TEST_F(YJSBSave, TheHostsScheduleSavesAfterASaveStoreEachRowUnderItsOwnPerson) {
  const testing_support::TDeclaredPeriod period{kQ, kZ, 1, 4};
  StoreDeclaration();
  // Failing at each statement in turn, then saved: the deleted and reset investors of the cases
  // are removed at the end of the list.
  for (int32_t n = 1;; ++n) {
    SCOPED_TRACE(n);
    LoadWithStatuses();
    w.db->FailStatement(n);
    if (w.mgr->SaveObject() == 0) {
      // The failure the save did not reach is spent on a statement of the test's own.
      ComPtr<IDBQuery> spent;
      w.db->CreateQuery(0, spent.put());
      EXPECT_FALSE(spent->Open(u"SELECT 1"));
      break;
    }
    w.ExpectHostSavesUnderOwnPerson(u"H1", period);
    ASSERT_LT(n, 500);
  }
  // The only changed investor deleted, or reset.
  for (const auto& [nsrid, status] : {std::pair{u"S0", 2}, std::pair{u"S1", 3}}) {
    SCOPED_TRACE(status);
    ASSERT_EQ(w.mgr->Init(kQ, kZ), 0) << ToAnsi(ErrorText(w.mgr->FErrorInfo.get()));
    for (int32_t i = 0; i < w.mgr->FYJSBTZZItems->GetCount(); ++i) {
      ComPtr<IYJSBTZZItem> row;
      w.mgr->FYJSBTZZItems->GetItem(i, row.put());
      WideString id;
      row->GetNSRID(id);
      row->SetUPDATESTATUS(id == nsrid ? status : 0);
    }
    ASSERT_EQ(w.mgr->SaveObject(), 0) << ToAnsi(ErrorText(w.mgr->FErrorInfo.get()));
    EXPECT_EQ(w.Count("ZEV_SCJY_JMSXB", Person(nsrid)), 0) << "its reductions deleted";
    w.ExpectHostSavesUnderOwnPerson(u"H1", period);
  }
}

TEST_F(YJSBSave, AFailureAtAnyStatementLeavesTheFileAsItWasAndSaysWhatFailed) {
  StoreDeclaration();
  LoadWithStatuses();
  const std::string before = w.db->DumpFile();
  // Every index fails in turn until the save succeeds: it then ran exactly the statements
  // that failed before, one by one.
  int32_t n = 1;
  int32_t reportedToHost = 0;
  for (;; ++n) {
    LoadWithStatuses();
    const size_t reported = app->Reported().size();
    const int64_t start = w.db->StatementCount();
    w.db->FailStatement(n, u"disk I/O error " + IntToWide(n));
    if (w.mgr->SaveObject() == 0) {
      EXPECT_EQ(w.db->StatementCount() - start, n - 1) << "a failing statement went unnoticed";
      break;
    }
    EXPECT_EQ(w.db->DumpFile(), before) << "statement " << n;
    EXPECT_EQ(w.db->TransactionDepth(), 0);
    const WideString errors = ErrorText(w.mgr->FErrorInfo.get());
    if (n == 1) {
      EXPECT_EQ(errors, u"保存预缴申报企业信息失败。");
    }
    const bool toHost = app->Reported().size() > reported;
    if (toHost) {
      ++reportedToHost;
      EXPECT_EQ(ToAnsi(app->Reported().back()), "查询申报记录失败：disk I/O error " + std::to_string(n));
      EXPECT_EQ(errors, u"") << "the records query's failure goes to the host's report only";
    }
    EXPECT_TRUE(errors.find(u"失败") != WideString::npos || (toHost && !app->Reported().back().empty()))
        << "statement " << n << ": " << ToAnsi(errors);
    ASSERT_LT(n, 500);
  }
  EXPECT_GT(n, 20);
  EXPECT_EQ(reportedToHost, 1) << "the records query";
}

TEST_F(YJSBSave, ACommitTheHostRefusesFailsWithTheReason) {
  StoreDeclaration();
  LoadWithStatuses();
  const std::string before = w.db->DumpFile();
  w.db->HoldReadLock(true);
  EXPECT_EQ(w.mgr->SaveObject(), -1);
  w.db->HoldReadLock(false);
  const WideString errors = ErrorText(w.mgr->FErrorInfo.get());
  EXPECT_NE(errors.find(u"locked"), WideString::npos) << ToAnsi(errors);
  EXPECT_EQ(w.db->DumpFile(), before);
}

TEST_F(YJSBSave, InitDeclareInfoHandsOutTheRecordsOfThePeriodOnly) {
  StoreDeclaration();
  w.Exec(
      "INSERT INTO ZEV_SCJY_SBZB (KJYWRID, NSRID, SKSSQQ, SKSSQZ, BBLB, SBLX, SBZT) VALUES "
      "(1001, 'S3new', '2024-01-01', '2024-03-31', 1, 1, 4)");
  ASSERT_EQ(w.mgr->Init(kQ, kZ), 0);
  ComPtr<IYJSBTZZItems> items = Held(*w.mgr, &IYJSBManager::GetYJSBTZZItems);
  ComPtr<IYJSBTZZItem> declared, without;
  items->FindByNSRID(u"S0", declared.put());
  items->FindByNSRID(u"S3new", without.put());
  declared->SetSBZT(1);
  without->SetSBZT(2);
  ASSERT_TRUE(w.mgr->InitDeclareInfo(items.get()));
  EXPECT_EQ(declared->GetSBZT(), 4);
  EXPECT_TRUE(declared->SBLock());
  EXPECT_TRUE(Held(*declared, &IYJSBTZZItem::GetSCJYDeclareInfo));
  EXPECT_EQ(without->GetSBZT(), 2) << "kept: the record of another period does not count";
  EXPECT_FALSE(Held(*without, &IYJSBTZZItem::GetSCJYDeclareInfo));
}

}  // namespace
}  // namespace tarnwick
