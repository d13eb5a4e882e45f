// The correction of a declared prepayment declaration: the checks, the start (backups and the
// status record), the undo that puts every one of the ten tables back exactly (also for two
// corrections of one period in either order, twice, or without a start), failures at every
// statement, and the backup builder's refusals.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "declaration/f_TableBackupIntf.h"
#include "prepayment/t_YJSBWorld.h"
#include "rh_HDXX.h"
#include "support/t_DeclarationCorrection.h"

namespace tarnwick {
namespace {

using prepayment_testing::Held;
using prepayment_testing::TKey;
using prepayment_testing::TYJSBWorld;
using testing_support::ErrorText;
using testing_support::TableRows;

// Start and end of the quarter under test. One fixture row below shares the end date and differs
// only in its start, 2024-01-01, so a statement that matched on the end alone would touch that row
// too.
const WideString kQ = u"2024-04-01";
const WideString kZ = u"2024-06-30";
const WideString kAgent = u"1001";
const WideString kA = u"N'A";  // a quote in every statement that names the person
const WideString kB = u"NB";
const WideString kC = u"NC";  // declared, without a status record

const char* const kTables[] = {"ZEV_SCJY_YJSB_QYXX", "ZEV_SCJY_YJSB_TZZXX",    "ZEV_SCJY_SBZB",
                               "ZEV_SCJY_SYJKBXMXB", "ZEV_SCJY_JMSXB",         "ZEV_SCJY_SYYLBXMXB",
                               "ZEV_SCJY_SSXDSXB",   "ZEV_SCJY_DLCKQYSWTQKFB", "ZEV_SCJY_QYXTZCZSYFB",
                               "ZEV_SCJY_SRMSSXB",   "ZEV_SCJY_ZYKCDJZZCMXB"};

// The period of the prepayment kind (1) and its donations (4); the annual declaration's are 6.
const testing_support::TCorrectedDeclaration kDeclaration{{kQ, kZ, 1, 4}, "ZEV_SCJY_YJSB_TZZXX", kTables, 6};

// The key of a row that belongs to one investor. BBLB 1 is the kind being corrected; 2 is the
// annual kind, which has to survive a correction unchanged.
std::vector<TKey> PersonKeys(const WideString& nsrid, const WideString& q = kQ, const WideString& bblb = u"1") {
  return {{"KJYWRID", kAgent}, {"NSRID", nsrid}, {"SKSSQQ", q}, {"SKSSQZ", kZ}, {"BBLB", bblb}};
}
// No NSRID here: these attachment rows are shared by every investor of the period. Two corrections
// of one period therefore meet in the same rows and the same backups.
std::vector<TKey> PeriodKeys() { return {{"KJYWRID", kAgent}, {"SKSSQQ", kQ}, {"SKSSQZ", kZ}, {"BBLB", u"1"}}; }

class YJSBGZ : public ::testing::Test {
 public:
  // A declared period: the enterprise row and attachments; A declared without a treaty row, B
  // declared and corrected before (SBCS 1), C declared in its row only; rows of A in another
  // period and of the annual kind, which no correction of the period touches.
  void SetUp() override {
    w.Exec("BEGIN");
    ComPtr<ISRXXManager> srxx = GetSRXXManager();
    w.Store("ZEV_SCJY_YJSB_QYXX", *Held(*w.mgr, &IYJSBManager::NewYJSBQYItem), 1,
            {{"KJYWRID", kAgent}, {"SKSSQQ", kQ}, {"SKSSQZ", kZ}});
    w.Store("ZEV_SCJY_DLCKQYSWTQKFB", *Held(*srxx, &ISRXXManager::NewSRCKDLItem), 2, PeriodKeys());
    w.Store("ZEV_SCJY_QYXTZCZSYFB", *Held(*srxx, &ISRXXManager::NewSRQYXTZCZSYItem), 3, PeriodKeys());
    w.Store("ZEV_SCJY_SRMSSXB", *Held(*srxx, &ISRXXManager::NewSRMSSXItem), 4, PeriodKeys());
    // Each stored row gets a number of its own: A takes 10 to 13, having one row fewer, B 14 to 18
    // and C 19 to 23. The rows outside this loop use 1 to 4, 90 and 91.
    int32_t seed = 10;
    for (const WideString& nsrid : {kA, kB, kC}) {
      // The register's name starts with 姓名, while Load puts 名 before the id in the assessment
      // record. The messages expected below therefore show which of the two sources they were
      // built from.
      w.host.TaxNsr().Add(nsrid, u"姓名" + nsrid, u"201", u"110101199001011234", u"D" + nsrid);
      w.Store("ZEV_SCJY_YJSB_TZZXX", *Held(*w.mgr, &IYJSBManager::NewYJSBTZZItem), seed++,
              {{"KJYWRID", kAgent}, {"NSRID", nsrid}, {"SKSSQQ", kQ}, {"SKSSQZ", kZ}});
      w.Store("ZEV_SCJY_JMSXB", *Held(*GetJMSXManager(), &IJMSXManager::NewJMSXItem), seed++, PersonKeys(nsrid));
      w.Store("ZEV_SCJY_SYJKBXMXB", *Held(*GetSYJKBXManager(), &ISYJKBXManager::NewSYJKBXItem), seed++,
              PersonKeys(nsrid));
      w.Store("ZEV_SCJY_SYYLBXMXB", *Held(*GetSYYLBXManager(), &ISYYLBXManager::NewSYYLBXItem), seed++,
              PersonKeys(nsrid));
      // Because A has no treaty row, Change creates one for it. The undo must then delete a row,
      // which putting back the backed-up ones would not do.
      if (nsrid != kA)
        w.Store("ZEV_SCJY_SSXDSXB", *Held(*GetJMSXManager(), &IJMSXManager::NewSSXDItem), seed++, PersonKeys(nsrid));
    }
    // SBLX, SBZT and SBCS are 0, 4, 0 for A and 1, 4, 1 for B. The last two rows are A's again and
    // differ from the first in one key column each, BBLB or the start date, so a condition that
    // leaves out either column shows up in the dumps.
    w.Exec(
        "INSERT INTO ZEV_SCJY_SBZB (KJYWRID, NSRID, SKSSQQ, SKSSQZ, BBLB, SBLX, SBZT, SBCS) VALUES "
        "(1001, 'N''A', '2024-04-01', '2024-06-30', 1, 0, 4, 0), (1001, 'NB', '2024-04-01', '2024-06-30', 1, 1, 4, 1),"
        "(1001, 'N''A', '2024-04-01', '2024-06-30', 2, 0, 4, 0), (1001, 'N''A', '2024-01-01', '2024-06-30', 1, 0, 4, "
        "0)");
    w.Store("ZEV_SCJY_JMSXB", *Held(*GetJMSXManager(), &IJMSXManager::NewJMSXItem), 90, PersonKeys(kA, kQ, u"2"));
    w.Store("ZEV_SCJY_JMSXB", *Held(*GetJMSXManager(), &IJMSXManager::NewJMSXItem), 91, PersonKeys(kA, u"2024-01-01"));
    w.Exec("COMMIT");
  }

