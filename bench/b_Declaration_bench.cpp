// What a prepayment declaration of many investors costs to load, calculate, validate and save
// through the prepayment service inside the reference host, loading and saving each beside its
// floors (RunLoad and RunSave of b_Support.h):
//
// - loading beside the same selects read straight from SQLite into plain structs, as text,
//   prepared and bound, and as one query per table;
// - saving beside the same statements replayed straight through SQLite in one transaction, as
//   text, prepared and bound, and batched.
//
// The statements are those the service itself ran (the host database's statement log), so the
// floors do the database work of the operation on the same rows and nothing else. Each benchmark
// reports its floors ("floor_ms", "prepared_ms", ...), the ratio of its own time to each
// ("ratio", "ratio_prepared", ...), the time per investor ("us_per_investor") and the growth over
// the declaration sizes (BigO).
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "b_Support.h"
#include "frame/f_CommonIntf.h"
#include "frame/f_ServiceIntf.h"
#include "prepayment/f_ZEV_SCJY_YJSBImpl.h"
#include "rh_AppServices.h"
#include "rh_Database.h"
#include "rh_Host.h"
#include "rh_NetManager.h"
#include "schedules/f_ZEV_SCJY_JMXXImpl.h"
#include "schedules/f_ZEV_SCJY_SYJKBXImpl.h"
#include "schedules/f_ZEV_SCJY_SYYLBXImpl.h"
#include "schedules/f_ZEV_SCJY_TaxCommonImpl.h"

namespace tarnwick {
namespace {

using namespace bench_support;

constexpr int32_t kAgent = 1001;
const WideString kQ = u"2024-04-01";
const WideString kZ = u"2024-06-30";

// ---- The declaration ----

// The reference host with its database holding one period of `investors` investors that
// passes every check: a partnership (levy by actual profit) with the enterprise row and one row
// of each income attachment, and per investor its row, one row of each schedule, its treaty
// item, one donation detail and its declaration record (not declared yet, so that the
// calculation works on every investor). The shares split the business evenly, so that each
// investor's share of the profit is the same 80,000 whatever the size, and the business's income
// stays within its cap (10,000,000,000) up to 111,111 investors; every other figure is distinct
// per investor and within its rule. The stored figures are those the service itself
// calculated and saved once. Names and contents are Chinese, codes ASCII, as real data are.
class TDeclarationWorld {
 public:
  explicit TDeclarationWorld(int32_t investors) : investors_(investors) {
    host_.GlobalAccess().SetDBMechanism(db_.get());
    host_.GlobalAccess().SetKjywrInfo(MakeObject<refhost::TKjywrInfo>(kAgent).get());
    host_.GlobalAccess().SetNetManager(net_.get());
    host_.GlobalAccess().SetAppService(app_.get());
    RegisterService<ISRXXManager, TSRXXManager>();
    RegisterService<IJMSXManager, TJMSXManager>();
    RegisterService<ISYJKBXManager, TSYJKBXManager>();
    RegisterService<ISYYLBXManager, TSYYLBXManager>();
    Seed();
    // The stored figures become the service's own: calculated, checked and saved once.
    ComPtr<TYJSBManager> mgr = Loaded(true);
    Require(mgr->CalculateTax(), *mgr, "CalculateTax");
    Require(mgr->CheckYJSBData(), *mgr, "CheckYJSBData");
    WideString findings;
    mgr->FErrorInfo->GetErrorText(findings);
    if (!findings.empty()) throw Exception(u"CheckYJSBData answered 0 with findings: " + findings);
    Require(mgr->SaveObject(), *mgr, "SaveObject");
    // The host keeps the text of every statement for the tests; a host in use keeps none, so
    // the operations are timed without it (StatementsOf turns it on for its step).
    db_->KeepStatementLog(false);
  }
  ~TDeclarationWorld() {
    UnregisterService<ISYYLBXManager>();
    UnregisterService<ISYJKBXManager>();
    UnregisterService<IJMSXManager>();
    UnregisterService<ISRXXManager>();
  }

