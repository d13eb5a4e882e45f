// Saving a prepayment declaration: every stored column back on the next load for every update
// status, the schedules and records each status keeps, writes or removes, the enterprise row
// saved alone, and a failure at any statement leaving the database file as it was.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "prepayment/t_YJSBWorld.h"
#include "rh_AppServices.h"
#include "support/t_DeclarationSave.h"

namespace tarnwick {
namespace {

using prepayment_testing::ExpectSameStored;
using prepayment_testing::Held;
using prepayment_testing::TYJSBWorld;
using testing_support::ErrorText;
using testing_support::FillEveryProperty;
using testing_support::PropText;
using TStatusCase = testing_support::TSaveStatusCase;

const WideString kQ = u"2024-04-01";
const WideString kZ = u"2024-06-30";
const WideString kAgent = u"1001";
const testing_support::TDeclaredPeriod kPeriod{kQ, kZ, 1, 4};

template <class IRow, class IList>
ComPtr<IRow> At(IList& list, int32_t index) {
  ComPtr<IRow> row;
  list.GetItem(index, row.put());
  return row;
}

std::string Person(const WideString& nsrid) { return "NSRID=" + TYJSBWorld::Quoted(nsrid); }

// The schedule tables of a person and what an investor of each update status leaves in them
// after a save (1: the rows it had or wrote, 0: none).
const std::array<const char*, 7> kPersonTables = testing_support::PersonTables("ZEV_SCJY_YJSB_TZZXX");

const TStatusCase kStatusCases[] = {
    {u"S0", 0, true, {1, 1, 1, 1, 1, 1, 1}, 4},      {u"S1", 1, true, {1, 1, 1, 1, 1, 1, 1}, 4},
    {u"S1'new", 1, false, {1, 1, 1, 1, 1, 1, 1}, 1}, {u"S2", 2, true, {0, 0, 0, 0, 0, 0, 0}, 0},
    {u"S2new", 2, false, {0, 0, 0, 0, 0, 0, 1}, 1},  {u"S3", 3, true, {0, 0, 0, 0, 1, 1, 1}, 4},
    {u"S3new", 3, false, {0, 0, 0, 0, 1, 1, 1}, 1},
};

// The second row of `loaded` holds every stored column of `written`, under the key of investor
// S1 (where the table has a person), the agent and the period.
template <class IList>
void ExpectStoredAsSecond(IBusinessObject& written, IList& loaded, const char* table) {
  testing_support::ExpectStoredLast(written, loaded, 2, table, u"S1", kPeriod);
}

class YJSBSave : public ::testing::Test {
 protected:
  YJSBSave() { w.host.GlobalAccess().SetAppService(app.get()); }

