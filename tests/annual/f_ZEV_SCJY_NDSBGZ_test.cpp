// The correction of a declared annual declaration: the checks, the start (backups and the status
// record), the undo that puts every one of the eleven tables back exactly (also for two
// corrections of one period in either order, twice, or without a start), failures at every
// statement, and the closing reload, calculation and save of the host's undo.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "annual/t_NDSBWorld.h"
#include "declaration/f_TableBackupIntf.h"
#include "rh_HDXX.h"
#include "support/t_DeclarationCorrection.h"

namespace tarnwick {
namespace {

using annual_testing::Held;
using annual_testing::NewLine;
using annual_testing::TKey;
using annual_testing::TNDSBWorld;
using testing_support::Amount;
using testing_support::ErrorEntries;
using testing_support::ErrorLines;
using testing_support::ErrorText;
using testing_support::TableRows;

const WideString kQ = u"2023-01-01";
const WideString kZ = u"2023-12-31";
const WideString kAgent = u"1001";
const WideString kA = u"N'A";  // a quote in every statement that names the person
const WideString kB = u"NB";
const WideString kC = u"NC";  // declared, without a status record

const char* const kTables[] = {"ZEV_SCJY_NDSB_QYXX",   "ZEV_SCJY_NDSB_TZZXX", "ZEV_SCJY_SBZB",
                               "ZEV_SCJY_SYJKBXMXB",   "ZEV_SCJY_JMSXB",      "ZEV_SCJY_SYYLBXMXB",
                               "ZEV_SCJY_SSXDSXB",     "ZEV_SCJY_MBYQNDKCFB", "ZEV_SCJY_DLCKQYSWTQKFB",
                               "ZEV_SCJY_QYXTZCZSYFB", "ZEV_SCJY_SRMSSXB",    "ZEV_SCJY_ZYKCDJZZCMXB"};

// The period of the annual kind (2) and its donations (6); the prepayment declaration's are 4.
const testing_support::TCorrectedDeclaration kDeclaration{{kQ, kZ, 2, 6}, "ZEV_SCJY_NDSB_TZZXX", kTables, 4};

std::vector<TKey> PersonKeys(const WideString& nsrid, const WideString& q = kQ, const WideString& bblb = u"2") {
  return {{"KJYWRID", kAgent}, {"NSRID", nsrid}, {"SKSSQQ", q}, {"SKSSQZ", kZ}, {"BBLB", bblb}};
}
std::vector<TKey> PeriodKeys() { return {{"KJYWRID", kAgent}, {"SKSSQQ", kQ}, {"SKSSQZ", kZ}, {"BBLB", u"2"}}; }

bool Holds(refhost::TDatabase& db, const std::string& table) {
  return TableRows(db, table).find('|') != std::string::npos;
}

class NDSBGZ : public ::testing::Test {
 public:
  // A declared period: the enterprise row of an individual business, its loss make-up lines and
  // attachments; A declared without a treaty row, B declared and corrected before (SBCS 1), C
  // declared in its row only; rows of A in another period and of the prepayment kind, which no
  // correction of the period touches. The assessment of the year names the three.
  void SetUp() override {
    w.Exec("BEGIN");
    ComPtr<ISRXXManager> srxx = GetSRXXManager();
    w.Store("ZEV_SCJY_NDSB_QYXX", *Held(*w.mgr, &INDSBManager::NewNDSBQYItem), 1,
            {{"KJYWRID", kAgent}, {"SKSSQQ", kQ}, {"SKSSQZ", kZ}, {"QYLX", u"0"}});
    int32_t seed = 2;
    for (const char16_t* year : {u"2019", u"2021", u"2023"})
      w.Store("ZEV_SCJY_MBYQNDKCFB", *NewLine(), seed++,
              {{"KJYWRID", kAgent}, {"SKSSQQ", kQ}, {"SKSSQZ", kZ}, {"MBND", year}});
    w.Store("ZEV_SCJY_DLCKQYSWTQKFB", *Held(*srxx, &ISRXXManager::NewSRCKDLItem), seed++, PeriodKeys());
    w.Store("ZEV_SCJY_QYXTZCZSYFB", *Held(*srxx, &ISRXXManager::NewSRQYXTZCZSYItem), seed++, PeriodKeys());
    w.Store("ZEV_SCJY_SRMSSXB", *Held(*srxx, &ISRXXManager::NewSRMSSXItem), seed++, PeriodKeys());
    seed = 10;
    std::vector<refhost::THDXXTZZData> assessed;
    int32_t n = 0;
    for (const WideString& nsrid : {kA, kB, kC}) {
      const WideString zzhm = u"11010119900101123" + IntToWide(n++);
      w.host.TaxNsr().Add(nsrid, u"姓名" + nsrid, u"201", zzhm, u"D" + nsrid);
      assessed.push_back({nsrid, u"名" + nsrid, u"201", zzhm, Amount(u"33")});
      w.Store("ZEV_SCJY_NDSB_TZZXX", *Held(*w.mgr, &INDSBManager::NewNDSBTZZItem), seed++,
              {{"KJYWRID", kAgent}, {"NSRID", nsrid}, {"SKSSQQ", kQ}, {"SKSSQZ", kZ}});
      w.Store("ZEV_SCJY_JMSXB", *Held(*GetJMSXManager(), &IJMSXManager::NewJMSXItem), seed++, PersonKeys(nsrid));
      w.Store("ZEV_SCJY_SYJKBXMXB", *Held(*GetSYJKBXManager(), &ISYJKBXManager::NewSYJKBXItem), seed++,
              PersonKeys(nsrid));
      w.Store("ZEV_SCJY_SYYLBXMXB", *Held(*GetSYYLBXManager(), &ISYYLBXManager::NewSYYLBXItem), seed++,
              PersonKeys(nsrid));
      if (nsrid != kA)
        w.Store("ZEV_SCJY_SSXDSXB", *Held(*GetJMSXManager(), &IJMSXManager::NewSSXDItem), seed++, PersonKeys(nsrid));
    }
    w.Exec(
        "INSERT INTO ZEV_SCJY_SBZB (KJYWRID, NSRID, SKSSQQ, SKSSQZ, BBLB, SBLX, SBZT, SBCS) VALUES "
        "(1001, 'N''A', '2023-01-01', '2023-12-31', 2, 0, 4, 0), (1001, 'NB', '2023-01-01', '2023-12-31', 2, 1, 4, 1),"
        "(1001, 'N''A', '2023-01-01', '2023-12-31', 1, 0, 4, 0), (1001, 'N''A', '2023-07-01', '2023-12-31', 2, 0, 4, "
        "0)");
    w.Store("ZEV_SCJY_JMSXB", *Held(*GetJMSXManager(), &IJMSXManager::NewJMSXItem), 90, PersonKeys(kA, kQ, u"1"));
    w.Store("ZEV_SCJY_JMSXB", *Held(*GetJMSXManager(), &IJMSXManager::NewJMSXItem), 91, PersonKeys(kA, u"2023-07-01"));
    w.Exec("COMMIT");
    w.host.HDXX().AddPeriod(
        {kQ, kZ, refhost::THDXXQYData{0, u"10", 0, Amount(u"0"), Amount(u"0"), u"2023"}, std::move(assessed)});
    w.net->Script().AddReply(u"NR037", u"{\"data\":{\"sfgzqgtgsh\":\"0\",\"zxqdjzclxDm\":\"171\"}}");
  }