  // The period loaded, every investor named after its assessment record, C declared.
  void Load() {
    // The ASSERT macros return from the function they stand in without a value, so Load and Change
    // have to be void.
    ASSERT_EQ(w.mgr->Init(kQ, kZ), 0) << ToAnsi(ErrorText(w.mgr->FErrorInfo.get()));
    for (const WideString& nsrid : {kA, kB, kC}) {
      ComPtr<IYJSBTZZItem> row = Row(nsrid);
      ASSERT_TRUE(row);
      row->SetHDXXTZZItem(
          MakeObject<refhost::THDXXTZZItem>(
              refhost::THDXXTZZData{.NSRID = nsrid, .XM = u"名" + nsrid, .ZZLX = {}, .ZZHM = {}, .FPBL = {}})
              .get());
    }
    // C has no record in ZEV_SCJY_SBZB, so its declared state exists in memory only and must be
    // set again after each Init. RunGZ is then expected to refuse C for the missing record.
    Row(kC)->SetSBZT(4);
  }

  ComPtr<IYJSBTZZItem> Row(const WideString& nsrid) {
    ComPtr<IYJSBTZZItem> row;
    Held(*w.mgr, &IYJSBManager::GetYJSBTZZItems)->FindByNSRID(nsrid, row.put());
    return row;
  }

