// The correction tests both declarations run alike, over the correction fixture of either. The
// fixture holds its world `w` and the investors "N'A" and "NB" declared in the period, and gives
// Load() (the period loaded, each investor named "名" + its NSRID), Row(nsrid), ListOf({nsrid,
// ...}) (held investors in a list of the declaration), Start(nsrid) and Undo(nsrid) (one
// investor's start and undo of a correction), Change(nsrid) (what a correction changes, stored)
// and ChangeAgain(nsrid) (a further change of a correction already changed).
#pragma once

#include <gtest/gtest.h>

#include <span>
#include <string>

#include "support/t_DeclarationWorld.h"

namespace tarnwick::testing_support {

// What the correction tests know of the declaration: its period (with its report kind and the
// kind of its donations), its investor table, every table of the declaration that a correction
// backs up, and the kind of the other declaration's donations, which its correction leaves alone.
struct TCorrectedDeclaration {
  TDeclaredPeriod Period;
  const char* InvestorTable;
  std::span<const char* const> Tables;
  int32_t OtherSummaryKind;

  // The stored record of the investor "N'A" in the period, as a statement's condition.
  std::string RecordOfA() const {
    return " WHERE NSRID = 'N''A' AND BBLB = " + std::to_string(Period.BBLB) + " AND SKSSQQ = '" +
           ToAnsi(Period.SKSSQQ) + "'";
  }
};

// What is stored of the declaration, the backups left out.
inline std::string LiveRows(refhost::TDatabase& db, const TCorrectedDeclaration& d) {
  std::string rows;
  for (const char* table : d.Tables) rows += TableRows(db, table) + "\n";
  return rows;
}

// Whether the backup of `table` holds a row of the person `nsrid`.
inline bool BackupNames(refhost::TDatabase& db, const char* table, const WideString& nsrid) {
  return TableRows(db, std::string(table) + "BG").find("|" + ToAnsi(nsrid) + "|") != std::string::npos;
}

// A correction starts only from a declared record: a second start of an investor under
// correction is refused and keeps the backup of the declared state; a correction declared again
// starts anew, its backups then holding the state it was declared with.
template <class TFixture>
void ExpectASecondStartRefusedAndADeclaredCorrectionStartedAgain(TFixture& f, const TCorrectedDeclaration& d) {
  auto& w = f.w;
  const std::string before = w.db->DumpFile();
  f.Load();
  ASSERT_EQ(f.Start(u"N'A"), 0) << ToAnsi(ErrorText(w.mgr->FErrorInfo.get()));
  f.Change(u"N'A");
  const std::string corrected = w.db->DumpFile();
  f.Load();
  EXPECT_EQ(f.Start(u"N'A"), -1);
  EXPECT_EQ(ErrorText(w.mgr->FErrorInfo.get()), u"名N'A 未申报成功，不能启动更正预缴申报。");
  EXPECT_EQ(w.db->DumpFile(), corrected) << "nothing changed";
  EXPECT_EQ(f.Undo(u"N'A"), 0) << ToAnsi(ErrorText(w.mgr->FErrorInfo.get()));
  EXPECT_EQ(w.db->DumpFile(), before) << "the declared state back";

  // Corrected, then declared: the next start backs up the declared correction.
  f.Load();
  ASSERT_EQ(f.Start(u"N'A"), 0);
  f.Change(u"N'A");
  w.Exec("UPDATE ZEV_SCJY_SBZB SET SBZT = 4" + d.RecordOfA());
  const std::string declared = LiveRows(*w.db, d);
  f.Load();
  ASSERT_EQ(f.Start(u"N'A"), 0) << ToAnsi(ErrorText(w.mgr->FErrorInfo.get()));
  EXPECT_NE(TableRows(*w.db, "ZEV_SCJY_SBZB")
                .find("1001|N'A|" + ToAnsi(d.Period.SKSSQQ) + "|" + ToAnsi(d.Period.SKSSQZ) + "|" +
                      std::to_string(d.Period.BBLB) + "|1|1|2|"),
            std::string::npos);
  f.ChangeAgain(u"N'A");
  EXPECT_EQ(f.Undo(u"N'A"), 0) << ToAnsi(ErrorText(w.mgr->FErrorInfo.get()));
  EXPECT_EQ(LiveRows(*w.db, d), declared);
  EXPECT_FALSE(BackupNames(*w.db, "ZEV_SCJY_SBZB", u"N'A"));
}

// RunGZ and RollBackGZ go by the stored record, not by the row the host holds: an investor
// whose record changed since the row was loaded is refused with the check's message and left
// as it is, while the other investor of the list goes on.
template <class TFixture>
void ExpectRunGZAndRollBackGZRefuseByTheStoredRecord(TFixture& f, const TCorrectedDeclaration& d) {
  auto& w = f.w;
  const std::string ofA = d.RecordOfA();
  const std::string declaredA =
      "INSERT INTO ZEV_SCJY_SBZB (KJYWRID, NSRID, SKSSQQ, SKSSQZ, BBLB, SBLX, SBZT, SBCS) VALUES (1001, 'N''A', '" +
      ToAnsi(d.Period.SKSSQQ) + "', '" + ToAnsi(d.Period.SKSSQZ) + "', " + std::to_string(d.Period.BBLB) + ", 0, 4, 0)";
  const struct {
    bool start;
    const char* record;  // what the stored record of A becomes after the rows were loaded
    const char16_t* refusal;
  } cases[] = {
      {true, "SBLX = 0, SBZT = 1", u"名N'A 未申报成功，不能启动更正预缴申报。"},
      {true, "SBLX = 0, SBZT = 2", u"名N'A 未申报成功，不能启动更正预缴申报。"},
      {true, "SBLX = 1, SBZT = 1", u"名N'A 未申报成功，不能启动更正预缴申报。"},
      {true, "SBLX = 1, SBZT = 2", u"名N'A 未申报成功，不能启动更正预缴申报。"},
      {true, nullptr, u"没有申报记录，不能启动更正。"},
      {false, "SBLX = 0, SBZT = 1", u"名N'A 未启动更正，无需撤销更正。"},
      {false, "SBLX = 0, SBZT = 4", u"名N'A 未启动更正，无需撤销更正。"},
      {false, "SBLX = 1, SBZT = 2", u"名N'A 申报待反馈，请先获取反馈后再撤销更正。"},
      {false, "SBLX = 1, SBZT = 4", u"名N'A 申报成功，不能撤销更正。"},
      {false, nullptr, u"名N'A 未启动更正，无需撤销更正。"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.start ? "start, " : "undo, ") + (c.record ? c.record : "no record"));
    w.Exec("DELETE FROM ZEV_SCJY_SBZB" + ofA);
    w.Exec(declaredA);
    f.Load();
    if (!c.start) {
      ASSERT_EQ(w.mgr->RunGZ(f.ListOf({u"N'A", u"NB"}).get(), nullptr), 0)
          << ToAnsi(ErrorText(w.mgr->FErrorInfo.get()));
      f.Load();
    }
    w.Exec(c.record ? "UPDATE ZEV_SCJY_SBZB SET " + std::string(c.record) + ofA : "DELETE FROM ZEV_SCJY_SBZB" + ofA);
    const WideString failed = c.start ? u"\n\r名N'A 启动更正失败，原因为：" : u"\n\r名N'A 撤销更正失败，原因为：";
    if (c.start) {
      EXPECT_EQ(w.mgr->RunGZ(f.ListOf({u"N'A", u"NB"}).get(), nullptr), -1);
      EXPECT_EQ(ErrorText(w.mgr->FErrorInfo.get()), failed + c.refusal);
      EXPECT_FALSE(BackupNames(*w.db, "ZEV_SCJY_SBZB", u"N'A")) << "A not started";
      EXPECT_TRUE(BackupNames(*w.db, "ZEV_SCJY_SBZB", u"NB")) << "B started";
      EXPECT_EQ(f.Undo(u"NB"), 0);
    } else {
      EXPECT_EQ(w.mgr->RollBackGZ(f.ListOf({u"N'A", u"NB"}).get(), nullptr), -1);
      EXPECT_EQ(ErrorText(w.mgr->FErrorInfo.get()), failed + c.refusal);
      EXPECT_TRUE(BackupNames(*w.db, "ZEV_SCJY_SBZB", u"N'A")) << "A's correction stays";
      EXPECT_TRUE(BackupNames(*w.db, d.InvestorTable, u"N'A"));
      EXPECT_FALSE(BackupNames(*w.db, "ZEV_SCJY_SBZB", u"NB")) << "B undone";
      EXPECT_EQ(f.Undo(u"N'A"), 0);
    }
  }
}