  // The period loaded, every investor named after its assessment record, C declared.
  void Load() {
    ASSERT_EQ(w.mgr->LoadNDSBData(kQ, kZ), 0) << ToAnsi(ErrorText(w.mgr->FErrorInfo.get()));
    for (const WideString& nsrid : {kA, kB, kC}) {
      ComPtr<INDSBTZZItem> row = Row(nsrid);
      ASSERT_TRUE(row);
      row->SetHDXXTZZItem(
          MakeObject<refhost::THDXXTZZItem>(
              refhost::THDXXTZZData{.NSRID = nsrid, .XM = u"名" + nsrid, .ZZLX = {}, .ZZHM = {}, .FPBL = {}})
              .get());
    }
    Row(kC)->SetSBZT(4);
  }

  // The held enterprise row without the attachments the loading read: the backup that the undo
  // check reads has none, and attachment rows alone count as a change.
  void DropHeldAttachments() {
    INDSBQYItem& qy = *w.mgr->FNDSBQYItem;
    Held(qy, &INDSBQYItem::GetSRCKDLItems)->Clear();
    Held(qy, &INDSBQYItem::GetSRQYXTZCZSYItems)->Clear();
    Held(qy, &INDSBQYItem::GetSRMSSXItems)->Clear();
  }

  // The declaration calculated and saved, every investor written again.
  void CalculatedAndSaved() {
    Load();
    for (const WideString& nsrid : {kA, kB, kC}) Row(nsrid)->SetUPDATESTATUS(1);
    // A treaty claimed (no amount, so no figure changes): A has a row in every table.
    Held(*Row(kA), &INDSBTZZItem::GetSSXDItem)->SetSSXDDM(u"0702");
    ASSERT_EQ(w.mgr->CalculateTax(), 0) << ToAnsi(ErrorText(w.mgr->FErrorInfo.get()));
    ASSERT_EQ(w.mgr->SaveNDSBData(), 0) << ToAnsi(ErrorText(w.mgr->FErrorInfo.get()));
  }