  int32_t Investors() const { return investors_; }
  refhost::TDatabase& Database() { return *db_; }

  // A service with the period loaded; every investor marked changed when `changed`, so that a
  // save writes all of them.
  ComPtr<TYJSBManager> Loaded(bool changed) {
    ComPtr<TYJSBManager> mgr = NewObject<TYJSBManager>();
    Require(mgr->Init(kQ, kZ), *mgr, "Init");
    if (changed) {
      ComPtr<IYJSBTZZItems> items;
      mgr->GetYJSBTZZItems(items.put());
      for (int32_t i = 0; i < items->GetCount(); ++i) {
        ComPtr<IYJSBTZZItem> row;
        items->GetItem(i, row.put());
        row->SetUPDATESTATUS(1);
      }
    }
    return mgr;
  }

  // The statements `step` ran through the host's statement objects, as UTF-8.
  template <class F>
  std::vector<std::string> StatementsOf(F&& step) {
    db_->ClearStatementLog();
    db_->KeepStatementLog(true);
    step();
    db_->KeepStatementLog(false);
    std::vector<std::string> statements;
    for (const WideString& sql : db_->StatementLog()) statements.push_back(ToAnsi(sql));
    db_->ClearStatementLog();
    // For a look at the statements themselves (their plans, their count).
    if (const char* path = getenv("TW_BENCH_STATEMENTS")) {
      std::ofstream out(path, std::ios::app);
      for (const std::string& sql : statements) out << sql << ";\n";
    }
    return statements;
  }

  static void Require(int32_t result, TYJSBManager& mgr, const char* what) {
    if (result == 0) return;
    WideString text;
    mgr.FErrorInfo->GetErrorText(text);
    throw Exception(ToWide(std::string(what) + " failed: ") + text);
  }

 private:
  // Inserts one row into `table`: the columns named in `given` with their SQL values, every
  // other column a value of its declared type made from `n` (amounts below 10,000, so that what
  // they take from an investor's share of the profit leaves it taxed).
  struct TValue {
    std::string column, value;
  };
  using TValues = std::vector<TValue>;
  void Insert(const std::string& table, const TValues& given, int64_t n) {
    sqlite3* db = db_->Connection();
    auto& columns = columns_[table];
    if (columns.empty()) {
      sqlite3_stmt* stmt = nullptr;
      Check(db, sqlite3_prepare_v2(db, ("PRAGMA table_info(" + table + ")").c_str(), -1, &stmt, nullptr), table);
      while (sqlite3_step(stmt) == SQLITE_ROW)
        columns.push_back({reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1)),
                           reinterpret_cast<const char*>(sqlite3_column_text(stmt, 2))});
      sqlite3_finalize(stmt);
    }
    std::string names, values;
    for (const auto& [name, type] : columns) {
      std::string value;
      for (const TValue& v : given)
        if (v.column == name) value = v.value;
      if (value.empty()) {
        const bool chinese = name == "SZDWMC" || name == "XDNR" || name == "JMG_MC" || name == "CKFMC" || name == "BZ";
        if (type == "INTEGER")
          value = "1";
        else if (type == "REAL")
          value = std::to_string(n % 10000) + "." + std::to_string(10 + n % 90);
        else
          value = chinese ? "'捐赠单位名称" + std::to_string(n) + "'" : "'C" + std::to_string(n % 1000) + "'";
      }
      names += (names.empty() ? "" : ", ") + name;
      values += (values.empty() ? "" : ", ") + value;
    }
    db_->Execute("INSERT INTO " + table + " (" + names + ") VALUES (" + values + ")");
  }

  // An amount of `cents` as SQL text.
  static std::string Amount(int64_t cents) {
    const std::string fraction = std::to_string(100 + cents % 100).substr(1);
    return std::to_string(cents / 100) + "." + fraction;
  }
  // A share of `units` ten-thousandths of a per cent as SQL text (the four decimals it keeps).
  static std::string Share(int64_t units) {
    const std::string fraction = std::to_string(10000 + units % 10000).substr(1);
    return std::to_string(units / 10000) + "." + fraction;
  }