  ComPtr<IYJSBTZZItems> ListOf(std::initializer_list<WideString> nsrids) {
    ComPtr<IYJSBTZZItems> list = Held(*w.mgr, &IYJSBManager::NewYJSBTZZItems);
    for (const WideString& nsrid : nsrids) list->Add(Row(nsrid).get());
    return list;
  }

  // What a correction changes: the investor's figures, a treaty row it did not have, a new
  // reduction, the enterprise row and an attachment row; saved.
  void Change(const WideString& nsrid) {
    // Loading first makes the change build on what is stored, including a correction already
    // started. When A and B are changed in turn, B's change starts from the data saved for A.
    Load();
    ComPtr<IYJSBTZZItem> row = Row(nsrid);
    // 1 marks the row as one to be saved; rows just loaded and left alone are not rewritten.
    row->SetUPDATESTATUS(1);
    row->SetYNSE(testing_support::Amount(u"999.99"));
    // For A this leads to a new stored row, for B to an altered one, so undoing both covers the
    // removal as well as the restoring of a treaty row.
    ComPtr<ISSXDItem> treaty = Held(*row, &IYJSBTZZItem::GetSSXDItem);
    treaty->SetSSXDDM(u"T9");
    treaty->SetJMSE(testing_support::Amount(u"12"));
    ComPtr<IJMSXItem> reduction = Held(*GetJMSXManager(), &IJMSXManager::NewJMSXItem);
    Held(*row, &IYJSBTZZItem::GetJMSXItems)->Add(reduction.get());
    ComPtr<IYJSBQYItem> qy = Held(*w.mgr, &IYJSBManager::GetYJSBQYItem);
    // Adding to the stored amount instead of setting a fixed one makes a second Change in the same
    // period alter the shared row again.
    qy->SetSRZE(qy->GetSRZE() + testing_support::Amount(u"1"));
    Held(*qy, &IYJSBQYItem::GetSRMSSXItems)->Add(Held(*GetSRXXManager(), &ISRXXManager::NewSRMSSXItem).get());
    ASSERT_EQ(w.mgr->SaveObject(), 0) << ToAnsi(ErrorText(w.mgr->FErrorInfo.get()));
  }

  // The failure asked for after the last statement of a run strikes the next statement: one
  // that is nobody's.
  void ConsumePendingFailure() {
    ComPtr<IDBQuery> q;
    w.db->CreateQuery(0, q.put());
    // Expecting the failure also shows that it was still pending. Left armed, it would strike the
    // first statement of the Change that follows.
    EXPECT_FALSE(q->Open(u"SELECT 1"));
  }

  void ChangeAgain(const WideString& nsrid) { Change(nsrid); }

  int32_t Start(const WideString& nsrid) { return w.mgr->DoRunGZ(*Row(nsrid)); }
  int32_t Undo(const WideString& nsrid) { return w.mgr->DoRollBackGZ(*Row(nsrid)); }