  ComPtr<INDSBTZZItem> Row(const WideString& nsrid) {
    ComPtr<INDSBTZZItem> row;
    w.mgr->FNDSBTZZItems->FindByNSRID(nsrid, row.put());
    return row;
  }

  ComPtr<INDSBTZZItems> ListOf(std::initializer_list<WideString> nsrids) {
    ComPtr<INDSBTZZItems> list = Held(*w.mgr, &INDSBManager::NewNDSBTZZItems);
    for (const WideString& nsrid : nsrids) list->Add(Row(nsrid).get());
    return list;
  }

  // What a correction changes, written straight into the tables as a save would: the
  // investor's figures, a treaty row it did not have, a new reduction, the enterprise row, a
  // loss make-up line and an attachment row.
  void Change(const WideString& nsrid) {
    const std::string who = TNDSBWorld::Quoted(nsrid);
    w.Exec("UPDATE ZEV_SCJY_NDSB_TZZXX SET YNSE = 999.99 WHERE NSRID = " + who);
    w.Exec("DELETE FROM ZEV_SCJY_SSXDSXB WHERE NSRID = " + who);
    w.Store("ZEV_SCJY_SSXDSXB", *Held(*GetJMSXManager(), &IJMSXManager::NewSSXDItem), 70, PersonKeys(nsrid));
    w.Store("ZEV_SCJY_JMSXB", *Held(*GetJMSXManager(), &IJMSXManager::NewJMSXItem), 71, PersonKeys(nsrid));
    w.Exec("UPDATE ZEV_SCJY_NDSB_QYXX SET SRZE = SRZE + 1");
    w.Exec("UPDATE ZEV_SCJY_MBYQNDKCFB SET DNKSE = 5 WHERE MBND = '2021'");
    w.Store("ZEV_SCJY_MBYQNDKCFB", *NewLine(), 72,
            {{"KJYWRID", kAgent}, {"SKSSQQ", kQ}, {"SKSSQZ", kZ}, {"MBND", nsrid == kA ? u"2020" : u"2022"}});
    w.Store("ZEV_SCJY_SRMSSXB", *Held(*GetSRXXManager(), &ISRXXManager::NewSRMSSXItem), 73, PeriodKeys());
  }

  // The failure asked for after the last statement of a run strikes the next statement: one
  // that is nobody's.
  void ConsumePendingFailure() {
    ComPtr<IDBQuery> q;
    w.db->CreateQuery(0, q.put());
    EXPECT_FALSE(q->Open(u"SELECT 1"));
  }

  // A further change of a correction already changed: the investor's figures and the enterprise
  // row, written in place (a second Change would store its new rows under keys already taken).
  void ChangeAgain(const WideString& nsrid) {
    w.Exec("UPDATE ZEV_SCJY_NDSB_TZZXX SET YNSE = 111.11 WHERE NSRID = " + TNDSBWorld::Quoted(nsrid));
    w.Exec("UPDATE ZEV_SCJY_NDSB_QYXX SET SRZE = SRZE + 1");
  }

  int32_t Start(const WideString& nsrid) { return w.mgr->DoRunGZ(*Row(nsrid)); }
  int32_t Undo(const WideString& nsrid) { return w.mgr->DoRollBackGZ(*Row(nsrid)); }