  void Seed() {
    const std::string agent = std::to_string(kAgent);
    const std::string q = "'" + ToAnsi(kQ) + "'", z = "'" + ToAnsi(kZ) + "'";
    const TValues period = {{"KJYWRID", agent}, {"SKSSQQ", q}, {"SKSSQZ", z}, {"BBLB", "1"}};
    const int64_t size = investors_;
    // A partnership declaring its actual profit: each investor's share of it is 80,000.
    TValues enterprise = period;
    for (const TValue& v : TValues{{"QYLX", "3"},
                                   {"SBFS", "1"},
                                   {"SRZE", Amount(size * 9000000)},
                                   {"CBFYZE", Amount(size * 1000000)},
                                   {"YQNDKS", "0"},
                                   {"YSSDL", "0"},
                                   {"MSSR", "0"},
                                   {"DDJSSR", "0"}})
      enterprise.push_back(v);
    db_->Execute("BEGIN");
    Insert("ZEV_SCJY_YJSB_QYXX", enterprise, 1);
    Insert("ZEV_SCJY_DLCKQYSWTQKFB", period, 2);
    Insert("ZEV_SCJY_QYXTZCZSYFB", period, 3);
    Insert("ZEV_SCJY_SRMSSXB", period, 4);
    // The even share in per cent (100 / size, exact for every size that divides 1,000,000).
    const std::string share = Share(1000000 / size);
    for (int32_t i = 0; i < investors_; ++i) {
      const std::string nsrid = "N" + std::to_string(100000 + i);
      host_.TaxNsr().Add(ToWide(nsrid), u"投资者" + IntToWide(i), u"201", u"110101199001011234", ToWide("D" + nsrid));
      TValues person = period;
      person.push_back({"NSRID", "'" + nsrid + "'"});
      const int64_t n = int64_t{i} * 10;
      // Within every cap: the deduction a whole number of months, the health insurance at most
      // 2,400, the pension insurance at most 6,000 for the half year, the donation fully
      // deductible, the reductions far below the tax.
      const std::string health = Amount(10000 + i % 200000), pension = Amount(20000 + i % 500000);
      const std::string donation = Amount(100000 + i % 100000);
      TValues investor = person;
      for (const TValue& v : TValues{{"FPBL", share},
                                     {"TZZJCFY", Amount(int64_t{500000} * (i % 4))},
                                     {"SYJKBX", health},
                                     {"SYYLBX", pension},
                                     {"JBYLAOBXF", Amount(30000 + i % 1000)},
                                     {"JBYLBXF", Amount(20000 + i % 1000)},
                                     {"SYBXF", Amount(5000 + i % 1000)},
                                     {"ZFGJJ", Amount(40000 + i % 1000)},
                                     {"QTKC", Amount(i % 1000)},
                                     {"ZYKCDGRJZZC", donation}})
        investor.push_back(v);
      Insert("ZEV_SCJY_YJSB_TZZXX", investor, n + 1);
      TValues reduction = person;
      reduction.push_back({"JMSXDM", "'SXA0319" + std::to_string(10000 + i % 90000) + "'"});
      reduction.push_back({"JMXZDM", "'00050" + std::to_string(10000 + i % 90000) + "'"});
      reduction.push_back({"JMSE", Amount(1000 + i % 5000)});
      Insert("ZEV_SCJY_JMSXB", reduction, n + 1);
      TValues healthRow = person;
      healthRow.push_back({"JZBQKCJE", health});
      Insert("ZEV_SCJY_SYJKBXMXB", healthRow, n + 1);
      TValues pensionRow = person;
      pensionRow.push_back({"BQKCJE", pension});
      Insert("ZEV_SCJY_SYYLBXMXB", pensionRow, n + 1);
      TValues treaty = person;
      treaty.push_back({"JMSE", Amount(500 + i % 1000)});
      Insert("ZEV_SCJY_SSXDSXB", treaty, n + 1);
      TValues detail = person;
      for (const TValue& v :
           TValues{{"FBLX", "4"}, {"XH", "0"}, {"JZJE", donation}, {"KCBL", "2"}, {"SJKCJE", donation}})
        detail.push_back(v);
      Insert("ZEV_SCJY_ZYKCDJZZCMXB", detail, n + 2);
      TValues record = person;
      for (const TValue& v : TValues{{"SBLX", "0"}, {"SBZT", "1"}, {"SBCS", "0"}}) record.push_back(v);
      Insert("ZEV_SCJY_SBZB", record, n + 3);
    }
    db_->Execute("COMMIT");
  }

