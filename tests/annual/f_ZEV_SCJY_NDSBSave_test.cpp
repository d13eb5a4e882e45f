// Saving an annual declaration: the declaration read back as it was saved for every update
// status, the rows, schedules and records each status keeps, writes or removes, the loss
// make-up schedule of a period shorter than the year, a failure at any statement leaving the
// database file as it was, and the records handed to the rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "annual/t_NDSBWorld.h"
#include "rh_AppServices.h"
#include "support/t_DeclarationSave.h"

namespace tarnwick {
namespace {

using annual_testing::At;
using annual_testing::ExpectSameStored;
using annual_testing::Held;
using annual_testing::NewLine;
using annual_testing::TNDSBWorld;
using testing_support::Amount;
using testing_support::ErrorText;
using testing_support::FillEveryProperty;
using testing_support::PropText;
using TStatusCase = testing_support::TSaveStatusCase;

const WideString kQ = u"2023-01-01";
const WideString kZ = u"2023-12-31";
const WideString kAgent = u"1001";
const testing_support::TDeclaredPeriod kPeriod{kQ, kZ, 2, 6};

std::string Person(const WideString& nsrid) { return "NSRID=" + TNDSBWorld::Quoted(nsrid); }

// The tables of a person and what an investor of each update status leaves in them after a
// save (1: the rows it had or wrote, 0: none).
const std::array<const char*, 7> kPersonTables = testing_support::PersonTables("ZEV_SCJY_NDSB_TZZXX");

// A deleted investor keeps its treaty row, its donations and its record.
const TStatusCase kStatusCases[] = {
    {u"S0", 0, true, {1, 1, 1, 1, 1, 1, 1}, 4},      {u"S1", 1, true, {1, 1, 1, 1, 1, 1, 1}, 4},
    {u"S1'new", 1, false, {1, 1, 1, 1, 1, 1, 1}, 1}, {u"S2", 2, true, {0, 0, 0, 0, 1, 1, 1}, 4},
    {u"S2new", 2, false, {0, 0, 0, 0, 1, 1, 1}, 1},  {u"S3", 3, true, {0, 0, 0, 0, 1, 1, 1}, 4},
    {u"S3new", 3, false, {0, 0, 0, 0, 1, 1, 1}, 1},
};

// The years of the stored loss make-up schedule, Y05 to Y00.
const char16_t* const kLineYears[] = {u"2018", u"2019", u"2020", u"2021", u"2022", u"2023"};

// The last row of `loaded` holds every stored column of `written`, under the key of investor
// S1, the agent, the period and the annual kind.
template <class IList>
void ExpectStoredLast(IBusinessObject& written, IList& loaded, int32_t count, const char* table) {
  testing_support::ExpectStoredLast(written, loaded, count, table, u"S1", kPeriod);
}

class NDSBSave : public ::testing::Test {
 protected:
  NDSBSave() { w.host.GlobalAccess().SetAppService(app.get()); }

  // A declared period: the enterprise row, its schedule and attachments, and per case an
  // investor with a row in every schedule, its donation and (when the case says so) its record.
  void StoreDeclaration(const WideString& q = kQ, const WideString& z = kZ) {
    const testing_support::TDeclaredPeriod period{q, z, 2, 6};
    w.Exec("BEGIN");
    w.Store("ZEV_SCJY_NDSB_QYXX", *Held(*w.mgr, &INDSBManager::NewNDSBQYItem), 1,
            {{"KJYWRID", kAgent}, {"SKSSQQ", q}, {"SKSSQZ", z}});
    int32_t seed = 2;
    for (const char16_t* year : kLineYears)
      w.Store("ZEV_SCJY_MBYQNDKCFB", *NewLine(), seed++,
              {{"KJYWRID", kAgent}, {"SKSSQQ", kQ}, {"SKSSQZ", kZ}, {"MBND", year}});
    w.StoreIncome(period, 10);
    seed = 20;
    for (const TStatusCase& c : kStatusCases)
      testing_support::StoreSavedInvestor(w, "ZEV_SCJY_NDSB_TZZXX", &INDSBManager::NewNDSBTZZItem, c.nsrid, period,
                                          seed, c.record);
    w.Exec("COMMIT");
  }