  TNDSBWorld w;
};

TEST_F(NDSBGZ, TheChecksAdmitOnlyADeclaredStartAndAnUndoOfAnUndeclaredCorrection) {
  Load();
  ASSERT_EQ(Start(kA), 0) << ToAnsi(ErrorText(w.mgr->FErrorInfo.get()));
  Load();
  DropHeldAttachments();
  Row(kB)->SetSBZT(1);
  Row(kC)->SetSBZT(1);
  ComPtr<INDSBTZZItem> a = Row(kA);
  struct TCase {
    int32_t sblx, sbzt;
    int32_t run;
    const char16_t* runMessage;
    int32_t undo;
    const char16_t* undoMessage;
  };
  const TCase cases[] = {
      {0, 1, -1, u"名N'A 未申报成功，不能启动更正预缴申报。", -1, u"名N'A 未启动更正，无需撤销更正。"},
      {0, 2, -1, u"名N'A 未申报成功，不能启动更正预缴申报。", -1, u"名N'A 未启动更正，无需撤销更正。"},
      {0, 4, 0, u"", -1, u"名N'A 未启动更正，无需撤销更正。"},
      {1, 2, -1, u"名N'A 未申报成功，不能启动更正预缴申报。", -1, u"名N'A 申报待反馈，请先获取反馈后再撤销更正。"},
      {1, 4, 0, u"", -1, u"名N'A 申报成功，不能撤销更正。"},
      {1, 1, -1, u"名N'A 未申报成功，不能启动更正预缴申报。", 0, u""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.sblx) + "/" + std::to_string(c.sbzt));
    a->SetSBLX(c.sblx);
    a->SetSBZT(c.sbzt);
    EXPECT_EQ(w.mgr->CheckCanRunGZForTZZItem(a.get()), c.run);
    EXPECT_EQ(ErrorText(w.mgr->FErrorInfo.get()), c.runMessage);
    EXPECT_EQ(w.mgr->CheckCanRollBackGZForTZZItem(a.get()), c.undo);
    EXPECT_EQ(ErrorText(w.mgr->FErrorInfo.get()), c.undoMessage);
  }
  EXPECT_EQ(w.mgr->CheckCanRunGZForTZZItem(nullptr), -1);
  EXPECT_EQ(w.mgr->CheckCanRollBackGZForTZZItem(nullptr), -1);
  EXPECT_EQ(ErrorText(w.mgr->FErrorInfo.get()), u"");
}

// The undo check compares what is stored of the enterprise part with the investor's backup:
// figures that are only calculated or downloaded do not count, a stored change, a line of the
// schedule, an attachment row and a missing backup do.
TEST_F(NDSBGZ, TheUndoCheckAsksOrRefusesOnlyWhenTheStoredCommonPartChanged) {
  CalculatedAndSaved();
  ASSERT_EQ(Start(kA), 0);
  const WideString asked =
      u"名N'A 公共部分信息已被修改，若继续撤销更正，则当前税款所属期内的所有记录都将恢复到启动更正前，是否继续？";
  const WideString refused = u"名N'A 公共部分信息已被修改，且存在修改公共信息后申报成功或待反馈的记录，不可撤销更正。";
  const struct {
    const char* what;
    std::function<void(INDSBQYItem&)> change;
    int32_t unlocked;  // the answer when no investor is locked; -1 with `refused` otherwise
  } cases[] = {
      {"unchanged", [](INDSBQYItem&) {}, 0},
      {"subtotals, halved levy and remote limit",
       [](INDSBQYItem& qy) {
         qy.SetNSTZZJE_CGGDBZDXMJEHJ(Amount(u"17.5"));
         qy.SetNSTZZJE_BYXKCDXMJEHJ(Amount(u"2"));
         qy.SetJBZSLX(3);
         qy.SetMBYQNDKSSX(Amount(u"1234.5"));
       },
       0},
      {"a stored figure", [](INDSBQYItem& qy) { qy.SetSRZE(qy.GetSRZE() + Amount(u"0.01")); }, 1},
      {"a schedule line", [](INDSBQYItem& qy) { Held(qy, &INDSBQYItem::GetMBYQNDKSItems)->Delete(0); }, 1},
      {"an attachment row",
       [](INDSBQYItem& qy) {
         Held(qy, &INDSBQYItem::GetSRCKDLItems)->Add(Held(*GetSRXXManager(), &ISRXXManager::NewSRCKDLItem).get());
       },
       1},
  };
  for (const auto& c : cases) {
    for (const bool locked : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (locked ? ", C locked" : ""));
      Load();
      DropHeldAttachments();
      c.change(*w.mgr->FNDSBQYItem);
      Row(kB)->SetSBZT(1);
      Row(kC)->SetSBZT(locked ? 4 : 1);
      const int32_t expected = c.unlocked == 0 ? 0 : (locked ? -1 : 1);
      EXPECT_EQ(w.mgr->CheckCanRollBackGZForTZZItem(Row(kA).get()), expected);
      EXPECT_EQ(ErrorText(w.mgr->FErrorInfo.get()), expected == 0 ? u"" : locked ? refused : asked);
    }
  }
  // Calculated again and given the halved levy: nothing stored changed.
  Load();
  ASSERT_EQ(w.mgr->CalculateTax(), 0) << ToAnsi(ErrorText(w.mgr->FErrorInfo.get()));
  w.mgr->FNDSBQYItem->SetJBZSLX(3);
  DropHeldAttachments();
  EXPECT_EQ(w.mgr->CheckCanRollBackGZForTZZItem(Row(kA).get()), 0) << ToAnsi(ErrorText(w.mgr->FErrorInfo.get()));