  int32_t investors_;
  ComPtr<refhost::TDatabase> db_ = refhost::TDatabase::OpenTemp();
  ComPtr<refhost::TScriptedNetManager> net_ = MakeObject<refhost::TScriptedNetManager>();
  ComPtr<refhost::TAppService> app_ = MakeObject<refhost::TAppService>();
  refhost::TRefHost host_;
  std::map<std::string, std::vector<std::pair<std::string, std::string>>> columns_;
};

// The world of the declaration size the benchmark asks for, made once per size. A world that
// cannot be made (its declaration does not load, calculate, pass its checks or save) ends the
// program with the reason: every figure measured on it would be of another operation.
TDeclarationWorld& World(benchmark::State& state) {
  static std::unique_ptr<TDeclarationWorld> world;
  const auto investors = static_cast<int32_t>(state.range(0));
  if (!world || world->Investors() != investors) {
    world.reset();
    try {
      world = std::make_unique<TDeclarationWorld>(investors);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "declaration_bench: the declaration of %d investors: %s\n", investors,
                   ToAnsi(ExceptionMessage(e)).c_str());
      std::exit(1);
    }
  }
  return *world;
}

// Init of the period: the enterprise row with its attachments, the investors with their
// schedules, treaty items and donation summaries.
void BM_Load(benchmark::State& state) {
  TDeclarationWorld& world = World(state);
  std::vector<std::string> selects;
  if (Failed(state, [&] { selects = world.StatementsOf([&] { world.Loaded(false); }); })) return;
  RunLoad(state, world.Database().Connection(), selects, [&] { return world.Loaded(false); });
}

// SaveObject with every investor changed: all rows, schedules and records written anew.
void BM_Save(benchmark::State& state) {
  TDeclarationWorld& world = World(state);
  ComPtr<TYJSBManager> mgr;
  std::vector<std::string> statements;
  if (Failed(state, [&] {
        mgr = world.Loaded(true);
        statements = world.StatementsOf([&] { TDeclarationWorld::Require(mgr->SaveObject(), *mgr, "SaveObject"); });
      }))
    return;
  RunSave(state, world.Database().Connection(), statements,
          [&] { TDeclarationWorld::Require(mgr->SaveObject(), *mgr, "SaveObject"); });
}

// The rows of the loaded declaration.
std::vector<ComPtr<IYJSBTZZItem>> Investors(TYJSBManager& mgr) {
  ComPtr<IYJSBTZZItems> items;
  mgr.GetYJSBTZZItems(items.put());
  std::vector<ComPtr<IYJSBTZZItem>> rows(static_cast<size_t>(items->GetCount()));
  for (int32_t i = 0; i < items->GetCount(); ++i) items->GetItem(i, rows[static_cast<size_t>(i)].put());
  return rows;
}