  TYJSBWorld w;
};

TEST_F(YJSBGZ, TheChecksAdmitOnlyADeclaredStartAndAnUndoOfAnUndeclaredCorrection) {
  // The common part backed up for A (a correction started, its record then put back as it was),
  // so that the undo check finds it unchanged.
  Load();
  ASSERT_EQ(w.mgr->RunGZ(ListOf({kA}).get(), nullptr), 0) << ToAnsi(ErrorText(w.mgr->FErrorInfo.get()));
  w.Exec("UPDATE ZEV_SCJY_SBZB SET SBLX = 0, SBZT = 4, SBCS = 0 WHERE NSRID = 'N''A' AND BBLB = 1");
  Load();
  ComPtr<IYJSBTZZItem> a = Row(kA);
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
    a->SetSBLX(c.sblx);
    a->SetSBZT(c.sbzt);
    EXPECT_EQ(w.mgr->CheckCanRunGZForTZZItem(a.get()), c.run) << c.sblx << "/" << c.sbzt;
    EXPECT_EQ(ErrorText(w.mgr->FErrorInfo.get()), c.runMessage);
    EXPECT_EQ(w.mgr->CheckCanRollBackGZForTZZItem(a.get()), c.undo) << c.sblx << "/" << c.sbzt;
    EXPECT_EQ(ErrorText(w.mgr->FErrorInfo.get()), c.undoMessage);
  }
  // Corrected before: the host's feedback answers for the stored record.
  EXPECT_EQ(w.mgr->CheckCanRunGZForTZZItem(Row(kB).get()), 4);
  EXPECT_EQ(w.mgr->CheckCanRunGZForTZZItem(nullptr), -1);
  EXPECT_EQ(ErrorText(w.mgr->FErrorInfo.get()), u"");
}

TEST_F(YJSBGZ, UndoAfterTheEnterpriseRowChangedAsksOrRefusesWhenARowIsLocked) {
  Load();
  ASSERT_EQ(w.mgr->RunGZ(ListOf({kA}).get(), nullptr), 0) << ToAnsi(ErrorText(w.mgr->FErrorInfo.get()));
  // The reload brings the stored result of the start into the rows, SBLX 1 and SBZT 1, which is
  // the one state in which an undo is considered.
  Load();
  ComPtr<IYJSBTZZItem> a = Row(kA);
  ASSERT_EQ(a->GetSBLX(), 1);
  ASSERT_EQ(a->GetSBZT(), 1);
  // With B and C both at 1, no other row is declared or awaiting feedback, so the answers that
  // follow depend on the enterprise row alone until B is set to 2.
  Row(kB)->SetSBZT(1);
  Row(kC)->SetSBZT(1);
  EXPECT_EQ(w.mgr->CheckCanRollBackGZForTZZItem(a.get()), 0) << ToAnsi(ErrorText(w.mgr->FErrorInfo.get()));

  ComPtr<IYJSBQYItem> qy = Held(*w.mgr, &IYJSBManager::GetYJSBQYItem);
  // The change is not saved, so the check has to look at the enterprise row in memory. The answer
  // goes from 0, go ahead, to 1, ask first, because the undo would now reset every record of the
  // period.
  qy->SetSRZE(qy->GetSRZE() + testing_support::Amount(u"1"));
  EXPECT_EQ(w.mgr->CheckCanRollBackGZForTZZItem(a.get()), 1);
  EXPECT_EQ(
      ErrorText(w.mgr->FErrorInfo.get()),
      u"名N'A 公共部分信息已被修改，若继续撤销更正，则当前税款所属期内的所有记录都将恢复到启动更正前，是否继续？");
  // One other row awaiting feedback turns the question into a refusal: resetting the shared data
  // would pull it from under a declaration already sent.
  Row(kB)->SetSBZT(2);
  EXPECT_EQ(w.mgr->CheckCanRollBackGZForTZZItem(a.get()), -1);
  EXPECT_EQ(ErrorText(w.mgr->FErrorInfo.get()),
            u"名N'A 公共部分信息已被修改，且存在修改公共信息后申报成功或待反馈的记录，不可撤销更正。");
}

TEST_F(YJSBGZ, StartBacksUpTheInvestorAndMarksItsRecordUndoPutsEveryTableBack) {
  // Taken before Load, so the comparison at the end would also reveal anything written by loading.
  const std::string before = w.db->DumpFile();
  Load();
  ASSERT_EQ(w.mgr->RunGZ(ListOf({kA}).get(), nullptr), 0) << ToAnsi(ErrorText(w.mgr->FErrorInfo.get()));
  EXPECT_EQ(TableRows(*w.db, "ZEV_SCJY_SBZBBG"), "ZEV_SCJY_SBZBBG:\n  1001|N'A|2024-04-01|2024-06-30|1|0|4|0||");
  std::string status = TableRows(*w.db, "ZEV_SCJY_SBZB");
  // After the period come BBLB, SBLX, SBZT and SBCS. The start turns 0, 4, 0 into 1, 1, 1: a
  // correction, not yet declared, counted once. The backup checked above keeps the old three
  // values.
  EXPECT_NE(status.find("1001|N'A|2024-04-01|2024-06-30|1|1|1|1|"), std::string::npos) << status;
  EXPECT_NE(status.find("1001|NB|2024-04-01|2024-06-30|1|1|4|1|"), std::string::npos) << "B untouched";
  EXPECT_NE(status.find("1001|N'A|2024-04-01|2024-06-30|2|0|4|0|"), std::string::npos) << "annual untouched";
  // The table heading holds no bar and each row does, so finding one bar means that at least one
  // row was backed up.
  for (const char* table : {"ZEV_SCJY_YJSB_QYXXBG", "ZEV_SCJY_DLCKQYSWTQKFBBG", "ZEV_SCJY_SRMSSXBBG"})
    EXPECT_NE(TableRows(*w.db, table).find('|'), std::string::npos) << table << " backed up";

  Change(kA);
  // Guards the next comparison: if Change had altered nothing, an undo that did nothing would pass
  // as well.
  ASSERT_NE(w.db->DumpFile(), before);
  EXPECT_EQ(Undo(kA), 0) << ToAnsi(ErrorText(w.mgr->FErrorInfo.get()));
  EXPECT_EQ(w.db->DumpFile(), before) << "the ten tables as before the start, the backups empty";

  // An undo twice, or without a start, finds no correction and loses nothing.
  for (const WideString& nsrid : {kA, kB}) {
    // A's backups were emptied by the first undo, and B never had any. B's stored SBLX is 1 all
    // the same, so it is the backup and not that flag which decides whether there is something to
    // undo.
    EXPECT_EQ(Undo(nsrid), -1);
    EXPECT_EQ(ErrorText(w.mgr->FErrorInfo.get()), u"没有启动更正时的备份，无需撤销更正。");
    EXPECT_EQ(w.db->DumpFile(), before);
  }
}

// The second pass starts from the database that the first pass restored and swaps the order of the
// undos.
TEST_F(YJSBGZ, TwoCorrectionsOfOnePeriodUndoneInEitherOrderLoseNoRow) {
  const std::string before = w.db->DumpFile();
  for (const bool aFirst : {true, false}) {
    Load();
    ASSERT_EQ(w.mgr->RunGZ(ListOf({kA, kB}).get(), nullptr), 0) << ToAnsi(ErrorText(w.mgr->FErrorInfo.get()));
    Change(kA);
    Change(kB);
    // No full comparison is possible after the first undo, as the other correction is still in
    // force.
    EXPECT_EQ(Undo(aFirst ? kA : kB), 0) << ToAnsi(ErrorText(w.mgr->FErrorInfo.get()));
    // These three tables are keyed by period and not by investor. If the first undo emptied their
    // backups, the second would have nothing to restore them from.
    for (const char* table : {"ZEV_SCJY_DLCKQYSWTQKFB", "ZEV_SCJY_QYXTZCZSYFB", "ZEV_SCJY_SRMSSXB"})
      EXPECT_NE(TableRows(*w.db, std::string(table) + "BG").find('|'), std::string::npos)
          << table << ": the period's backup stays for the other correction";
    EXPECT_EQ(Undo(aFirst ? kB : kA), 0) << ToAnsi(ErrorText(w.mgr->FErrorInfo.get()));
    EXPECT_EQ(w.db->DumpFile(), before) << (aFirst ? "A first" : "B first");
  }
}

// Each round makes statement n fail, counted from the call, and expects the database to be as it
// was before the round. The loop ends with the first n beyond the last statement: a run of 35
// statements would fail for 1 to 35 and succeed at 36.
TEST_F(YJSBGZ, AFailureAtAnyStatementOfAStartOrAnUndoChangesNothing) {
  const std::string before = w.db->DumpFile();
  Load();
  ComPtr<IYJSBTZZItems> list = ListOf({kA});
  int32_t n = 1;
  for (;; ++n) {
    const int64_t start = w.db->StatementCount();
    w.db->FailStatement(n);
    if (w.mgr->RunGZ(list.get(), nullptr) == 0) {
      // A run that ignored its failing statement would return 0 too, but with a higher count. If
      // failure 5 were swallowed in a run of 35 statements, the difference would be 35 instead of
      // 4.
      EXPECT_EQ(w.db->StatementCount() - start, n - 1) << "a failing statement went unnoticed";
      ConsumePendingFailure();
      break;
    }
    EXPECT_EQ(w.db->DumpFile(), before) << "start, statement " << n;
    EXPECT_EQ(ErrorText(w.mgr->FErrorInfo.get()), u"\n\r名N'A 启动更正失败，原因为：执行数据库操作失败");
    // Ends the test if the start never succeeds, where the loop would otherwise run on for ever.
    ASSERT_LT(n, 200);
  }
  EXPECT_GT(n, 30) << "ten tables, three statements each";

  Change(kA);
  const std::string corrected = w.db->DumpFile();
  // A failed undo is compared with the corrected state, not with the original one: the correction
  // has to stay whole, backups included, so that the undo can be tried again.
  for (n = 1;; ++n) {
    const int64_t start = w.db->StatementCount();
    w.db->FailStatement(n);
    if (Undo(kA) == 0) {
      EXPECT_EQ(w.db->StatementCount() - start, n - 1) << "a failing statement went unnoticed";
      break;
    }
    EXPECT_EQ(w.db->DumpFile(), corrected) << "undo, statement " << n;
    // A single undo reports the bare reason, while RunGZ puts the investor's name before it
    // because it can report several.
    EXPECT_EQ(ErrorText(w.mgr->FErrorInfo.get()), u"执行数据库操作失败");
    ASSERT_LT(n, 200);
  }
  EXPECT_GT(n, 30);
  EXPECT_EQ(w.db->DumpFile(), before);
}

TEST_F(YJSBGZ, RunGZCollectsEachInvestorsFailureAndGoesOn) {
  Load();
  // An empty list counts as a failure, but leaves no message.
  EXPECT_EQ(w.mgr->RunGZ(ListOf({}).get(), nullptr), -1);
  EXPECT_EQ(ErrorText(w.mgr->FErrorInfo.get()), u"");
  // The return value covers the whole list, so -1 does not mean that nothing happened: A's
  // correction is stored although C's was refused.
  EXPECT_EQ(w.mgr->RunGZ(ListOf({kA, kC}).get(), nullptr), -1);
  EXPECT_EQ(ErrorText(w.mgr->FErrorInfo.get()), u"\n\r名NC 启动更正失败，原因为：没有申报记录，不能启动更正。");
  EXPECT_NE(TableRows(*w.db, "ZEV_SCJY_SBZB").find("1001|N'A|2024-04-01|2024-06-30|1|1|1|1|"), std::string::npos)
      << "the first stays corrected";
  // C does have a row in the investor table, so a start that stopped halfway without being taken
  // back would show here.
  EXPECT_EQ(TableRows(*w.db, "ZEV_SCJY_YJSB_TZZXXBG").find("NC"), std::string::npos);
}

// The undo of the host: each investor restored, then the period reloaded, recalculated and
// saved. The calculation may change the computed figures, so the test compares what it does
// not write: the status records and the backups.
TEST_F(YJSBGZ, RollBackGZRestoresTheStatusAndEmptiesTheBackupsBeforeRecalculating) {
  const std::string status = TableRows(*w.db, "ZEV_SCJY_SBZB");
  const std::string investors = TableRows(*w.db, "ZEV_SCJY_YJSB_TZZXX");
  Load();
  ASSERT_EQ(w.mgr->RunGZ(ListOf({kA}).get(), nullptr), 0);
  Change(kA);
  const int32_t result = w.mgr->RollBackGZ(ListOf({kA}).get(), nullptr);
  const WideString errors = ErrorText(w.mgr->FErrorInfo.get());
  // The recalculation may fail on the fixture's figures. Both outcomes are accepted, since the
  // checks below hold only if the restore came first and was kept.
  EXPECT_TRUE(result == 0 || errors.find(u"TYJSBManager.CalculateTax") != WideString::npos) << ToAnsi(errors);
  EXPECT_EQ(TableRows(*w.db, "ZEV_SCJY_SBZB"), status);
  EXPECT_EQ(TableRows(*w.db, "ZEV_SCJY_YJSB_TZZXX"), investors) << "rows reloaded unchanged are not rewritten";
  for (const char* table : kTables)
    EXPECT_EQ(TableRows(*w.db, std::string(table) + "BG").find('|'), std::string::npos) << table;
  EXPECT_EQ(Row(kA)->GetSBZT(), 4) << "reloaded";
}

// A failing undo and a failing reload after it: the reload's reason is a line of its own after
// the investors' failures, not run on into the last of them.
TEST_F(YJSBGZ, RollBackGZSetsTheReloadsFailureOffTheInvestorsFailures) {
  Load();
  ASSERT_EQ(w.mgr->RunGZ(ListOf({kA}).get(), nullptr), 0) << ToAnsi(ErrorText(w.mgr->FErrorInfo.get()));
  Load();
  w.Exec("DROP TABLE ZEV_SCJY_JMSXB");  // neither the restore nor the reload can read it
  EXPECT_EQ(w.mgr->RollBackGZ(ListOf({kA}).get(), nullptr), -1);
  EXPECT_EQ(ErrorText(w.mgr->FErrorInfo.get()),
            u"\n\r名N'A 撤销更正失败，原因为：执行数据库操作失败\n\r查询减免事项信息失败。");
}

// The correction tests the two declarations share (support/t_DeclarationCorrection.h says what
// each holds).
TEST_F(YJSBGZ, ASecondStartIsRefusedAndADeclaredCorrectionStartsAgain) {
  testing_support::ExpectASecondStartRefusedAndADeclaredCorrectionStartedAgain(*this, kDeclaration);
}

TEST_F(YJSBGZ, RunGZAndRollBackGZRefuseByTheStoredRecord) {
  testing_support::ExpectRunGZAndRollBackGZRefuseByTheStoredRecord(*this, kDeclaration);
}

// The undo check compares the held income attachments with their backup of the period's latest
// start: a changed, added or removed attachment row changes the common part.
TEST_F(YJSBGZ, TheUndoCheckSeesAChangedIncomeAttachment) {
  Load();
  ASSERT_EQ(w.mgr->RunGZ(ListOf({kA}).get(), nullptr), 0) << ToAnsi(ErrorText(w.mgr->FErrorInfo.get()));
  const WideString asked =
      u"名N'A 公共部分信息已被修改，若继续撤销更正，则当前税款所属期内的所有记录都将恢复到启动更正前，是否继续？";
  const WideString refused = u"名N'A 公共部分信息已被修改，且存在修改公共信息后申报成功或待反馈的记录，不可撤销更正。";
  const struct {
    const char* what;
    std::function<void(IYJSBQYItem&)> change;
    bool changed;
  } cases[] = {
      {"unchanged", [](IYJSBQYItem&) {}, false},
      {"an exempt income row's amount",
       [](IYJSBQYItem& qy) {
         ComPtr<ISRMSSXItem> row;
         Held(qy, &IYJSBQYItem::GetSRMSSXItems)->GetItem(0, row.put());
         row->SetJMSE(row->GetJMSE() + testing_support::Amount(u"0.01"));
       },
       true},
      {"an export row added",
       [](IYJSBQYItem& qy) {
         Held(qy, &IYJSBQYItem::GetSRCKDLItems)->Add(Held(*GetSRXXManager(), &ISRXXManager::NewSRCKDLItem).get());
       },
       true},
      {"the disposal rows removed", [](IYJSBQYItem& qy) { Held(qy, &IYJSBQYItem::GetSRQYXTZCZSYItems)->Clear(); },
       true},
  };
  for (const auto& c : cases) {
    for (const bool locked : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (locked ? ", C declared since" : ""));
      Load();
      Row(kB)->SetSBZT(1);
      Row(kC)->SetSBZT(locked ? 4 : 1);
      c.change(*Held(*w.mgr, &IYJSBManager::GetYJSBQYItem));
      const int32_t expected = !c.changed ? 0 : locked ? -1 : 1;
      EXPECT_EQ(w.mgr->CheckCanRollBackGZForTZZItem(Row(kA).get()), expected);
      EXPECT_EQ(ErrorText(w.mgr->FErrorInfo.get()), expected == 0 ? u"" : locked ? refused : asked);
    }
  }
}