  // B has no backup: its undo check finds an empty backup row, which differs.
  Load();
  Row(kC)->SetSBZT(1);
  ComPtr<INDSBTZZItem> b = Row(kB);
  b->SetSBZT(1);
  EXPECT_EQ(w.mgr->CheckCanRollBackGZForTZZItem(b.get()), 1);
}

TEST_F(NDSBGZ, StartBacksUpTheInvestorAndMarksItsRecordUndoPutsEveryTableBack) {
  CalculatedAndSaved();
  const std::string before = w.db->DumpFile();
  Load();
  ASSERT_EQ(w.mgr->RunGZ(ListOf({kA}).get(), nullptr), 0) << ToAnsi(ErrorText(w.mgr->FErrorInfo.get()));
  EXPECT_EQ(TableRows(*w.db, "ZEV_SCJY_SBZBBG"), "ZEV_SCJY_SBZBBG:\n  1001|N'A|2023-01-01|2023-12-31|2|0|4|0||");
  const std::string status = TableRows(*w.db, "ZEV_SCJY_SBZB");
  EXPECT_NE(status.find("1001|N'A|2023-01-01|2023-12-31|2|1|1|1|"), std::string::npos) << status;
  EXPECT_NE(status.find("1001|NB|2023-01-01|2023-12-31|2|1|4|1|"), std::string::npos) << "B untouched";
  EXPECT_NE(status.find("1001|N'A|2023-01-01|2023-12-31|1|0|4|0|"), std::string::npos) << "prepayment untouched";
  for (const char* table : kTables) EXPECT_TRUE(Holds(*w.db, std::string(table) + "BG")) << table;
  const std::string schedule = TableRows(*w.db, "ZEV_SCJY_MBYQNDKCFBBG");
  EXPECT_NE(schedule.find("|N'A|"), std::string::npos) << "under the investor: " << schedule;

  Change(kA);
  ASSERT_NE(w.db->DumpFile(), before);
  EXPECT_EQ(Undo(kA), 0) << ToAnsi(ErrorText(w.mgr->FErrorInfo.get()));
  EXPECT_EQ(w.db->DumpFile(), before) << "the eleven tables as before the start, the backups empty";

  // An undo twice, or without a start, finds no correction and loses nothing.
  for (const WideString& nsrid : {kA, kB}) {
    EXPECT_EQ(Undo(nsrid), -1);
    EXPECT_EQ(ErrorText(w.mgr->FErrorInfo.get()), u"没有启动更正时的备份，无需撤销更正。");
    EXPECT_EQ(w.db->DumpFile(), before);
  }
}