  // A declared period: the enterprise row and attachments, and per case an investor with one
  // row in every schedule, its donation details and (when the case says so) its record.
  void StoreDeclaration() {
    w.Exec("BEGIN");
    w.Store("ZEV_SCJY_YJSB_QYXX", *Held(*w.mgr, &IYJSBManager::NewYJSBQYItem), 1,
            {{"KJYWRID", kAgent}, {"SKSSQQ", kQ}, {"SKSSQZ", kZ}});
    w.StoreIncome(kPeriod, 2);
    int32_t seed = 10;
    for (const TStatusCase& c : kStatusCases)
      testing_support::StoreSavedInvestor(w, "ZEV_SCJY_YJSB_TZZXX", &IYJSBManager::NewYJSBTZZItem, c.nsrid, kPeriod,
                                          seed, c.record);
    w.Exec("COMMIT");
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
      EXPECT_EQ(w.Count(kPersonTables[t], Person(c.nsrid)), c.after[t]) << ToAnsi(c.nsrid) << " " << kPersonTables[t];
    const std::string record = Person(c.nsrid) + " AND BBLB=1 AND SBZT=" + std::to_string(c.recordSBZT);
    EXPECT_EQ(w.Count("ZEV_SCJY_SBZB", record), c.recordSBZT ? 1 : 0) << ToAnsi(c.nsrid);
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
  ComPtr<IJMSXItem> reduction = testing_support::NewScheduleRow(*GetJMSXManager(), &IJMSXManager::NewJMSXItem, 42);
  Held(*row, &IYJSBTZZItem::GetJMSXItems)->Add(reduction.get());
  ComPtr<ISYJKBXItem> health = testing_support::NewScheduleRow(*GetSYJKBXManager(), &ISYJKBXManager::NewSYJKBXItem, 43);
  Held(*row, &IYJSBTZZItem::GetSYJKBXItems)->Add(health.get());
  ComPtr<ISYYLBXItem> pension =
      testing_support::NewScheduleRow(*GetSYYLBXManager(), &ISYYLBXManager::NewSYYLBXItem, 44);
  Held(*row, &IYJSBTZZItem::GetSYYLBXItems)->Add(pension.get());
  ComPtr<ISRXXManager> srxx = GetSRXXManager();
  ComPtr<ISRCKDLItem> ckdl = testing_support::NewScheduleRow(*srxx, &ISRXXManager::NewSRCKDLItem, 45);
  Held(*qy, &IYJSBQYItem::GetSRCKDLItems)->Add(ckdl.get());
  ComPtr<ISRQYXTZCZSYItem> qyxtz = testing_support::NewScheduleRow(*srxx, &ISRXXManager::NewSRQYXTZCZSYItem, 46);
  Held(*qy, &IYJSBQYItem::GetSRQYXTZCZSYItems)->Add(qyxtz.get());
  ComPtr<ISRMSSXItem> mssx = testing_support::NewScheduleRow(*srxx, &ISRXXManager::NewSRMSSXItem, 47);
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
  EXPECT_EQ(w.Count("ZEV_SCJY_SSXDSXB", Person(u"S1")), 0);
}

TEST_F(YJSBSave, UnchangedInvestorsStillSaveTheEnterpriseRowAndAnEmptyListSavesNothing) {
  StoreDeclaration();
  ASSERT_EQ(w.mgr->Init(kQ, kZ), 0);
  const int64_t investors = w.Count("ZEV_SCJY_YJSB_TZZXX", "1=1");
  Held(*w.mgr, &IYJSBManager::GetYJSBQYItem)->SetSRZE(testing_support::Amount(u"4321.5"));
  ASSERT_EQ(w.mgr->SaveObject(), 0) << ToAnsi(ErrorText(w.mgr->FErrorInfo.get()));
  EXPECT_EQ(w.Count("ZEV_SCJY_YJSB_QYXX", "SRZE=4321.5"), 1);
  EXPECT_EQ(w.Count("ZEV_SCJY_YJSB_TZZXX", "1=1"), investors);

  Held(*w.mgr, &IYJSBManager::GetYJSBQYItem)->SetSRZE(testing_support::Amount(u"9"));
  Held(*w.mgr, &IYJSBManager::GetYJSBTZZItems)->Clear();
  EXPECT_EQ(w.mgr->SaveObject(), -1);
  EXPECT_EQ(ErrorText(w.mgr->FErrorInfo.get()), u"");
  EXPECT_EQ(w.Count("ZEV_SCJY_YJSB_QYXX", "SRZE=9"), 0) << "the enterprise row is rolled back";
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
  StoreDeclaration();
  testing_support::ExpectHostSavesAfterEverySave(
      w, kPeriod, [&] { LoadWithStatuses(); }, [&] { return w.mgr->Init(kQ, kZ); }, [&] { return w.mgr->SaveObject(); },
      [&] { return w.mgr->FYJSBTZZItems.get(); });
}

TEST_F(YJSBSave, AFailureAtAnyStatementLeavesTheFileAsItWasAndSaysWhatFailed) {
  StoreDeclaration();
  const int32_t statements = testing_support::ExpectEachFailedStatementLeavesTheFile(
      w, *app, [&] { LoadWithStatuses(); }, [&] { return w.mgr->SaveObject(); },
      [](int32_t n, const WideString& errors, const WideString* report) {
        if (n == 1) {
          EXPECT_EQ(errors, u"保存预缴申报企业信息失败。");
        }
        if (report) {
          EXPECT_EQ(ToAnsi(*report), "查询申报记录失败：disk I/O error " + std::to_string(n));
        }
      });
  EXPECT_GT(statements, 20);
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
