// A failure at every statement of every operation that writes a declaration, prepayment and
// annual alike, each on one declaration that holds several investors, every schedule and every
// update status. A failing transaction leaves the file exactly as it was at its begin: a save as
// a whole, a correction start or undo per investor (the investors before and after it stay
// done), the closing save of an undo by itself. What the operation does after the failure is
// compared with the same operation run cleanly without the failing part.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>
#include <string>
#include <vector>

#include "annual/t_NDSBWorld.h"
#include "prepayment/t_YJSBWorld.h"
#include "rh_AppServices.h"
#include "rh_HDXX.h"

namespace tarnwick {
namespace {

using testing_support::Amount;
using testing_support::ErrorText;
using testing_support::Held;
using testing_support::TDeclaredPeriod;
using testing_support::TKey;

// The host's database as the library sees it, watched: at each outermost BeginTrans the file
// is copied, and at the transaction's end the statements it spanned, whether it committed and
// the file then are noted.
class TWatchedDatabase final : public TInterfacedImpl<IDBMechanism> {
 public:
  struct TTransaction {
    int64_t first, last;  // it spans the statements after `first` up to `last` (the database's counts)
    bool committed;
    std::string before, after;  // the file at its begin and at its end
  };

  explicit TWatchedDatabase(refhost::TDatabase& db) : db_(db) {}

  std::vector<TTransaction> transactions;

  void CreateQuery(int32_t kind, IDBQuery** out) override { db_.CreateQuery(kind, out); }
  void CreateCommand(int32_t kind, IDBQuery** out) override { db_.CreateCommand(kind, out); }
  void BeginTrans() override {
    if (db_.TransactionDepth() == 0) {
      before_ = db_.DumpFile();
      first_ = db_.StatementCount();
    }
    db_.BeginTrans();
  }
  void Commit() override {
    End(true, [&] { db_.Commit(); });
  }
  void Rollback() override {
    End(false, [&] { db_.Rollback(); });
  }

 private:
  template <class F>
  void End(bool commit, F end) {
    const bool outermost = db_.TransactionDepth() == 1;
    try {
      end();
    } catch (...) {
      if (outermost) Note(false);
      throw;
    }
    if (outermost) Note(commit);
  }
  void Note(bool committed) {
    transactions.push_back({first_, db_.StatementCount(), committed, before_, db_.DumpFile()});
  }

  refhost::TDatabase& db_;
  std::string before_;
  int64_t first_ = 0;
};

// A copy of the whole database kept in memory, put back into the file on request.
class TFileCopy {
 public:
  explicit TFileCopy(refhost::TDatabase& db) : db_(db) {
    EXPECT_EQ(sqlite3_open(":memory:", &copy_), SQLITE_OK);
    Transfer(copy_, db_.Connection());
  }
  ~TFileCopy() { sqlite3_close(copy_); }
  TFileCopy(const TFileCopy&) = delete;
  TFileCopy& operator=(const TFileCopy&) = delete;

  void PutBack() { Transfer(db_.Connection(), copy_); }

 private:
  static void Transfer(sqlite3* to, sqlite3* from) {
    sqlite3_backup* b = sqlite3_backup_init(to, "main", from, "main");
    ASSERT_NE(b, nullptr) << sqlite3_errmsg(to);
    EXPECT_EQ(sqlite3_backup_step(b, -1), SQLITE_DONE);
    EXPECT_EQ(sqlite3_backup_finish(b), SQLITE_OK);
  }

  refhost::TDatabase& db_;
  sqlite3* copy_ = nullptr;
};

// One operation swept: `prepare` puts the file back and loads the manager as the operation
// finds them; `run` is the operation (0 on success). A clean run gives the number of its
// statements and its transactions; then each statement fails in turn, and the file must be as
// `expected` says for the failing statement (its number in the clean run, from 1).
struct TOperation {
  const char* what;
  std::function<void()> prepare;
  std::function<int32_t()> run;
};

class TSweep {
 public:
  TSweep(refhost::TDatabase& db, TWatchedDatabase& watched) : db_(db), watched_(watched) {}

  // The clean run: its transactions, the statement count before it and after it.
  struct TClean {
    std::vector<TWatchedDatabase::TTransaction> transactions;
    int64_t start = 0, end = 0;
    std::string before, after;
  };