TEST_F(NDSBGZ, TwoCorrectionsOfOnePeriodUndoneInEitherOrderLoseNoRow) {
  const std::string before = w.db->DumpFile();
  for (const bool aFirst : {true, false}) {
    SCOPED_TRACE(aFirst ? "A first" : "B first");
    Load();
    ASSERT_EQ(w.mgr->RunGZ(ListOf({kA, kB}).get(), nullptr), 0) << ToAnsi(ErrorText(w.mgr->FErrorInfo.get()));
    Change(kA);
    Change(kB);
    EXPECT_EQ(Undo(aFirst ? kA : kB), 0) << ToAnsi(ErrorText(w.mgr->FErrorInfo.get()));
    for (const char* table : {"ZEV_SCJY_DLCKQYSWTQKFB", "ZEV_SCJY_QYXTZCZSYFB", "ZEV_SCJY_SRMSSXB"})
      EXPECT_TRUE(Holds(*w.db, std::string(table) + "BG")) << table << ": the period's backup stays for the other";
    EXPECT_EQ(Undo(aFirst ? kB : kA), 0) << ToAnsi(ErrorText(w.mgr->FErrorInfo.get()));
    EXPECT_EQ(w.db->DumpFile(), before);
  }
}

TEST_F(NDSBGZ, AFailureAtAnyStatementOfAStartOrAnUndoChangesNothing) {
  const std::string before = w.db->DumpFile();
  Load();
  int32_t n = 1;
  for (;; ++n) {
    const int64_t start = w.db->StatementCount();
    w.db->FailStatement(n);
    if (Start(kA) == 0) {
      EXPECT_EQ(w.db->StatementCount() - start, n - 1) << "a failing statement went unnoticed";
      ConsumePendingFailure();
      break;
    }
    EXPECT_EQ(w.db->DumpFile(), before) << "start, statement " << n;
    EXPECT_EQ(ErrorEntries(*w.mgr),
              (std::vector<std::tuple<bool, int32_t, WideString>>{{false, kErrBusiness, u"执行数据库操作失败"}}));
    ASSERT_LT(n, 200);
  }
  EXPECT_GT(n, 33) << "eleven tables, three statements each";

  Change(kA);
  const std::string corrected = w.db->DumpFile();
  w.host.Debugger().Clear();
  for (n = 1;; ++n) {
    const int64_t start = w.db->StatementCount();
    w.db->FailStatement(n);
    if (Undo(kA) == 0) {
      EXPECT_EQ(w.db->StatementCount() - start, n - 1) << "a failing statement went unnoticed";
      break;
    }
    EXPECT_EQ(w.db->DumpFile(), corrected) << "undo, statement " << n;
    EXPECT_EQ(ErrorText(w.mgr->FErrorInfo.get()), u"执行数据库操作失败");
    ASSERT_LT(n, 200);
  }
  EXPECT_GT(n, 33);
  EXPECT_EQ(w.db->DumpFile(), before);
  for (const WideString& line : ErrorLines(w.host.Debugger()))
    EXPECT_EQ(line.find(u"N'A"), WideString::npos) << "texts masked: " << ToAnsi(line);
}

TEST_F(NDSBGZ, RunGZCollectsEachInvestorsFailureAndGoesOn) {
  Load();
  EXPECT_EQ(w.mgr->RunGZ(ListOf({}).get(), nullptr), -1);
  EXPECT_EQ(w.mgr->RunGZ(nullptr, nullptr), -1);
  EXPECT_EQ(w.mgr->RollBackGZ(nullptr, nullptr), -1);
  EXPECT_EQ(ErrorText(w.mgr->FErrorInfo.get()), u"");
  EXPECT_EQ(w.mgr->RunGZ(ListOf({kA, kC}).get(), nullptr), -1);
  EXPECT_EQ(ErrorText(w.mgr->FErrorInfo.get()), u"\n\r名NC 启动更正失败，原因为：没有申报记录，不能启动更正。");
  EXPECT_NE(TableRows(*w.db, "ZEV_SCJY_SBZB").find("1001|N'A|2023-01-01|2023-12-31|2|1|1|1|"), std::string::npos)
      << "the first stays corrected";
  EXPECT_EQ(TableRows(*w.db, "ZEV_SCJY_NDSB_TZZXXBG").find("NC"), std::string::npos);
}

