// What an annual declaration of many investors costs to load, calculate, check and save through
// the annual service inside the reference host, loading and saving each beside its floors (the
// same selects read straight into plain structs as text, prepared and one query per table; the
// same statements straight through SQLite in one transaction as text, prepared and batched; all
// taken from the host database's statement log: RunLoad and RunSave of b_Support.h); and what the
// export of one investor's form costs (form A of the prepayment service, form B of the annual
// one) beside writing the same cells with libxlsxwriter directly.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>
#include <xlsxwriter.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "annual/f_ZEV_SCJY_NDSBImpl.h"
#include "b_Support.h"
#include "frame/f_ServiceIntf.h"
#include "prepayment/f_ZEV_SCJY_YJSBImpl.h"
#include "rh_AppServices.h"
#include "rh_CodeDict.h"
#include "rh_Database.h"
#include "rh_Excel.h"
#include "rh_HDXX.h"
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
const WideString kQ = u"2023-01-01";
const WideString kZ = u"2023-12-31";

// The reference host with its database holding one annual period of `investors` investors of
// a business that is no partnership: the enterprise row, its loss make-up line of the year and
// one row of each income attachment; per investor its row (a share of 50), one row of each
// insurance, its treaty item, one donation detail and its declaration record, each person in
// the taxpayer register and in the year's assessment. Every amount the check compares is 0 or
// what the calculation makes of it, so that the declaration is valid.
class TAnnualWorld {
 public:
  explicit TAnnualWorld(int32_t investors) : investors_(investors) {
    host_.GlobalAccess().SetDBMechanism(db_.get());
    host_.GlobalAccess().SetKjywrInfo(MakeObject<refhost::TKjywrInfo>(kAgent).get());
    host_.GlobalAccess().SetNetManager(net_.get());
    host_.GlobalAccess().SetAppService(app_.get());
    host_.GlobalAccess().SetAppPaths(MakeObject<refhost::TAppPaths>(refhost::TExcelService::TemplateFolder()).get());
    const char* dict = TW_SOURCE_DIR "/tests/fixtures/codedict/codedict.json";
    host_.CodeDict().AddFromJson(refhost::ReadJsonFixture(dict).get(), dict);
    RegisterService<ISRXXManager, TSRXXManager>();
    RegisterService<IJMSXManager, TJMSXManager>();
    RegisterService<ISYJKBXManager, TSYJKBXManager>();
    RegisterService<ISYYLBXManager, TSYYLBXManager>();
    Seed();
    db_->KeepStatementLog(false);
  }
  ~TAnnualWorld() {
    UnregisterService<ISYYLBXManager>();
    UnregisterService<ISYJKBXManager>();
    UnregisterService<IJMSXManager>();
    UnregisterService<ISRXXManager>();
    ForgetServiceCaches();
  }

  int32_t Investors() const { return investors_; }
  refhost::TDatabase& Database() { return *db_; }

  // A service with the period loaded, each investor named after its assessment; every investor
  // marked changed when `changed`, so that a save writes all of them.
  ComPtr<TNDSBManager> Loaded(bool changed) {
    ComPtr<TNDSBManager> mgr = NewObject<TNDSBManager>();
    Require(mgr->LoadNDSBData(kQ, kZ), *mgr, "LoadNDSBData");
    for (int32_t i = 0; i < mgr->FNDSBTZZItems->GetCount(); ++i) {
      ComPtr<INDSBTZZItem> row;
      mgr->FNDSBTZZItems->GetItem(i, row.put());
      row->SetHDXXTZZItem(MakeObject<refhost::THDXXTZZItem>(assessed_[static_cast<size_t>(i)]).get());
      if (changed) row->SetUPDATESTATUS(1);
    }
    return mgr;
  }

  // The statements `step` ran through the host's statement objects, as UTF-8. (The host keeps
  // the text of every statement for the tests; a host in use keeps none, so the operations are
  // timed without it.)
  template <class F>
  std::vector<std::string> StatementsOf(F&& step) {
    db_->ClearStatementLog();
    db_->KeepStatementLog(true);
    step();
    db_->KeepStatementLog(false);
    std::vector<std::string> statements;
    for (const WideString& sql : db_->StatementLog()) statements.push_back(ToAnsi(sql));
    db_->ClearStatementLog();
    return statements;
  }