  TClean Clean(const TOperation& op) {
    op.prepare();
    TClean c;
    c.before = db_.DumpFile();
    watched_.transactions.clear();
    c.start = db_.StatementCount();
    EXPECT_EQ(op.run(), 0) << op.what << ", run cleanly";
    c.end = db_.StatementCount();
    c.transactions = watched_.transactions;
    c.after = db_.DumpFile();
    return c;
  }

  // Every statement of the clean run fails in turn; `expected(n, clean)` is the file the
  // operation must leave when its n-th statement fails. Every transaction that did not commit
  // left the file as at its begin, and the failing statement's own transaction did not commit.
  void Run(const TOperation& op, const std::function<std::string(int64_t, const TClean&)>& expected) {
    const TClean clean = Clean(op);
    const int64_t count = clean.end - clean.start;
    ASSERT_GT(count, 0) << op.what;
    for (int64_t n = 1; n <= count; ++n) {
      SCOPED_TRACE(std::string(op.what) + ", statement " + std::to_string(n) + " of " + std::to_string(count));
      op.prepare();
      watched_.transactions.clear();
      const int64_t start = db_.StatementCount();
      db_.FailStatement(static_cast<int32_t>(n));
      EXPECT_NE(op.run(), 0) << "the failure went unnoticed";
      EXPECT_EQ(db_.TransactionDepth(), 0);
      for (const TWatchedDatabase::TTransaction& t : watched_.transactions) {
        if (!t.committed) {
          EXPECT_EQ(t.after, t.before) << "a transaction that did not commit changed the file";
        }
        if (t.first < start + n && start + n <= t.last) {
          EXPECT_FALSE(t.committed) << "the failing transaction";
        }
      }
      const std::string want = expected(n, clean);
      EXPECT_EQ(db_.DumpFile(), want);
      if (::testing::Test::HasFailure()) return;  // one statement's report is enough to read
    }
  }

  // The index (from 0) of the investor whose part of a run over investors, one transaction
  // each, holds the n-th statement; the count of investors for a statement after them all.
  static size_t InvestorOf(int64_t n, const TClean& clean, size_t investors) {
    for (size_t k = 0; k < investors; ++k)
      if (clean.start + n <= clean.transactions[k].last) return k;
    return investors;
  }

 private:
  refhost::TDatabase& db_;
  TWatchedDatabase& watched_;
};

const WideString kAgentId = u"1001";

// The investors of both declarations: four declared (a status record SBZT 4), one new. The
// saves give them every update status; the corrections start and undo the first three.
struct TInvestor {
  const char16_t* nsrid;
  int32_t status;
  bool declared;
};
const TInvestor kInvestors[] = {
    {u"P'0", 0, true}, {u"P1", 1, true}, {u"P2", 3, true}, {u"P3", 2, true}, {u"P4new", 1, false},
};
constexpr size_t kCorrected = 3;

// The investor's own identity number.
WideString IdentityOf(const TInvestor& i) {
  return u"11010119900101123" + IntToWide(static_cast<int32_t>(&i - kInvestors));
}

// The world of one declaration: its rich period stored, the database watched, and the sweep.
template <class TManager>
class TSweepWorld : public testing_support::TDeclarationWorld<TManager> {
 public:
  explicit TSweepWorld(const TDeclaredPeriod& p) : period(p) {
    this->host.GlobalAccess().SetDBMechanism(watched.get());
    this->host.GlobalAccess().SetAppService(app.get());
  }