// The undo of the host: each investor restored, then the period reloaded, recalculated and
// saved. The calculation may change the computed figures, so the test compares what it does
// not write: the status records and the backups.
TEST_F(NDSBGZ, RollBackGZRestoresTheStatusAndEmptiesTheBackupsThenReloadsCalculatesAndSaves) {
  const std::string status = TableRows(*w.db, "ZEV_SCJY_SBZB");
  Load();
  ASSERT_EQ(w.mgr->RunGZ(ListOf({kA}).get(), nullptr), 0);
  Change(kA);
  EXPECT_EQ(w.mgr->RollBackGZ(ListOf({kA}).get(), nullptr), 0) << ToAnsi(ErrorText(w.mgr->FErrorInfo.get()));
  EXPECT_EQ(TableRows(*w.db, "ZEV_SCJY_SBZB"), status);
  for (const char* table : kTables) EXPECT_FALSE(Holds(*w.db, std::string(table) + "BG")) << table;
  EXPECT_EQ(Row(kA)->GetSBZT(), 4) << "reloaded";
  EXPECT_EQ(Row(kA)->GetSBLX(), 0);
}

// A failure of the closing reload, calculation or save: -1 with what failed, the restored
// tables staying restored, the statement logged masked. Each round starts the correction again
// and fails the n-th statement after those of the undo itself.
TEST_F(NDSBGZ, AFailingClosingStepOfTheUndoAnswersWithItsFailure) {
  Load();
  ASSERT_EQ(Start(kA), 0);
  const int64_t first = w.db->StatementCount();
  ASSERT_EQ(Undo(kA), 0);
  const int64_t undo = w.db->StatementCount() - first + 1;  // and the read of the stored record before it
  int32_t failures = 0;
  bool saveFailed = false;
  for (int32_t n = 1;; ++n) {
    SCOPED_TRACE(n);
    ASSERT_EQ(Start(kA), 0);
    Load();
    w.host.Debugger().Clear();
    w.db->FailStatement(static_cast<int32_t>(undo) + n);
    if (w.mgr->RollBackGZ(ListOf({kA}).get(), nullptr) == 0) {
      ConsumePendingFailure();
      break;
    }
    ++failures;
    const auto entries = ErrorEntries(*w.mgr);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(std::get<1>(entries[0]), kErrBusiness);
    EXPECT_FALSE(std::get<2>(entries[0]).empty());
    saveFailed = saveFailed || std::get<2>(entries[0]).find(u"执行数据库操作失败") != WideString::npos;
    EXPECT_EQ(TableRows(*w.db, "ZEV_SCJY_SBZBBG"), "ZEV_SCJY_SBZBBG:") << "the undo stays done";
    for (const WideString& line : ErrorLines(w.host.Debugger()))
      EXPECT_EQ(line.find(u"N'A"), WideString::npos) << "texts masked: " << ToAnsi(line);
    ASSERT_LT(n, 400);
  }
  EXPECT_GT(failures, 2) << "the reload and the save fail at each of their statements";
  EXPECT_TRUE(saveFailed);
}

// A failing undo and a failing reload after it: the reload's reason is a line of its own after
// the investors' failures, not run on into the last of them.
TEST_F(NDSBGZ, RollBackGZSetsTheReloadsFailureOffTheInvestorsFailures) {
  Load();
  ASSERT_EQ(Start(kA), 0) << ToAnsi(ErrorText(w.mgr->FErrorInfo.get()));
  Load();
  w.Exec("DROP TABLE ZEV_SCJY_JMSXB");  // neither the restore nor the reload can read it
  EXPECT_EQ(w.mgr->RollBackGZ(ListOf({kA}).get(), nullptr), -1);
  EXPECT_EQ(ErrorText(w.mgr->FErrorInfo.get()),
            u"\n\r名N'A 撤销更正失败，原因为：执行数据库操作失败\n\r查询减免事项信息失败。");
}

// The correction tests the two declarations share (support/t_DeclarationCorrection.h says what
// each holds).
TEST_F(NDSBGZ, ASecondStartIsRefusedAndADeclaredCorrectionStartsAgain) {
  testing_support::ExpectASecondStartRefusedAndADeclaredCorrectionStartedAgain(*this, kDeclaration);
}

TEST_F(NDSBGZ, RunGZAndRollBackGZRefuseByTheStoredRecord) {
  testing_support::ExpectRunGZAndRollBackGZRefuseByTheStoredRecord(*this, kDeclaration);
}

TEST_F(NDSBGZ, TheUndoPutsTheInvestorsDonationsBack) {
  testing_support::ExpectTheUndoPutsTheInvestorsDonationsBack(*this, kDeclaration);
}