  template <class M>
  static void Require(int32_t result, M& mgr, const char* what) {
    if (result == 0) return;
    WideString text;
    mgr.FErrorInfo->GetErrorText(text);
    throw Exception(ToWide(std::string(what) + " answered " + std::to_string(result) + ": ") + text);
  }

 private:
  struct TKey {
    std::string column, value;
  };
  // Inserts one row into `table`: the key columns from `keys`, numbers 0, texts a code made
  // from `n` (Chinese for the names and notes).
  void Insert(const std::string& table, const std::vector<TKey>& keys, int64_t n) {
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
      for (const TKey& k : keys)
        if (k.column == name) value = k.value;
      if (value.empty()) {
        const bool chinese = name == "SZDWMC" || name == "XDNR" || name == "JMG_MC" || name == "CKFMC" || name == "BZ";
        if (type == "INTEGER" || type == "REAL")
          value = "0";
        else
          value = chinese ? "'捐赠单位名称" + std::to_string(n) + "'" : "'C" + std::to_string(n % 1000) + "'";
      }
      names += (names.empty() ? "" : ", ") + name;
      values += (values.empty() ? "" : ", ") + value;
    }
    db_->Execute("INSERT INTO " + table + " (" + names + ") VALUES (" + values + ")");
  }

  void Seed() {
    const std::string agent = std::to_string(kAgent);
    const std::string q = "'" + ToAnsi(kQ) + "'", z = "'" + ToAnsi(kZ) + "'";
    const std::vector<TKey> period = {{"KJYWRID", agent}, {"SKSSQQ", q}, {"SKSSQZ", z}, {"BBLB", "2"}};
    db_->Execute("BEGIN");
    std::vector<TKey> enterprise = period;
    for (TKey k : std::vector<TKey>{{"QYLX", "2"}, {"SRZE", "2000000"}, {"LRZE", "1000000"}, {"NSTZHSD", "1000000"}})
      enterprise.push_back(k);
    Insert("ZEV_SCJY_NDSB_QYXX", enterprise, 1);
    std::vector<TKey> line = period;
    line.push_back({"MBND", "'2023'"});
    line.push_back({"NSTZHSD", "1000000"});
    Insert("ZEV_SCJY_MBYQNDKCFB", line, 2);
    Insert("ZEV_SCJY_DLCKQYSWTQKFB", period, 3);
    Insert("ZEV_SCJY_QYXTZCZSYFB", period, 4);
    Insert("ZEV_SCJY_SRMSSXB", period, 5);
    for (int32_t i = 0; i < investors_; ++i) {
      const std::string nsrid = "N" + std::to_string(100000 + i);
      const WideString zzhm = ToWide("1101011990" + std::to_string(10000000 + i));
      host_.TaxNsr().Add(ToWide(nsrid), u"投资者" + IntToWide(i), u"201", zzhm, ToWide("D" + nsrid));
      assessed_.push_back({ToWide(nsrid), u"投资者" + IntToWide(i), u"201", zzhm, Currency::FromInt(50)});
      std::vector<TKey> person = period;
      person.push_back({"NSRID", "'" + nsrid + "'"});
      const int64_t n = int64_t{i} * 10;
      std::vector<TKey> row = person;
      row.push_back({"FPBL", "50"});
      Insert("ZEV_SCJY_NDSB_TZZXX", row, n + 1);
      for (const char* table : {"ZEV_SCJY_SYJKBXMXB", "ZEV_SCJY_SYYLBXMXB", "ZEV_SCJY_SSXDSXB"})
        Insert(table, person, n + 1);
      std::vector<TKey> donation = person;
      donation.push_back({"FBLX", "6"});
      Insert("ZEV_SCJY_ZYKCDJZZCMXB", donation, n + 2);
      std::vector<TKey> record = person;
      record.push_back({"SBLX", "0"});
      record.push_back({"SBZT", "1"});
      Insert("ZEV_SCJY_SBZB", record, n + 3);
    }
    db_->Execute("COMMIT");
    host_.HDXX().AddPeriod({kQ, kZ, refhost::THDXXQYData{2, u"10", 0, Currency(), Currency(), u"2023"}, assessed_});
  }

  int32_t investors_;
  ComPtr<refhost::TDatabase> db_ = refhost::TDatabase::OpenTemp();
  ComPtr<refhost::TScriptedNetManager> net_ = MakeObject<refhost::TScriptedNetManager>();
  ComPtr<refhost::TAppService> app_ = MakeObject<refhost::TAppService>();
  refhost::TRefHost host_;
  std::vector<refhost::THDXXTZZData> assessed_;
  std::map<std::string, std::vector<std::pair<std::string, std::string>>> columns_;
};

