// What the save tests of both declarations build and compare alike: the investors of a period
// saved before, the schedule rows the host makes new, the rows read back after a save, and the
// host's own schedule saves after saves that failed at every statement.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <type_traits>
#include <utility>

#include "rh_AppServices.h"
#include "support/t_DeclarationWorld.h"

namespace tarnwick::testing_support {

// The tables of a person whose rows a save keeps, writes or removes, in the order of
// TSaveStatusCase::after: the declaration's own investor table, the schedules, the donations
// and the declaration records.
inline std::array<const char*, 7> PersonTables(const char* investorTable) {
  return {investorTable,      "ZEV_SCJY_JMSXB",        "ZEV_SCJY_SYJKBXMXB", "ZEV_SCJY_SYYLBXMXB",
          "ZEV_SCJY_SSXDSXB", "ZEV_SCJY_ZYKCDJZZCMXB", "ZEV_SCJY_SBZB"};
}

// An investor of a save test: its update status, whether a declaration record (SBZT 4) is
// stored before the save, and what the save leaves of it.
struct TSaveStatusCase {
  const char16_t* nsrid;
  int32_t status;
  bool record;
  int64_t after[7];    // rows per table of PersonTables after the save
  int32_t recordSBZT;  // the record's SBZT after the save (0: none)
};

// An investor saved before in the period: its row in `table` (made by `make`), one reduction,
// a row of each insurance, a treaty item and a donation (TDeclarationWorld::StorePerson), the
// person in the register, and, when `record`, its declaration record, declared. Each row takes
// its own seed (`seed` counts on).
template <class TWorld, class S, class IRow>
void StoreSavedInvestor(TWorld& w, const char* table, void (S::*make)(IRow**), const WideString& nsrid,
                        const TDeclaredPeriod& p, int32_t& seed, bool record) {
  w.host.TaxNsr().Add(nsrid, u"姓名" + nsrid, u"201", u"110101199001011234", u"D" + nsrid);
  w.Store(table, *Held(*w.mgr, make), seed++,
          {{"KJYWRID", u"1001"}, {"NSRID", nsrid}, {"SKSSQQ", p.SKSSQQ}, {"SKSSQZ", p.SKSSQZ}});
  w.StorePerson(nsrid, p, 1, seed);
  if (record)
    w.Exec("INSERT INTO ZEV_SCJY_SBZB (KJYWRID, NSRID, SKSSQQ, SKSSQZ, BBLB, SBLX, SBZT) VALUES (1001, " +
           TWorld::Quoted(nsrid) + ", " + TWorld::Quoted(p.SKSSQQ) + ", " + TWorld::Quoted(p.SKSSQZ) + ", " +
           std::to_string(p.BBLB) + ", 0, 4)");
}

// A schedule row as the host makes it new and fills it: every property its own value, without
// person, period or report kind.
template <class IRow, class S>
ComPtr<IRow> NewScheduleRow(S& service, void (S::*make)(IRow**), int32_t seed) {
  ComPtr<IRow> row = Held(service, make);
  FillEveryProperty(*row, seed);
  for (const char16_t* key : {u"NSRID", u"SKSSQQ", u"SKSSQZ"})
    if (row->HasProp(key)) row->SetPropTextByName(key, u"");
  if (row->HasProp(u"BBLB")) row->SetPropTextByName(u"BBLB", u"0");
  return row;
}

// The last of the `count` rows of `loaded` holds every stored column of `written`, under the
// key of the person `nsrid` (where the table has a person), the agent, the period and its
// report kind.
template <class IList>
void ExpectStoredLast(IBusinessObject& written, IList& loaded, int32_t count, const char* table,
                      const WideString& nsrid, const TDeclaredPeriod& p) {
  ASSERT_EQ(loaded.GetCount(), count) << table;
  ComPtr<IInterface> last;
  loaded.Get(count - 1, last.put());
  ComPtr<IBusinessObject> row = last.template try_as<IBusinessObject>();
  ASSERT_TRUE(row) << table;
  if (written.HasProp(u"NSRID")) written.SetPropTextByName(u"NSRID", nsrid);
  if (written.HasProp(u"KJYWRID")) written.SetPropTextByName(u"KJYWRID", u"1001");
  written.SetPropTextByName(u"SKSSQQ", p.SKSSQQ);
  written.SetPropTextByName(u"SKSSQZ", p.SKSSQZ);
  if (written.HasProp(u"BBLB")) written.SetPropTextByName(u"BBLB", IntToWide(p.BBLB));
  ExpectSameStored(written, *row, table);
}

// A save that deletes an investor's schedules, last or before it fails, leaves no key behind:
// the host's own schedule saves that follow store each row under the person it names. The save
// (`save`, after `loadWithStatuses`) fails at each statement in turn until it succeeds; then
// the period is loaded again (`load`) and saved with its only changed investor, S0, deleted,
// and again with S1 reset. `items` gives the declaration's investor list.
template <class TWorld, class FLoadWithStatuses, class FLoad, class FSave, class FItems>
void ExpectHostSavesAfterEverySave(TWorld& w, const TDeclaredPeriod& p, FLoadWithStatuses loadWithStatuses, FLoad load,
                                   FSave save, FItems items) {
  for (int32_t n = 1;; ++n) {
    SCOPED_TRACE(n);
    loadWithStatuses();
    w.db->FailStatement(n);
    if (save() == 0) {
      // The failure the save did not reach is spent on a statement of the test's own.
      ComPtr<IDBQuery> spent;
      w.db->CreateQuery(0, spent.put());
      EXPECT_FALSE(spent->Open(u"SELECT 1"));
      break;
    }
    w.ExpectHostSavesUnderOwnPerson(u"H1", p);
    ASSERT_LT(n, 500);
  }
  for (const auto& [nsrid, status] : {std::pair{u"S0", 2}, std::pair{u"S1", 3}}) {
    SCOPED_TRACE(status);
    ASSERT_EQ(load(), 0) << ToAnsi(ErrorText(w.mgr->FErrorInfo.get()));
    auto& list = *items();
    for (int32_t i = 0; i < list.GetCount(); ++i) {
      ComPtr<TRowOfList<std::remove_reference_t<decltype(list)>>> row;
      list.GetItem(i, row.put());
      WideString id;
      row->GetNSRID(id);
      row->SetUPDATESTATUS(id == nsrid ? status : 0);
    }
    ASSERT_EQ(save(), 0) << ToAnsi(ErrorText(w.mgr->FErrorInfo.get()));
    EXPECT_EQ(w.Count("ZEV_SCJY_JMSXB", "NSRID=" + TWorld::Quoted(nsrid)), 0) << "its reductions deleted";
    w.ExpectHostSavesUnderOwnPerson(u"H1", p);
  }
}

// A failure at every statement of the save (`save`, after `loadWithStatuses`) in turn, until it
// succeeds, which it must do running exactly the statements that failed before, one by one.
// Each failed save leaves the database file as it was, with no transaction open, and says what
// failed: in the error information, or, for the records query alone and once, in the host's
// error report (`app`) with nothing in the error information. `check` (the failing statement's
// number, the error text, the host's report or nil) adds what the declaration says. Answers the
// number of the first statement the save no longer reached.
template <class TWorld, class FLoadWithStatuses, class FSave, class FCheck>
int32_t ExpectEachFailedStatementLeavesTheFile(TWorld& w, refhost::TAppService& app, FLoadWithStatuses loadWithStatuses,
                                               FSave save, FCheck check) {
  loadWithStatuses();
  const std::string before = w.db->DumpFile();
  int32_t n = 1;
  int32_t reportedToHost = 0;
  for (;; ++n) {
    loadWithStatuses();
    const size_t reported = app.Reported().size();
    const int64_t start = w.db->StatementCount();
    w.db->FailStatement(n, u"disk I/O error " + IntToWide(n));
    if (save() == 0) {
      EXPECT_EQ(w.db->StatementCount() - start, n - 1) << "a failing statement went unnoticed";
      break;
    }
    EXPECT_EQ(w.db->DumpFile(), before) << "statement " << n;
    EXPECT_EQ(w.db->TransactionDepth(), 0);
    const WideString errors = ErrorText(w.mgr->FErrorInfo.get());
    const bool toHost = app.Reported().size() > reported;
    check(n, errors, toHost ? &app.Reported().back() : nullptr);
    if (toHost) {
      ++reportedToHost;
      EXPECT_EQ(errors, u"") << "the records query's failure goes to the host's report only";
    } else {
      EXPECT_NE(errors.find(u"失败"), WideString::npos) << "statement " << n << ": " << ToAnsi(errors);
    }
    if (n >= 500) {
      ADD_FAILURE() << "the save never succeeds";
      break;
    }
  }
  EXPECT_EQ(reportedToHost, 1) << "the records query";
  return n;
}

}  // namespace tarnwick::testing_support