  // Loads the period and gives each investor the update status of its case.
  void LoadWithStatuses(const WideString& q = kQ, const WideString& z = kZ) {
    ASSERT_EQ(w.mgr->LoadNDSBData(q, z), 0) << ToAnsi(ErrorText(w.mgr->FErrorInfo.get()));
    for (const TStatusCase& c : kStatusCases) Investor(c.nsrid)->SetUPDATESTATUS(c.status);
  }

  ComPtr<INDSBQYItem> Enterprise() { return Held(*w.mgr, &INDSBManager::GetNDSBQYItem); }
  ComPtr<INDSBTZZItem> Investor(const WideString& nsrid) {
    ComPtr<INDSBTZZItem> row;
    Held(*w.mgr, &INDSBManager::GetNDSBTZZItems)->FindByNSRID(nsrid, row.put());
    EXPECT_TRUE(row) << ToAnsi(nsrid);
    return row;
  }
  std::string Errors() { return ToAnsi(ErrorText(w.mgr->FErrorInfo.get())); }

  TNDSBWorld w;
  ComPtr<refhost::TAppService> app = MakeObject<refhost::TAppService>();
};

TEST_F(NDSBSave, EachUpdateStatusKeepsWritesOrRemovesItsRowsSchedulesAndRecord) {
  StoreDeclaration();
  LoadWithStatuses();
  // A second save writes the same rows again and makes no second record.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    ASSERT_EQ(w.mgr->SaveNDSBData(), 0) << Errors();
    for (const TStatusCase& c : kStatusCases) {
      for (size_t t = 0; t < std::size(kPersonTables); ++t)
        EXPECT_EQ(w.Count(kPersonTables[t], Person(c.nsrid)), c.after[t]) << ToAnsi(c.nsrid) << " " << kPersonTables[t];
      EXPECT_EQ(w.Count("ZEV_SCJY_SBZB", Person(c.nsrid) + " AND BBLB=2 AND SBZT=" + std::to_string(c.recordSBZT)), 1)
          << ToAnsi(c.nsrid);
      EXPECT_EQ(Investor(c.nsrid)->GetUPDATESTATUS(), c.status) << "the save keeps the statuses";
      EXPECT_EQ(static_cast<bool>(Held(*Investor(c.nsrid), &INDSBTZZItem::GetSCJYDeclareInfo)),
                !c.record && c.status != 0)
          << ToAnsi(c.nsrid) << ": only a new record is handed to the row";
    }
  }
  EXPECT_EQ(Held(*w.mgr, &INDSBManager::GetNDSBTZZItems)->GetCount(), static_cast<int32_t>(std::size(kStatusCases)))
      << "deleted rows stay in the list";
}

TEST_F(NDSBSave, SaveThenLoadGivesBackTheDeclarationAsItWasSaved) {
  StoreDeclaration();
  LoadWithStatuses();
  // The enterprise row filled anew, with a quote in its note and an amount of four decimals.
  ComPtr<INDSBQYItem> qy = Enterprise();
  FillEveryProperty(*qy, 40);
  qy->SetSKSSQQ(kQ);
  qy->SetSKSSQZ(kZ);
  qy->SetCSBZ(u"O'Brien");
  qy->SetSRZE(Amount(u"1234.5678"));
  ComPtr<IMBYQNDKSItems> lines = Held(*qy, &INDSBQYItem::GetMBYQNDKSItems);
  At<IMBYQNDKSItem>(*lines, 5)->SetNSTZHSD(Amount(u"-300.5"));
  Held(*qy, &INDSBQYItem::GetSRCKDLItems)->Clear();  // an attachment emptied
  // Investor S1 refilled, with a new row in each schedule, as the host makes them.
  ComPtr<INDSBTZZItem> row = Investor(u"S1");
  FillEveryProperty(*row, 41);
  row->SetNSRID(u"S1");
  row->SetSKSSQQ(kQ);
  row->SetSKSSQZ(kZ);
  row->SetUPDATESTATUS(1);
  row->SetFPBL(Amount(u"33.3333"));
  row->SetSL(Amount(u"0.35"));
  ComPtr<IJMSXItem> reduction = testing_support::NewScheduleRow(*GetJMSXManager(), &IJMSXManager::NewJMSXItem, 42);
  Held(*row, &INDSBTZZItem::GetJMSXItems)->Add(reduction.get());
  ComPtr<ISYJKBXItem> health = testing_support::NewScheduleRow(*GetSYJKBXManager(), &ISYJKBXManager::NewSYJKBXItem, 43);
  Held(*row, &INDSBTZZItem::GetSYJKBXItems)->Add(health.get());
  ComPtr<ISYYLBXItem> pension =
      testing_support::NewScheduleRow(*GetSYYLBXManager(), &ISYYLBXManager::NewSYYLBXItem, 44);
  Held(*row, &INDSBTZZItem::GetSYYLBXItems)->Add(pension.get());
  // A treaty item that claims a benefit, made without person, period or kind.
  ComPtr<ISSXDItem> treaty = testing_support::NewScheduleRow(*GetJMSXManager(), &IJMSXManager::NewSSXDItem, 45);
  treaty->SetUPDATESTATUS(1);
  row->SetSSXDItem(treaty.get());

  ComPtr<INDSBQYItem> saved = Held(*w.mgr, &INDSBManager::NewNDSBQYItem);
  saved->Assign(qy.get());
  std::vector<std::pair<WideString, ComPtr<INDSBTZZItem>>> investors;
  for (const TStatusCase& c : kStatusCases) {
    ComPtr<INDSBTZZItem> copy = Held(*w.mgr, &INDSBManager::NewNDSBTZZItem);
    copy->Assign(Investor(c.nsrid).get());
    investors.emplace_back(c.nsrid, copy);
  }
  w.db->ClearStatementLog();
  ASSERT_EQ(w.mgr->SaveNDSBData(), 0) << Errors();
  WideString statement;
  for (const WideString& sql : w.db->StatementLog())
    if (sql.find(u"REPLACE INTO ZEV_SCJY_NDSB_QYXX") != WideString::npos) statement = sql;
  EXPECT_NE(statement.find(u", 40003,          1234.57, "), WideString::npos)
      << "1234.5678 goes out as 1234.57 in 16 characters: " << ToAnsi(statement);

  // Read back into the same manager, whose row keeps what the table does not hold.
  ASSERT_EQ(w.mgr->LoadNDSBData(kQ, kZ), 0) << Errors();
  EXPECT_TRUE(saved->Equals(Enterprise().get()));
  EXPECT_EQ(PropText(*Enterprise(), u"CSBZ"), u"O'Brien");
  EXPECT_EQ(Held(*Enterprise(), &INDSBQYItem::GetSRCKDLItems)->GetCount(), 0);
  ComPtr<IMBYQNDKSItems> back = Held(*Enterprise(), &INDSBQYItem::GetMBYQNDKSItems);
  ASSERT_EQ(back->GetCount(), 6);
  EXPECT_EQ(At<IMBYQNDKSItem>(*back, 5)->GetNSTZHSD(), Amount(u"-300.5"));

  for (const auto& [nsrid, expected] : investors) {
    SCOPED_TRACE(ToAnsi(nsrid));
    const TStatusCase& c = *std::find_if(std::begin(kStatusCases), std::end(kStatusCases),
                                         [&](const TStatusCase& k) { return nsrid == k.nsrid; });
    ComPtr<INDSBTZZItem> loaded;
    Held(*w.mgr, &INDSBManager::GetNDSBTZZItems)->FindByNSRID(nsrid, loaded.put());
    ASSERT_EQ(static_cast<bool>(loaded), c.status < 2);
    if (!loaded) continue;
    ExpectSameStored(*expected, *loaded, "ZEV_SCJY_NDSB_TZZXX");
    EXPECT_EQ(loaded->GetSBZT(), c.recordSBZT);
    EXPECT_EQ(Held(*loaded, &INDSBTZZItem::GetJMSXItems)->GetCount(), nsrid == u"S1" ? 2 : 1);
  }
  ComPtr<INDSBTZZItem> s1 = Investor(u"S1");
  EXPECT_EQ(s1->GetFPBL(), Amount(u"33.3333"));
  EXPECT_EQ(s1->GetSL(), Amount(u"0.35"));
  // The rows added without key come back to their investor, after the row that was loaded.
  ExpectStoredLast(*reduction, *Held(*s1, &INDSBTZZItem::GetJMSXItems), 2, "ZEV_SCJY_JMSXB");
  ExpectStoredLast(*health, *Held(*s1, &INDSBTZZItem::GetSYJKBXItems), 2, "ZEV_SCJY_SYJKBXMXB");
  ExpectStoredLast(*pension, *Held(*s1, &INDSBTZZItem::GetSYYLBXItems), 2, "ZEV_SCJY_SYYLBXMXB");
  ComPtr<ISSXDItem> treatyBack = Held(*s1, &INDSBTZZItem::GetSSXDItem);
  EXPECT_EQ(treatyBack->GetJMSE(), treaty->GetJMSE());
  EXPECT_EQ(PropText(*treatyBack, u"SSXDDM"), PropText(*treaty, u"SSXDDM"));
  EXPECT_EQ(w.Count("ZEV_SCJY_SSXDSXB", Person(u"S1") + " AND BBLB=2 AND KJYWRID=1001"), 1);
  EXPECT_EQ(treaty->GetBBLB(), 2) << "the key is the only change the save makes to the item";
  ComPtr<ISummaryDetails> donations =
      Held(*Held(*s1, &INDSBTZZItem::GetZYKCDJZZCSummaryItem), &IZEV_ZYKCDJZZCSummaryItem::GetDetails);
  EXPECT_EQ(donations->GetCount(), 1);
}

TEST_F(NDSBSave, ATreatyItemThatClaimsNothingRemovesTheStoredTreatyRow) {
  StoreDeclaration();
  LoadWithStatuses();
  ASSERT_EQ(w.Count("ZEV_SCJY_SSXDSXB", Person(u"S1") + " AND BBLB=2"), 1);
  // The investor's claim withdrawn: a new item, as the host makes one, in place of the stored.
  ComPtr<ISSXDItem> empty = Held(*GetJMSXManager(), &IJMSXManager::NewSSXDItem);
  empty->SetUPDATESTATUS(1);
  Investor(u"S1")->SetSSXDItem(empty.get());
  ASSERT_EQ(w.mgr->SaveNDSBData(), 0) << Errors();
  EXPECT_EQ(w.Count("ZEV_SCJY_SSXDSXB", Person(u"S1")), 0) << "no empty row, and no withdrawn claim kept";
  EXPECT_EQ(w.Count("ZEV_SCJY_SSXDSXB", Person(u"S0") + " AND BBLB=2"), 1) << "an unchanged investor's row stays";
  ASSERT_EQ(w.mgr->LoadNDSBData(kQ, kZ), 0) << Errors();
  EXPECT_TRUE(Held(*Investor(u"S1"), &INDSBTZZItem::GetSSXDItem)->GetJMSE().IsZero());
}

TEST_F(NDSBSave, APeriodShorterThanTheYearKeepsItsScheduleUnderTheCalendarYear) {
  const WideString q = u"2023-03-01";
  StoreDeclaration(q, kZ);
  w.Exec("DELETE FROM ZEV_SCJY_MBYQNDKCFB");
  LoadWithStatuses(q, kZ);
  ComPtr<IMBYQNDKSItems> lines = Held(*Enterprise(), &INDSBQYItem::GetMBYQNDKSItems);
  for (const char16_t* year : {u"2019", u"2023"}) {
    ComPtr<IMBYQNDKSItem> line = NewLine();
    line->SetMBND(year);
    line->SetNDLX(WideString(year) == u"2023" ? u"Y00" : u"Y04");
    line->SetNSTZHSD(Amount(u"12.5"));
    lines->AddItem(line.get());
  }
  ASSERT_EQ(w.mgr->SaveNDSBData(), 0) << Errors();
  EXPECT_EQ(w.Count("ZEV_SCJY_MBYQNDKCFB", "SKSSQQ='2023-01-01' AND SKSSQZ='2023-12-31' AND NSTZHSD=12.5"), 2);
  ASSERT_EQ(w.mgr->LoadNDSBData(q, kZ), 0) << Errors();
  ComPtr<IMBYQNDKSItems> back = Held(*Enterprise(), &INDSBQYItem::GetMBYQNDKSItems);
  ASSERT_EQ(back->GetCount(), 2);
  EXPECT_EQ(TextOf(*At<IMBYQNDKSItem>(*back, 0), &IMBYQNDKSItem::GetMBND), u"2019");

  // Saving an empty schedule removes the year's lines.
  Held(*Enterprise(), &INDSBQYItem::GetMBYQNDKSItems)->Clear();
  ASSERT_EQ(w.mgr->SaveNDSBData(), 0) << Errors();
  EXPECT_EQ(w.Count("ZEV_SCJY_MBYQNDKCFB", "1=1"), 0);
}

TEST_F(NDSBSave, UnchangedInvestorsStillSaveTheEnterpriseRowAndAnEmptyListSavesNothing) {
  StoreDeclaration();
  ASSERT_EQ(w.mgr->LoadNDSBData(kQ, kZ), 0);
  const std::string records = std::to_string(w.Count("ZEV_SCJY_SBZB", "1=1"));
  Enterprise()->SetSRZE(Amount(u"4321.5"));
  ASSERT_EQ(w.mgr->SaveNDSBData(), 0) << Errors();
  EXPECT_EQ(w.Count("ZEV_SCJY_NDSB_QYXX", "SRZE=4321.5"), 1);
  EXPECT_EQ(std::to_string(w.Count("ZEV_SCJY_SBZB", "1=1")), records) << "no record made";

  // The list overload adds its refusal to what the error information held.
  w.mgr->FErrorInfo->AddError(1, u"之前");
  ComPtr<INDSBTZZItems> none = Held(*w.mgr, &INDSBManager::NewNDSBTZZItems);
  EXPECT_EQ(w.mgr->SaveNDSBData(none.get()), -1);
  EXPECT_EQ(w.mgr->SaveNDSBData(nullptr), -1);
  EXPECT_EQ(ErrorText(w.mgr->FErrorInfo.get()),
            u"之前\r\n参数异常，投资者信息不能为空。\r\n参数异常，投资者信息不能为空。");

  Enterprise()->SetSRZE(Amount(u"9"));
  Held(*w.mgr, &INDSBManager::GetNDSBTZZItems)->Clear();
  EXPECT_EQ(w.mgr->SaveNDSBData(), -1);
  EXPECT_EQ(ErrorText(w.mgr->FErrorInfo.get()), u"");
  EXPECT_EQ(w.Count("ZEV_SCJY_NDSB_QYXX", "SRZE=9"), 0) << "the enterprise row is rolled back";
}

// A failure at every statement of the save in turn: the file stays exactly as it was, and the
// error information (the host's error report for the records query) says what failed.
// A save that deletes an investor's schedules, last or before it fails, leaves no key behind:
// the host's own schedule saves that follow store each row under the person it names.
TEST_F(NDSBSave, TheHostsScheduleSavesAfterASaveStoreEachRowUnderItsOwnPerson) {
  StoreDeclaration();
  testing_support::ExpectHostSavesAfterEverySave(
      w, kPeriod, [&] { LoadWithStatuses(); }, [&] { return w.mgr->LoadNDSBData(kQ, kZ); },
      [&] { return w.mgr->SaveNDSBData(); }, [&] { return w.mgr->FNDSBTZZItems.get(); });
}

TEST_F(NDSBSave, AFailureAtAnyStatementLeavesTheFileAsItWasAndSaysWhatFailed) {
  StoreDeclaration();
  const int32_t statements = testing_support::ExpectEachFailedStatementLeavesTheFile(
      w, *app, [&] { LoadWithStatuses(); }, [&] { return w.mgr->SaveNDSBData(); },
      [](int32_t n, const WideString& errors, const WideString* report) {
        if (n == 1) {
          EXPECT_EQ(errors, u"保存年度汇缴申报企业信息失败。");
        }
        if (n == 2) {
          EXPECT_EQ(errors, u"执行数据库操作失败，请联系主管税务机关。") << "the schedule's first line";
        }
        if (report) {
          EXPECT_NE(report->find(u"disk I/O error " + IntToWide(n)), WideString::npos) << ToAnsi(*report);
        }
      });
  EXPECT_GT(statements, 30);
  // Each failing statement of the save's own is logged under its step.
  const std::vector<WideString> lines = testing_support::ErrorLines(w.host.Debugger());
  for (const char16_t* step : {u"[TNDSBManager.SaveNDSBQYItem]保存年度汇缴申报企业信息失败。",
                               u"[TNDSBManager.SaveMBYQNDKCItems]执行数据库操作失败",
                               u"[TNDSBManager.DoDeleteNDSBTZZItem]删除投资者信息失败。",
                               u"[TNDSBManager.DoSaveNDSBTZZItem]保存投资者信息失败。",
                               u"[TNDSBManager.SaveSCJYDeclareInfos]生成申报记录失败。"})
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const WideString& l) { return l.find(step) == 0; }))
        << ToAnsi(step);
}