// The world of the declaration size the benchmark asks for, made once per size.
TAnnualWorld& World(int32_t investors) {
  static std::unique_ptr<TAnnualWorld> world;
  if (!world || world->Investors() != investors) {
    world.reset();
    world = std::make_unique<TAnnualWorld>(investors);
  }
  return *world;
}
TAnnualWorld& World(benchmark::State& state) { return World(static_cast<int32_t>(state.range(0))); }

// LoadNDSBData of the period: the enterprise row with its schedule and attachments, the
// investors with their schedules, treaty items, donation summaries and records.
void BM_AnnualLoad(benchmark::State& state) {
  TAnnualWorld& world = World(state);
  std::vector<std::string> selects;
  if (Failed(state, [&] { selects = world.StatementsOf([&] { world.Loaded(false); }); })) return;
  RunLoad(state, world.Database().Connection(), selects, [] {
    ComPtr<TNDSBManager> mgr = NewObject<TNDSBManager>();
    TAnnualWorld::Require(mgr->LoadNDSBData(kQ, kZ), *mgr, "LoadNDSBData");
    return mgr;
  });
}

// SaveNDSBData with every investor changed: all rows, schedules and records written anew.
void BM_AnnualSave(benchmark::State& state) {
  TAnnualWorld& world = World(state);
  ComPtr<TNDSBManager> mgr;
  std::vector<std::string> statements;
  if (Failed(state, [&] {
        mgr = world.Loaded(true);
        statements = world.StatementsOf([&] { TAnnualWorld::Require(mgr->SaveNDSBData(), *mgr, "SaveNDSBData"); });
      }))
    return;
  RunSave(state, world.Database().Connection(), statements,
          [&] { TAnnualWorld::Require(mgr->SaveNDSBData(), *mgr, "SaveNDSBData"); });
}

// CalculateTax of the loaded declaration: the enterprise, then every investor.
void BM_AnnualCalculate(benchmark::State& state) {
  TAnnualWorld& world = World(state);
  ComPtr<TNDSBManager> mgr;
  if (Failed(state, [&] { mgr = world.Loaded(true); })) return;
  double ours = 0;
  for (auto _ : state) {
    const Clock::time_point t0 = Clock::now();
    const int32_t result = mgr->CalculateTax();
    const Clock::time_point t1 = Clock::now();
    if (Failed(state, [&] { TAnnualWorld::Require(result, *mgr, "CalculateTax"); })) return;
    state.SetIterationTime(Seconds(t1 - t0));
    ours += Seconds(t1 - t0);
  }
  Report(state, ours, {});
}

// CheckNDSBData of the calculated declaration, which is valid: every rule of the enterprise and
// of every investor is walked, and the answer is 0.
void BM_AnnualCheck(benchmark::State& state) {
  TAnnualWorld& world = World(state);
  ComPtr<TNDSBManager> mgr;
  if (Failed(state, [&] {
        mgr = world.Loaded(true);
        TAnnualWorld::Require(mgr->CalculateTax(), *mgr, "CalculateTax");
        ComPtr<INDSBTZZItem> first;
        mgr->FNDSBTZZItems->GetItem(0, first.put());
        if (first->GetYNSE() <= Currency()) throw Exception(u"the calculation gave no tax");
        TAnnualWorld::Require(mgr->CheckNDSBData(), *mgr, "CheckNDSBData");
      }))
    return;
  double ours = 0;
  for (auto _ : state) {
    const Clock::time_point t0 = Clock::now();
    const int32_t result = mgr->CheckNDSBData();
    const Clock::time_point t1 = Clock::now();
    if (Failed(state, [&] { TAnnualWorld::Require(result, *mgr, "CheckNDSBData"); })) return;
    state.SetIterationTime(Seconds(t1 - t0));
    ours += Seconds(t1 - t0);
  }
  Report(state, ours, {});
}