// A declaration of a period shorter than the year keeps its loss make-up schedule under the
// calendar year: the correction backs it up and puts it back under that key.
TEST_F(NDSBGZ, TheScheduleOfAShortPeriodIsBackedUpUnderItsCalendarYear) {
  const WideString q = u"2023-07-01";
  w.Exec("BEGIN");
  w.Store("ZEV_SCJY_NDSB_TZZXX", *Held(*w.mgr, &INDSBManager::NewNDSBTZZItem), 80,
          {{"KJYWRID", kAgent}, {"NSRID", kB}, {"SKSSQQ", q}, {"SKSSQZ", kZ}});
  w.Exec(
      "INSERT INTO ZEV_SCJY_SBZB (KJYWRID, NSRID, SKSSQQ, SKSSQZ, BBLB, SBLX, SBZT, SBCS) VALUES "
      "(1001, 'NB', '2023-07-01', '2023-12-31', 2, 0, 4, 0)");
  w.Exec("COMMIT");
  const std::string before = w.db->DumpFile();
  ComPtr<INDSBTZZItem> row = Held(*w.mgr, &INDSBManager::NewNDSBTZZItem);
  row->SetNSRID(kB);
  row->SetSKSSQQ(q);
  row->SetSKSSQZ(kZ);
  ASSERT_EQ(w.mgr->DoRunGZ(*row), 0) << ToAnsi(ErrorText(w.mgr->FErrorInfo.get()));
  const std::string schedule = TableRows(*w.db, "ZEV_SCJY_MBYQNDKCFBBG");
  EXPECT_EQ(std::count(schedule.begin(), schedule.end(), '\n'), 3) << schedule;
  EXPECT_NE(schedule.find("|2023-01-01|2023-12-31|2021|"), std::string::npos) << schedule;
  w.Exec("UPDATE ZEV_SCJY_MBYQNDKCFB SET DNKSE = 5");
  w.Exec("DELETE FROM ZEV_SCJY_MBYQNDKCFB WHERE MBND = '2019'");
  ASSERT_EQ(w.mgr->DoRollBackGZ(*row), 0) << ToAnsi(ErrorText(w.mgr->FErrorInfo.get()));
  EXPECT_EQ(w.db->DumpFile(), before);
}

// RunGZ over two investors with a failure at each statement of the second's start: the first
// stays started, the second as it was, and the last entry names the second.
TEST_F(NDSBGZ, AFailureInTheSecondInvestorsStartKeepsTheFirstsCorrection) {
  const std::string before = w.db->DumpFile();
  Load();
  const auto statementsOf = [&](const WideString& nsrid) {
    const int64_t first = w.db->StatementCount();
    EXPECT_EQ(w.mgr->RunGZ(ListOf({nsrid}).get(), nullptr), 0);
    const int64_t count = w.db->StatementCount() - first;
    EXPECT_EQ(Undo(nsrid), 0);
    return static_cast<int32_t>(count);
  };
  const int32_t a = statementsOf(kA), b = statementsOf(kB);
  ASSERT_EQ(w.db->DumpFile(), before);
  for (int32_t n = 1; n <= b; ++n) {
    SCOPED_TRACE(n);
    w.db->FailStatement(a + n);
    EXPECT_EQ(w.mgr->RunGZ(ListOf({kA, kB}).get(), nullptr), -1);
    const auto entries = ErrorEntries(*w.mgr);
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(std::get<2>(entries.back()).rfind(u"\n\r名NB 启动更正失败，原因为：", 0), 0u);
    const std::string status = TableRows(*w.db, "ZEV_SCJY_SBZB");
    EXPECT_NE(status.find("1001|N'A|2023-01-01|2023-12-31|2|1|1|1|"), std::string::npos) << "A stays started";
    EXPECT_NE(status.find("1001|NB|2023-01-01|2023-12-31|2|1|4|1|"), std::string::npos) << "B as it was";
    EXPECT_EQ(TableRows(*w.db, "ZEV_SCJY_NDSB_TZZXXBG").find("NB"), std::string::npos);
    ASSERT_EQ(Undo(kA), 0);
    EXPECT_EQ(w.db->DumpFile(), before);
  }
}

}  // namespace
}  // namespace tarnwick