// The start backs up the investor's donations of the declaration's kind and the undo puts them
// back, also for an investor who had none; the undo of a correction started without that
// backup keeps the donations as they are.
template <class TFixture>
void ExpectTheUndoPutsTheInvestorsDonationsBack(TFixture& f, const TCorrectedDeclaration& d) {
  auto& w = f.w;
  const std::string ofKind = " WHERE FBLX = " + std::to_string(d.Period.SummaryKind);
  w.Exec(w.Donation(u"N'A", d.Period, d.Period.SummaryKind, "500.25"));
  w.Exec(w.Donation(u"N'A", d.Period, d.OtherSummaryKind, "700.00"));
  const std::string before = w.db->DumpFile();
  f.Load();
  ASSERT_EQ(w.mgr->RunGZ(f.ListOf({u"N'A", u"NB"}).get(), nullptr), 0) << ToAnsi(ErrorText(w.mgr->FErrorInfo.get()));
  w.Exec("UPDATE ZEV_SCJY_ZYKCDJZZCMXB SET JZJE = 999.0" + ofKind);
  w.Exec(w.Donation(u"NB", d.Period, d.Period.SummaryKind, "12.50"));
  EXPECT_EQ(f.Undo(u"N'A"), 0) << ToAnsi(ErrorText(w.mgr->FErrorInfo.get()));
  EXPECT_EQ(f.Undo(u"NB"), 0) << ToAnsi(ErrorText(w.mgr->FErrorInfo.get()));
  EXPECT_EQ(w.db->DumpFile(), before);

  f.Load();
  ASSERT_EQ(w.mgr->RunGZ(f.ListOf({u"N'A"}).get(), nullptr), 0);
  w.Exec("DELETE FROM ZEV_SCJY_ZYKCDJZZCMXBBG");
  w.Exec("UPDATE ZEV_SCJY_ZYKCDJZZCMXB SET JZJE = 999.0" + ofKind);
  const std::string changed = TableRows(*w.db, "ZEV_SCJY_ZYKCDJZZCMXB");
  EXPECT_EQ(f.Undo(u"N'A"), 0) << ToAnsi(ErrorText(w.mgr->FErrorInfo.get()));
  EXPECT_EQ(TableRows(*w.db, "ZEV_SCJY_ZYKCDJZZCMXB"), changed) << "no backup: kept as they are";
}

}  // namespace tarnwick::testing_support