// ---- The form exports of one investor ----

// A cell of a saved workbook as plain C++ holds it.
struct TPlainCell {
  lxw_row_t row;
  lxw_col_t col;
  bool number, bold;
  double value;
  std::string text;
};
struct TPlainSheet {
  std::string name;
  std::vector<double> widths;
  std::vector<TPlainCell> cells;
};

// The cells of the workbook the host holds after an export, as plain structs.
std::vector<TPlainSheet> PlainCells(const refhost::TExcelService& excel) {
  std::vector<TPlainSheet> sheets;
  for (const ComPtr<refhost::TExcelSheet>& sheet : excel.Sheets()) {
    TPlainSheet& s = sheets.emplace_back();
    s.name = ToAnsi(sheet->Name());
    s.widths = sheet->ColumnWidths();
    const auto& rows = sheet->Rows();
    for (size_t r = 0; r < rows.size(); ++r)
      for (const auto& [c, v] : rows[r].cells) {
        if (v.kind == refhost::TExcelValue::Kind::Empty) continue;
        s.cells.push_back({static_cast<lxw_row_t>(r), static_cast<lxw_col_t>(c),
                           v.kind == refhost::TExcelValue::Kind::Number, rows[r].bold, v.number, ToAnsi(v.text)});
      }
  }
  return sheets;
}

// The same cells, formats and column widths written with libxlsxwriter directly.
void WriteDirectly(const std::vector<TPlainSheet>& sheets, const std::string& file) {
  lxw_workbook* book = workbook_new(file.c_str());
  if (!book) throw Exception(u"workbook_new failed");
  lxw_format* plain = workbook_add_format(book);
  format_set_text_wrap(plain);
  format_set_align(plain, LXW_ALIGN_VERTICAL_CENTER);
  lxw_format* bold = workbook_add_format(book);
  format_set_bold(bold);
  format_set_text_wrap(bold);
  format_set_align(bold, LXW_ALIGN_VERTICAL_CENTER);
  lxw_format* amount = workbook_add_format(book);
  format_set_num_format(amount, "#,##0.00##");
  format_set_align(amount, LXW_ALIGN_VERTICAL_CENTER);
  for (const TPlainSheet& s : sheets) {
    lxw_worksheet* ws = workbook_add_worksheet(book, s.name.c_str());
    for (size_t c = 0; c < s.widths.size(); ++c)
      worksheet_set_column(ws, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c), s.widths[c], nullptr);
    for (const TPlainCell& cell : s.cells) {
      if (cell.number)
        worksheet_write_number(ws, cell.row, cell.col, cell.value, amount);
      else
        worksheet_write_string(ws, cell.row, cell.col, cell.text.c_str(), cell.bold ? bold : plain);
    }
  }
  if (workbook_close(book) != LXW_NO_ERROR) throw Exception(u"workbook_close failed");
}

// Times `exportTo` (the service's export into a file) beside writing the cells it produced with
// libxlsxwriter directly, into files of a fresh folder.
template <class F>
void RunExport(benchmark::State& state, F&& exportTo) {
  char pattern[] = "/tmp/tw_bench_forms_XXXXXX";
  const std::string dir = ::mkdtemp(pattern);
  const std::string ours = dir + "/ours.xlsx", direct = dir + "/direct.xlsx";
  std::vector<TPlainSheet> cells;
  if (Failed(state, [&] { cells = PlainCells(exportTo(ours)); })) return;
  double oursTime = 0, floor = 0;
  for (auto _ : state) {
    const Clock::time_point t0 = Clock::now();
    bool done = false;
    if (Failed(state, [&] {
          exportTo(ours);
          done = true;
        }))
      break;
    const Clock::time_point t1 = Clock::now();
    if (!done || Failed(state, [&] { WriteDirectly(cells, direct); })) break;
    const Clock::time_point t2 = Clock::now();
    state.SetIterationTime(Seconds(t1 - t0));
    oursTime += Seconds(t1 - t0);
    floor += Seconds(t2 - t1);
  }
  size_t count = 0;
  for (const TPlainSheet& s : cells) count += s.cells.size();
  state.counters["cells"] = static_cast<double>(count);
  ReportFloors(state, oursTime, {{"", floor}});
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
}