  // The period's investors with two reductions, both insurances, a treaty row and a donation
  // each, and their records; the enterprise's income attachments; `enterprise` stores the rest.
  void StorePeriod(const char* investorTable, const std::function<ComPtr<IBusinessObject>()>& newInvestor,
                   const std::function<void(int32_t&)>& enterprise) {
    this->Exec("BEGIN");
    int32_t seed = 1;
    enterprise(seed);
    this->StoreIncome(period, seed);
    seed += 3;
    for (const TInvestor& i : kInvestors) {
      this->host.TaxNsr().Add(i.nsrid, u"姓名" + WideString(i.nsrid), u"201", IdentityOf(i),
                              u"D" + WideString(i.nsrid));
      this->Store(investorTable, *newInvestor(), seed++,
                  {{"KJYWRID", kAgentId}, {"NSRID", i.nsrid}, {"SKSSQQ", period.SKSSQQ}, {"SKSSQZ", period.SKSSQZ}});
      this->StorePerson(i.nsrid, period, 2, seed);
      if (i.declared)
        this->Exec("INSERT INTO ZEV_SCJY_SBZB (KJYWRID, NSRID, SKSSQQ, SKSSQZ, BBLB, SBLX, SBZT, SBCS) VALUES (1001, " +
                   this->Quoted(i.nsrid) + ", " + this->Quoted(period.SKSSQQ) + ", " + this->Quoted(period.SKSSQZ) +
                   ", " + std::to_string(period.BBLB) + ", 0, 4, 0)");
    }
    this->Exec("COMMIT");
  }

  TDeclaredPeriod period;
  ComPtr<TWatchedDatabase> watched = MakeObject<TWatchedDatabase>(*this->db);
  ComPtr<refhost::TAppService> app = MakeObject<refhost::TAppService>();
  TSweep sweep{*this->db, *watched};
};

// ---- The prepayment declaration ----

class TYJSBSweepWorld : public TSweepWorld<TYJSBManager> {
 public:
  TYJSBSweepWorld() : TSweepWorld({u"2024-04-01", u"2024-06-30", 1, 4}) {
    StorePeriod(
        "ZEV_SCJY_YJSB_TZZXX", [&] { return ComPtr<IBusinessObject>(Held(*mgr, &IYJSBManager::NewYJSBTZZItem)); },
        [&](int32_t& seed) {
          Store("ZEV_SCJY_YJSB_QYXX", *Held(*mgr, &IYJSBManager::NewYJSBQYItem), seed++,
                {{"KJYWRID", kAgentId}, {"SKSSQQ", period.SKSSQQ}, {"SKSSQZ", period.SKSSQZ}});
        });
  }

  void Load() { ASSERT_EQ(mgr->Init(period.SKSSQQ, period.SKSSQZ), 0) << ToAnsi(ErrorText(mgr->FErrorInfo.get())); }
  ComPtr<IYJSBTZZItem> Row(const WideString& nsrid) {
    ComPtr<IYJSBTZZItem> row;
    Held(*mgr, &IYJSBManager::GetYJSBTZZItems)->FindByNSRID(nsrid, row.put());
    EXPECT_TRUE(row) << ToAnsi(nsrid);
    return row;
  }
  // Loaded, every investor given its update status and a changed figure, the enterprise row
  // changed as well.
  void LoadChanged(bool statuses = true) {
    Load();
    for (const TInvestor& i : kInvestors) {
      Row(i.nsrid)->SetUPDATESTATUS(statuses ? i.status : 1);
      Row(i.nsrid)->SetYNSE(Amount(u"321.09"));
    }
    ComPtr<IYJSBQYItem> qy = Held(*mgr, &IYJSBManager::GetYJSBQYItem);
    qy->SetSRZE(qy->GetSRZE() + Amount(u"1"));
  }
  // The loaded investors named, in order.
  ComPtr<IYJSBTZZItems> List(const std::vector<WideString>& nsrids) {
    ComPtr<IYJSBTZZItems> list = Held(*mgr, &IYJSBManager::NewYJSBTZZItems);
    for (const WideString& nsrid : nsrids) list->Add(Row(nsrid).get());
    return list;
  }
};

// ---- The annual declaration ----

class TNDSBSweepWorld : public TSweepWorld<TNDSBManager> {
 public:
  TNDSBSweepWorld() : TSweepWorld({u"2023-01-01", u"2023-12-31", 2, 6}) {
    RegisterService<IYJSBManager, TYJSBManager>();
    StorePeriod(
        "ZEV_SCJY_NDSB_TZZXX", [&] { return ComPtr<IBusinessObject>(Held(*mgr, &INDSBManager::NewNDSBTZZItem)); },
        [&](int32_t& seed) {
          Store("ZEV_SCJY_NDSB_QYXX", *Held(*mgr, &INDSBManager::NewNDSBQYItem), seed++,
                {{"KJYWRID", kAgentId}, {"SKSSQQ", period.SKSSQQ}, {"SKSSQZ", period.SKSSQZ}, {"QYLX", u"0"}});
          for (const char16_t* year : {u"2018", u"2019", u"2020", u"2021", u"2022", u"2023"})
            Store("ZEV_SCJY_MBYQNDKCFB", *annual_testing::NewLine(), seed++,
                  {{"KJYWRID", kAgentId}, {"SKSSQQ", period.SKSSQQ}, {"SKSSQZ", period.SKSSQZ}, {"MBND", year}});
        });
    // The assessments of the stored year and of the next, still empty one, which the opening
    // builds and saves.
    for (const char16_t* year : {u"2023", u"2024"}) {
      std::vector<refhost::THDXXTZZData> assessed;
      for (const TInvestor& i : kInvestors)
        assessed.push_back({i.nsrid, u"名" + WideString(i.nsrid), u"201", IdentityOf(i), Amount(u"20")});
      const WideString y(year);
      host.HDXX().AddPeriod({y + u"-01-01", y + u"-12-31",
                             refhost::THDXXQYData{0, u"10", 0, Amount(u"0"), Amount(u"0"), y}, std::move(assessed)});
    }
    net->Script().AddReply(u"NR037", u"{\"data\":{\"sfgzqgtgsh\":\"0\",\"zxqdjzclxDm\":\"171\"}}");
  }
  ~TNDSBSweepWorld() { UnregisterService<IYJSBManager>(); }