TEST_F(NDSBSave, ATransactionTheHostRefusesFailsWithTheReasonAndLeavesTheFile) {
  StoreDeclaration();
  for (const testing_support::TRefusal& r : testing_support::TransactionRefusals()) {
    SCOPED_TRACE(r.what);
    LoadWithStatuses();
    const std::string before = w.db->DumpFile();
    r.refuse(*w.db);
    EXPECT_EQ(w.mgr->SaveNDSBData(), -1);
    r.release(*w.db);
    EXPECT_NE(ErrorText(w.mgr->FErrorInfo.get()).find(r.reason), WideString::npos) << Errors();
    EXPECT_EQ(w.db->DumpFile(), before);
  }
}

TEST_F(NDSBSave, InitDeclareInfoHandsOutTheRecordsOfTheAnnualKindAndPeriodOnly) {
  StoreDeclaration();
  w.Exec(
      "INSERT INTO ZEV_SCJY_SBZB (KJYWRID, NSRID, SKSSQQ, SKSSQZ, BBLB, SBLX, SBZT) VALUES "
      "(1001, 'S3new', '2023-01-01', '2023-12-31', 1, 1, 4), (1001, 'S2new', '2022-01-01', '2022-12-31', 2, 1, 4)");
  ASSERT_EQ(w.mgr->LoadNDSBData(kQ, kZ), 0);
  ComPtr<INDSBTZZItem> declared = Investor(u"S0"), prepaid = Investor(u"S3new"), earlier = Investor(u"S2new");
  declared->SetSBZT(1);
  prepaid->SetSBZT(2);
  prepaid->SetSCJYDeclareInfo(Held(*declared, &INDSBTZZItem::GetSCJYDeclareInfo).get());
  earlier->SetSBLX(1);
  ASSERT_TRUE(w.mgr->InitDeclareInfo(Held(*w.mgr, &INDSBManager::GetNDSBTZZItems).get())) << Errors();
  EXPECT_EQ(declared->GetSBZT(), 4);
  EXPECT_TRUE(declared->SBLock());
  EXPECT_TRUE(Held(*declared, &INDSBTZZItem::GetSCJYDeclareInfo));
  for (const ComPtr<INDSBTZZItem>& without : {prepaid, earlier})
    EXPECT_FALSE(Held(*without, &INDSBTZZItem::GetSCJYDeclareInfo)) << "cleared";
  EXPECT_EQ(prepaid->GetSBZT(), 2) << "kept: a prepayment record does not count";
  EXPECT_EQ(earlier->GetSBLX(), 1) << "kept: the record of another period does not count";
}

}  // namespace
}  // namespace tarnwick