// The host's Excel service of the world, as the exports reach it.
refhost::TExcelService& HostExcel() {
  ComPtr<IExcelService> excel = GetExcelService();
  return *static_cast<refhost::TExcelService*>(excel.get());
}

// Form B of the first investor of the calculated declaration.
void BM_ExportFormB(benchmark::State& state) {
  TAnnualWorld& world = World(1);
  ComPtr<TNDSBManager> mgr;
  ComPtr<INDSBTZZItem> row;
  if (Failed(state, [&] {
        mgr = world.Loaded(true);
        TAnnualWorld::Require(mgr->CalculateTax(), *mgr, "CalculateTax");
        mgr->FNDSBTZZItems->GetItem(0, row.put());
      }))
    return;
  RunExport(state, [&](const std::string& file) -> const refhost::TExcelService& {
    TAnnualWorld::Require(mgr->ExportNDSBData(ToWide(file), row.get(), nullptr), *mgr, "ExportNDSBData");
    return HostExcel();
  });
}

// Form A of one investor of a prepayment declaration held in memory, its figures given.
void BM_ExportFormA(benchmark::State& state) {
  World(1);  // the host, its register and code tables
  ComPtr<TYJSBManager> mgr = NewObject<TYJSBManager>();
  ComPtr<IYJSBTZZItem> row;
  if (Failed(state, [&] {
        ComPtr<IYJSBQYItem> qy;
        mgr->GetYJSBQYItem(qy.put());
        qy->SetSKSSQQ(u"2023-10-01");
        qy->SetSKSSQZ(u"2023-12-31");
        qy->SetSRZE(Currency::FromInt(200000));
        mgr->NewYJSBTZZItem(row.put());
        row->SetNSRID(u"N100000");
        row->SetSKSSQQ(u"2023-10-01");
        row->SetSKSSQZ(u"2023-12-31");
        row->SetFPBL(Currency::FromInt(50));
        row->SetYNSE(Currency::FromInt(500));
        row->SetHDXXTZZItem(
            MakeObject<refhost::THDXXTZZItem>(
                refhost::THDXXTZZData{u"N100000", u"投资者0", u"201", u"110101199010000000", Currency::FromInt(50)})
                .get());
      }))
    return;
  RunExport(state, [&](const std::string& file) -> const refhost::TExcelService& {
    TAnnualWorld::Require(mgr->ExportYJSBData(ToWide(file), row.get(), nullptr), *mgr, "ExportYJSBData");
    return HostExcel();
  });
}

TW_DECLARATION_SIZES(BENCHMARK(BM_AnnualLoad));
TW_DECLARATION_SIZES(BENCHMARK(BM_AnnualCalculate));
TW_DECLARATION_SIZES(BENCHMARK(BM_AnnualCheck));
TW_DECLARATION_SIZES(BENCHMARK(BM_AnnualSave));
BENCHMARK(BM_ExportFormA)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportFormB)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tarnwick

int main(int argc, char** argv) {
  return tarnwick::bench_support::Main(argc, argv, "annual_bench", [](int32_t investors) {
    using tarnwick::TAnnualWorld;
    TAnnualWorld world(investors);
    tarnwick::ComPtr<tarnwick::TNDSBManager> mgr = world.Loaded(true);
    TAnnualWorld::Require(mgr->CalculateTax(), *mgr, "CalculateTax");
    TAnnualWorld::Require(mgr->CheckNDSBData(), *mgr, "CheckNDSBData");
    tarnwick::WideString findings;
    mgr->FErrorInfo->GetErrorText(findings);
    if (!findings.empty()) throw tarnwick::Exception(u"CheckNDSBData answered 0 with findings: " + findings);
    TAnnualWorld::Require(mgr->SaveNDSBData(), *mgr, "SaveNDSBData");
    if (world.Loaded(false)->FNDSBTZZItems->GetCount() != investors)
      throw tarnwick::Exception(u"the saved declaration does not load every investor again");
  });
}