  void Load() {
    ASSERT_EQ(mgr->LoadNDSBData(period.SKSSQQ, period.SKSSQZ), 0) << ToAnsi(ErrorText(mgr->FErrorInfo.get()));
  }
  ComPtr<INDSBTZZItem> Row(const WideString& nsrid) {
    ComPtr<INDSBTZZItem> row;
    mgr->FNDSBTZZItems->FindByNSRID(nsrid, row.put());
    EXPECT_TRUE(row) << ToAnsi(nsrid);
    return row;
  }
  void LoadChanged(bool statuses = true) {
    Load();
    for (const TInvestor& i : kInvestors) {
      Row(i.nsrid)->SetUPDATESTATUS(statuses ? i.status : 1);
      Row(i.nsrid)->SetYNSE(Amount(u"321.09"));
    }
    mgr->FNDSBQYItem->SetSRZE(mgr->FNDSBQYItem->GetSRZE() + Amount(u"1"));
    Held(*mgr->FNDSBQYItem, &INDSBQYItem::GetMBYQNDKSItems)->Delete(0);
  }
  ComPtr<INDSBTZZItems> List(const std::vector<WideString>& nsrids) {
    ComPtr<INDSBTZZItems> list = Held(*mgr, &INDSBManager::NewNDSBTZZItems);
    for (const WideString& nsrid : nsrids) list->Add(Row(nsrid).get());
    return list;
  }
};

// The investors the corrections start and undo, leaving out the one at `without` (none when it
// is past them).
std::vector<WideString> Corrected(size_t without = kCorrected) {
  std::vector<WideString> nsrids;
  for (size_t k = 0; k < kCorrected; ++k)
    if (k != without) nsrids.push_back(kInvestors[k].nsrid);
  return nsrids;
}

// The sweeps of a declaration's correction: the start of three investors, then, from the three
// started and a save that changed them, their undo with its closing reload, calculation and
// save. A failure in an investor's part leaves the file as the operation run for the others
// alone; a failure after them (the closing steps) leaves the three undone and the save undone.
template <class TWorld>
void SweepCorrection(TWorld& w, const std::function<int32_t()>& save) {
  using TClean = TSweep::TClean;
  TFileCopy stored(*w.db);
  const TOperation start{"correction start",
                         [&] {
                           stored.PutBack();
                           w.Load();
                         },
                         [&] { return w.mgr->RunGZ(w.List(Corrected()).get(), nullptr); }};
  // The file that the start of all but one investor leaves.
  std::vector<std::string> startedWithout;
  for (size_t k = 0; k < kCorrected; ++k) {
    start.prepare();
    ASSERT_EQ(w.mgr->RunGZ(w.List(Corrected(k)).get(), nullptr), 0) << ToAnsi(ErrorText(w.mgr->FErrorInfo.get()));
    startedWithout.push_back(w.db->DumpFile());
  }
  const TClean started = w.sweep.Clean(start);
  ASSERT_EQ(started.transactions.size(), kCorrected) << "one transaction per investor";
  w.sweep.Run(start, [&](int64_t n, const TClean& clean) {
    const size_t k = TSweep::InvestorOf(n, clean, kCorrected);
    return k < kCorrected ? startedWithout[k] : clean.before;
  });
  if (::testing::Test::HasFailure()) return;

  // Started and changed by a save.
  start.prepare();
  ASSERT_EQ(start.run(), 0);
  w.LoadChanged(false);
  ASSERT_EQ(save(), 0) << ToAnsi(ErrorText(w.mgr->FErrorInfo.get()));
  TFileCopy changed(*w.db);
  const TOperation undo{"undo",
                        [&] {
                          changed.PutBack();
                          w.Load();
                        },
                        [&] { return w.mgr->RollBackGZ(w.List(Corrected()).get(), nullptr); }};
  std::vector<std::string> undoneWithout;
  for (size_t k = 0; k < kCorrected; ++k) {
    undo.prepare();
    ASSERT_EQ(w.mgr->RollBackGZ(w.List(Corrected(k)).get(), nullptr), 0) << ToAnsi(ErrorText(w.mgr->FErrorInfo.get()));
    undoneWithout.push_back(w.db->DumpFile());
  }
  const TClean undone = w.sweep.Clean(undo);
  ASSERT_EQ(undone.transactions.size(), kCorrected + 1) << "one per investor, then the closing save";
  ASSERT_GT(undone.transactions.back().last - undone.transactions.back().first, 3) << "the closing save writes";
  w.sweep.Run(undo, [&](int64_t n, const TClean& clean) {
    const size_t k = TSweep::InvestorOf(n, clean, kCorrected);
    return k < kCorrected ? undoneWithout[k] : clean.transactions[kCorrected - 1].after;
  });
}

TEST(DeclarationFaultSweep, PrepaymentSavesLoseNothingAtAnyStatement) {
  TYJSBSweepWorld w;
  TFileCopy stored(*w.db);
  const auto asStored = [](int64_t, const TSweep::TClean& clean) { return clean.before; };
  const auto prepare = [&] {
    stored.PutBack();
    w.LoadChanged();
  };
  w.sweep.Run({"SaveObject", prepare, [&] { return w.mgr->SaveObject(); }}, asStored);
  w.sweep.Run({"SaveYJSBData", prepare,
               [&] {
                 return w.mgr->SaveYJSBData(w.List({u"P1", u"P2", u"P3", u"P4new"}).get());
               }},
              asStored);
}

TEST(DeclarationFaultSweep, PrepaymentCorrectionStartAndUndoLoseNothingAtAnyStatement) {
  TYJSBSweepWorld w;
  SweepCorrection(w, [&] { return w.mgr->SaveObject(); });
}

TEST(DeclarationFaultSweep, AnnualSavesAndTheOpeningOfANewYearLoseNothingAtAnyStatement) {
  TNDSBSweepWorld w;
  TFileCopy stored(*w.db);
  const auto asStored = [](int64_t, const TSweep::TClean& clean) { return clean.before; };
  w.sweep.Run({"SaveNDSBData",
               [&] {
                 stored.PutBack();
                 w.LoadChanged();
               },
               [&] { return w.mgr->SaveNDSBData(); }},
              asStored);
  const TOperation open{"Init of a new year", [&] { stored.PutBack(); },
                        [&] { return w.mgr->Init(u"2024-01-01", u"2024-12-31"); }};
  const TSweep::TClean built = w.sweep.Clean(open);
  ASSERT_EQ(built.transactions.size(), 1u);
  ASSERT_NE(built.after, built.before) << "the built year is saved";
  w.sweep.Run(open, asStored);
}

TEST(DeclarationFaultSweep, AnnualCorrectionStartAndUndoLoseNothingAtAnyStatement) {
  TNDSBSweepWorld w;
  SweepCorrection(w, [&] { return w.mgr->SaveNDSBData(); });
}

}  // namespace
}  // namespace tarnwick