TEST_F(YJSBGZ, TheUndoPutsTheInvestorsDonationsBack) {
  testing_support::ExpectTheUndoPutsTheInvestorsDonationsBack(*this, kDeclaration);
}

TEST_F(YJSBGZ, TheBackupBuilderTakesOnlyTheFixedTablesAndTheirSchemaColumns) {
  EXPECT_TRUE(IsBackupTable(u"zev_scjy_srmssxb"));
  EXPECT_FALSE(IsBackupTable(u"ZEV_SCJY_SBZB WHERE 1=1 --"));
  EXPECT_FALSE(IsBackupTable(u"sqlite_master"));
  EXPECT_THROW(TCorrectionBackup({"ZEV_SCJY_SBZB", "sqlite_master"}), std::exception);
  EXPECT_THROW(TCorrectionBackup({"ZEV_SCJY_JMSXB"}), std::exception) << "without the status record";
  const TCorrectionBackup backup{"ZEV_SCJY_SBZB", "ZEV_SCJY_SSXDSXB"};
  const TBackupKey key{1001, u"x' OR '1'='1", kQ, kZ, 1};
  EXPECT_THROW((void)backup.BackupTable("T", nullptr, u"ZEV_SCJY_SBZB; DELETE FROM ZEV_SCJY_SBZB", key),
               std::exception);
  EXPECT_THROW((void)backup.RestoreTable("T", nullptr, u"ZEV_SCJY_JMSXB", key), std::exception)
      << "a table of the fixed list that is not one of this declaration's";
  const std::string before = w.db->DumpFile();
  EXPECT_EQ(backup.BackupTable("T", nullptr, u"ZEV_SCJY_SBZB", key), 0);
  EXPECT_EQ(w.db->DumpFile(), before) << "a quoted value selects no row";
  // A column the schema reports that is no plain name is refused, not spliced in.
  w.Exec("ALTER TABLE ZEV_SCJY_SSXDSXB ADD COLUMN \"A) SELECT 1; --\" TEXT");
  EXPECT_THROW((void)backup.BackupTable("T", nullptr, u"ZEV_SCJY_SSXDSXB", key), std::exception);
}

}  // namespace
}  // namespace tarnwick