// CalculateTax of every investor. Before each run the figures the calculation writes are
// cleared on every investor (untimed); after it every investor must hold again the figures it
// was saved with, so that a run that skipped an investor cannot pass for a fast one.
void BM_Calculate(benchmark::State& state) {
  TDeclarationWorld& world = World(state);
  ComPtr<TYJSBManager> mgr;
  if (Failed(state, [&] { mgr = world.Loaded(true); })) return;
  const std::vector<ComPtr<IYJSBTZZItem>> rows = Investors(*mgr);
  struct TFigures {
    Currency YNSSDE, YNSE, JMSE, YBTSE;
  };
  std::vector<TFigures> saved;
  for (const ComPtr<IYJSBTZZItem>& row : rows)
    saved.push_back({row->GetYNSSDE(), row->GetYNSE(), row->GetJMSE(), row->GetYBTSE()});
  double ours = 0;
  for (auto _ : state) {
    for (const ComPtr<IYJSBTZZItem>& row : rows) {
      row->SetYNSSDE({});
      row->SetYNSE({});
      row->SetJMSE({});
      row->SetYBTSE({});
    }
    const Clock::time_point t0 = Clock::now();
    const int32_t result = mgr->CalculateTax();
    const Clock::time_point t1 = Clock::now();
    if (Failed(state, [&] {
          TDeclarationWorld::Require(result, *mgr, "CalculateTax");
          for (size_t i = 0; i < rows.size(); ++i) {
            IYJSBTZZItem& row = *rows[i];
            if (row.GetYNSSDE() != saved[i].YNSSDE || row.GetYNSE() != saved[i].YNSE ||
                row.GetJMSE() != saved[i].JMSE || row.GetYBTSE() != saved[i].YBTSE || saved[i].YNSE.IsZero())
              throw Exception(u"CalculateTax left investor " + TextOf(row, &IYJSBTZZItem::GetNSRID) +
                              u" without its figures");
          }
        }))
      return;
    state.SetIterationTime(Seconds(t1 - t0));
    ours += Seconds(t1 - t0);
  }
  Report(state, ours, {});
}

// CheckYJSBData of the whole declaration: every rule of every investor passes, so the walk
// goes to its end; a run that answers anything but 0, or leaves a finding, fails.
void BM_Check(benchmark::State& state) {
  TDeclarationWorld& world = World(state);
  ComPtr<TYJSBManager> mgr;
  if (Failed(state, [&] { mgr = world.Loaded(true); })) return;
  double ours = 0;
  for (auto _ : state) {
    const Clock::time_point t0 = Clock::now();
    const int32_t result = mgr->CheckYJSBData();
    const Clock::time_point t1 = Clock::now();
    if (Failed(state, [&] {
          TDeclarationWorld::Require(result, *mgr, "CheckYJSBData");
          WideString findings;
          mgr->FErrorInfo->GetErrorText(findings);
          if (!findings.empty()) throw Exception(u"CheckYJSBData answered 0 with findings: " + findings);
        }))
      return;
    state.SetIterationTime(Seconds(t1 - t0));
    ours += Seconds(t1 - t0);
  }
  Report(state, ours, {});
}

// The growth (BigO) is fitted for the operations beside a floor; for the others the time per
// investor shows it. (This Google Benchmark fails on a fit over runs that were all skipped, as
// those of an operation the build does not offer yet are.)
TW_DECLARATION_SIZES(BENCHMARK(BM_Load))->Complexity(benchmark::oN);
TW_DECLARATION_SIZES(BENCHMARK(BM_Calculate));
TW_DECLARATION_SIZES(BENCHMARK(BM_Check));
TW_DECLARATION_SIZES(BENCHMARK(BM_Save))->Complexity(benchmark::oN);

}  // namespace
}  // namespace tarnwick

int main(int argc, char** argv) {
  return tarnwick::bench_support::Main(argc, argv, "declaration_bench", [](int32_t investors) {
    // The world is made by loading, calculating, checking clean and saving the declaration; the
    // next load must find every investor again.
    tarnwick::TDeclarationWorld world(investors);
    if (world.Loaded(false)->FYJSBTZZItems->GetCount() != investors)
      throw tarnwick::Exception(u"the saved declaration does not load every investor again");
  });
}
