#include "rh_Cli.h"

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "../src/prepayment/f_ZEV_SCJY_YJSBIntf.h"
#include "../src/schedules/f_ZEV_SCJY_JMXXIntf.h"
#include "rh_AppServices.h"
#include "rh_Database.h"
#include "rh_Host.h"
#include "rh_NetManager.h"
#include "rh_Progress.h"

namespace tarnwick::refhost {

namespace {

namespace fs = std::filesystem;

// The application window handle the host hands to the plug-in; any non-zero value will do on a
// platform without windows.
constexpr THandle kHostAppHandle = 0x00010001;

// ---- The command line ----

enum class TStep { Services, Open, Download, Calc, Check, Save, Export, Correct, Undo };

struct TStepName {
  const char* Name;
  TStep Step;
};

constexpr TStepName kSteps[] = {
    {"services", TStep::Services}, {"open", TStep::Open},       {"download", TStep::Download},
    {"calc", TStep::Calc},         {"check", TStep::Check},     {"save", TStep::Save},
    {"export", TStep::Export},     {"correct", TStep::Correct}, {"undo", TStep::Undo},
};

// What `run` stands for: the whole road of a declaration.
constexpr TStep kRunSteps[] = {TStep::Open, TStep::Download, TStep::Calc, TStep::Check, TStep::Save, TStep::Export};

constexpr const char* kHelp = R"(usage: tarnwick-host [OPTION...] COMMAND [COMMAND...]

Prepares the prepayment declaration of a withholding agent's investors for one period, as the
desktop client does: the built plug-in library is loaded into the reference host, whose
services (the withholding agent, taxpayer register, assessment information, code tables,
company parameters and the recorded replies of the remote service) are filled from a sample's
fixture folder, over an SQLite database file.

The commands run in the order given, on the one declaration the program holds; the period is
opened first whatever the commands. Afterwards the investors' table is printed: taxable income,
rate, tax, reductions, prepaid tax and tax due of each investor.

Commands:
  open       Opens the period: loads the declaration stored in the database; when nothing is
             stored, builds it from the assessment information of the period.
  download   Downloads what the remote service gives for the investors from the recorded
             replies: the prior-year taxable income, the prepaid tax, the halved levy of
             businesses converted from an individual business, the checks of the deductions
             (each investor then recalculated) and the loss make-up limit.
  calc       Calculates the tax of every investor that is not declared or awaiting its answer.
  check      Validates the declaration and prints the messages of the checks; fails when a
             check fails.
  save       Saves the declaration into the database, all or nothing.
  export     Writes the form-A workbook of each investor (see --investor) and prints its path.
  correct    Starts the correction of declared investors (see --investor).
  undo       Undoes the correction of investors (see --investor): their declaration as it was
             before the correction is put back, recalculated and saved.
  run        The whole road: open, download, calc, check, save, export.
  services   Lists the service classes the library registered (and opens no period).

Options:
  --library PATH    The plug-in library (default: the one of this build).
  --db FILE         The database file; created with the host's schema when missing
                    (default: tarnwick.db in the current folder).
  --sample DIR      The fixture folder of a withholding agent (default: the sample
                    "partnership" shipped with the project). A sample named without a slash is
                    looked up among the shipped samples.
  --period FROM:TO  The period, as yyyy-mm-dd:yyyy-mm-dd (default: the sample's).
  --investor NSRID  The investor for export, correct and undo; may be given more than once
                    (default: every investor of the period).
  --out DIR         The folder of the workbooks (default: the database file's folder).
  --stored          When the sample's own period is opened and has nothing stored, first
                    writes the sample's stored declaration of it (declaration.sql) into the
                    database, so that open loads it rather than building it.
  --progress        Draws the progress bar even when stderr is no terminal.
  --no-progress     Draws no progress bar.
  --help, -h        Shows this text.

A sample folder holds agent.json (the withholding agent), persons.json (the taxpayer register),
hdxx.json (the assessment information), codedict.json (the code tables), company.json (the
company parameters), replies.json (the recorded replies), sample.json (its title and default
period) and, optionally, entries.json (what the user enters into a declaration built from the
assessment information: {"enterprise": {FIELD: VALUE...}, "investors": {NSRID: {FIELD:
VALUE...}...}, "reductions": [{"NSRID": ..., "JMSXDM": ..., "JMXZDM": ...}...]}), history.sql (earlier periods, written into a new database file) and
declaration.sql (see --stored).

Exit status: 0 on success; 1 when an operation or the start-up fails, with the library's
message (or the host's own, naming the operation) on stderr; 2 for a bad command line.
)";

struct TOptions {
  std::string Library = TW_LIBRARY_PATH;
  std::string Database = "tarnwick.db";
  std::string Sample = "partnership";
  std::string Period;
  std::vector<std::string> Investors;
  std::string OutDir;
  bool Stored = false;
  std::optional<bool> Progress;
  int32_t FailStatement = 0;  // a hidden switch: the save's n-th statement fails (0: none)
  std::vector<TStep> Steps;
};

class TUsageError : public std::exception {
 public:
  explicit TUsageError(std::string text) : text_(std::move(text)) {}
  const char* what() const noexcept override { return text_.c_str(); }

 private:
  std::string text_;
};

// Answers false for --help.
bool ParseCommandLine(int argc, char** argv, TOptions& o) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const auto value = [&]() -> std::string {
      if (i + 1 >= argc) throw TUsageError("option " + a + " needs a value");
      return argv[++i];
    };
    if (a == "--help" || a == "-h") return false;
    if (a == "--library") {
      o.Library = value();
    } else if (a == "--db") {
      o.Database = value();
    } else if (a == "--sample") {
      o.Sample = value();
    } else if (a == "--period") {
      o.Period = value();
    } else if (a == "--investor") {
      o.Investors.push_back(value());
    } else if (a == "--out") {
      o.OutDir = value();
    } else if (a == "--stored") {
      o.Stored = true;
    } else if (a == "--progress") {
      o.Progress = true;
    } else if (a == "--no-progress") {
      o.Progress = false;
    } else if (a == "--fail-statement") {
      const std::string n = value();
      char* end = nullptr;
      const long v = std::strtol(n.c_str(), &end, 10);
      if (n.empty() || *end || v < 1 || v > INT32_MAX) throw TUsageError("--fail-statement needs a count from 1");
      o.FailStatement = static_cast<int32_t>(v);
    } else if (a == "run") {
      o.Steps.insert(o.Steps.end(), std::begin(kRunSteps), std::end(kRunSteps));
    } else if (!a.empty() && a[0] == '-') {
      throw TUsageError("unknown option " + a);
    } else {
      bool known = false;
      for (const TStepName& s : kSteps) {
        if (a == s.Name) {
          o.Steps.push_back(s.Step);
          known = true;
        }
      }
      if (!known) throw TUsageError("unknown command " + a);
    }
  }
  if (o.Steps.empty()) throw TUsageError("no command given");
  return true;
}

std::string AbsolutePath(const std::string& path) {
  std::error_code ec;
  const fs::path p = fs::absolute(path, ec);
  return ec ? path : p.lexically_normal().string();
}

// A sample named without a slash is one of the project's own.
std::string SampleFolder(const std::string& sample) {
  if (sample.find('/') != std::string::npos) return sample;
  return std::string(TW_SOURCE_DIR) + "/samples/" + sample;
}

// ---- Output ----

// The columns a text takes on a terminal: East Asian wide characters take two.
size_t DisplayWidth(const std::string& utf8) {
  size_t width = 0;
  for (const char16_t c : ToWide(utf8)) {
    if (c >= 0xDC00 && c < 0xE000) continue;  // the second half of a pair
    const bool wide = (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3) ||
                      (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
                      (c >= 0xFFE0 && c <= 0xFFE6);
    width += wide ? 2 : 1;
  }
  return width;
}

std::string Padded(const std::string& text, size_t width, bool right) {
  const size_t w = DisplayWidth(text);
  const std::string fill(w < width ? width - w : 0, ' ');
  return right ? fill + text : text + fill;
}

// Prints rows of cells as aligned columns; the first row is the heading. Columns marked in
// `right` are aligned to the right.
void PrintTable(std::FILE* out, const std::vector<std::vector<std::string>>& rows, const std::vector<bool>& right) {
  std::vector<size_t> widths(right.size(), 0);
  for (const auto& row : rows)
    for (size_t c = 0; c < row.size() && c < widths.size(); ++c) widths[c] = std::max(widths[c], DisplayWidth(row[c]));
  for (size_t r = 0; r < rows.size(); ++r) {
    std::string line;
    for (size_t c = 0; c < rows[r].size() && c < widths.size(); ++c)
      line += (c ? "  " : "") + Padded(rows[r][c], widths[c], right[c]);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    std::fprintf(out, "%s\n", line.c_str());
    if (r == 0) {
      size_t total = 0;
      for (size_t w : widths) total += w;
      std::fprintf(out, "%s\n", std::string(total + 2 * (widths.size() - 1), '-').c_str());
    }
  }
}

std::string Amount(Currency c) { return c.ToAnsiText(2); }

// A rate kept as a fraction, shown in per cent.
std::string Percent(Currency fraction) {
  std::string t = (fraction * 100).ToAnsiText(2);
  // 5.00 reads as 5, 2.50 as 2.5.
  if (t.find('.') != std::string::npos) {
    while (t.back() == '0') t.pop_back();
    if (t.back() == '.') t.pop_back();
  }
  return t + "%";
}

WideString ErrorTextOf(IErrorInfo* info) {
  WideString text;
  if (info) info->GetErrorText(text);
  return text;
}

// A message of the library as lines on a terminal: its line breaks ("\n\r" between the
// entries of a list) as plain "\n", none at either end.
std::string TerminalText(const WideString& message) {
  std::string t;
  for (const char c : ToAnsi(message))
    if (c != '\r') t += c;
  const size_t first = t.find_first_not_of('\n');
  if (first == std::string::npos) return {};
  return t.substr(first, t.find_last_not_of('\n') - first + 1);
}

// An operation that failed: the library's message, or the host's text naming it.
class TOperationFailed : public std::exception {
 public:
  TOperationFailed(const std::string& operation, const WideString& reason)
      : text_(operation + " failed: " +
              (TerminalText(reason).empty() ? std::string("the library answered the failure without a message")
                                            : TerminalText(reason))) {}
  const char* what() const noexcept override { return text_.c_str(); }

 private:
  std::string text_;
};

// ---- The session: the library inside the host, over the sample and the database ----

class TSession {
 public:
  TSession(const TOptions& options, std::FILE* out, std::FILE* err)
      : options_(options), out_(out), err_(err), library_(AbsolutePath(options.Library)) {}

  ~TSession() {
    // The service first, then the library's services, while the host and the library stand.
    mgr_ = nullptr;
    if (started_) library_.ServicesFinal();
  }

  void Start(bool withDatabase) {
    host_.Debugger().SetEchoToStderr(true);
    library_.SetAppHandle(kHostAppHandle);
    if (withDatabase) OpenSample();
    library_.ServicesInit(ToWide("SERVICEDLL=" + library_.Path()));
    started_ = true;
  }

  void ListServices() {
    INamedClassList* list = TRefHost::ClassList();
    const int32_t count = list->GetCount();
    std::fprintf(out_, "Service classes registered by %s:\n", library_.Path().c_str());
    if (count == 0) std::fprintf(out_, "  (none registered)\n");
    for (int32_t i = 0; i < count; ++i) {
      WideString name;
      list->GetName(i, name);
      TClass cls = list->GetClass(i);
      std::fprintf(out_, "  %s  %s\n", ToAnsi(name).c_str(), cls ? ToAnsi(cls->ClassName()).c_str() : "(nil)");
    }
  }

  void Run(TStep step) {
    switch (step) {
      case TStep::Services:
        ListServices();
        break;
      case TStep::Open:
        Open();
        break;
      case TStep::Download:
        Download();
        break;
      case TStep::Calc:
        Calculate();
        break;
      case TStep::Check:
        Check();
        break;
      case TStep::Save:
        Save();
        break;
      case TStep::Export:
        Export();
        break;
      case TStep::Correct:
        Correct(false);
        break;
      case TStep::Undo:
        Correct(true);
        break;
    }
  }

  bool Opened() const { return opened_; }
  void PrintInvestors();

 private:
  std::string File(const char* name) const { return folder_ + "/" + name; }
  bool Has(const char* name) const { return fs::exists(File(name)); }
  void OpenSample();
  bool PeriodStored();
  void Open();
  void Download();
  // What the user enters into a declaration built from the assessment information (the
  // sample's entries.json): the enterprise's figures, the investors' and the reductions they
  // claim, as the user types them into the client before calculating.
  void Enter();
  void Calculate();
  void Check();
  void Save();
  void Export();
  void Correct(bool undo);
  std::vector<ComPtr<IYJSBTZZItem>> Investors();
  std::vector<ComPtr<IYJSBTZZItem>> ChosenInvestors();
  IProgressView* Progress();
  IErrorInfo* Errors() { return errors_.get(); }
  [[noreturn]] void Failed(const std::string& operation) { throw TOperationFailed(operation, ErrorTextOf(Errors())); }
  void PrintMessages();

  const TOptions& options_;
  std::FILE* out_;
  std::FILE* err_;
  // The library first, then the database, then the host: the host goes first, the database
  // outlives it, the library outlives both.
  TLibrary library_;
  ComPtr<TDatabase> db_;
  ComPtr<TScriptedNetManager> net_ = MakeObject<TScriptedNetManager>();
  TRefHost host_;
  ComPtr<TConsoleProgressView> progress_;
  ComPtr<IYJSBManager> mgr_;
  ComPtr<IErrorInfo> errors_;
  std::string folder_;
  bool newDatabase_ = false;
  bool started_ = false;
  bool opened_ = false;
  WideString skssqq_, skssqz_;
  WideString title_;
};

void TSession::OpenSample() {
  folder_ = AbsolutePath(SampleFolder(options_.Sample));
  if (!fs::is_directory(folder_)) throw Exception(ToWide("no sample folder " + folder_));

  // The sample's title and default period.
  if (Has("sample.json")) {
    ComPtr<ISuperObject> sample = ReadJsonFixture(File("sample.json"));
    if (ComPtr<ISuperObject> t = sample->Get(u"title")) title_ = t->AsString();
    if (ComPtr<ISuperObject> q = sample->Get(u"SKSSQQ")) skssqq_ = q->AsString();
    if (ComPtr<ISuperObject> z = sample->Get(u"SKSSQZ")) skssqz_ = z->AsString();
  }
  // The stored declaration is one of the sample's own period.
  const bool samplePeriod = options_.Period.empty() || options_.Period == ToAnsi(skssqq_ + u":" + skssqz_);
  if (!options_.Period.empty()) {
    const size_t colon = options_.Period.find(':');
    if (colon == std::string::npos) throw TUsageError("--period needs FROM:TO");
    skssqq_ = ToWide(options_.Period.substr(0, colon));
    skssqz_ = ToWide(options_.Period.substr(colon + 1));
  }
  if (skssqq_.empty() || skssqz_.empty()) throw TUsageError("no period: give --period FROM:TO");

  // The host's services from the fixtures.
  TGlobalAccess& ga = host_.GlobalAccess();
  ComPtr<TKjywrInfo> agent = TKjywrInfo::LoadFromFile(File("agent.json"));
  ga.SetKjywrInfo(agent.get());
  ga.SetBaseFuncs(MakeObject<TBaseFuncs>().get());
  ga.SetAppService(MakeObject<TAppService>().get());
  ga.SetAppOptions(MakeObject<TAppOptions>().get());
  ga.SetAppPaths(MakeObject<TAppPaths>(TExcelService::TemplateFolder()).get());
  if (Has("persons.json"))
    host_.TaxNsr().AddFromJson(ReadJsonFixture(File("persons.json")).get(), File("persons.json"));
  if (Has("hdxx.json")) host_.HDXX().LoadFixture(File("hdxx.json"));
  if (Has("codedict.json"))
    host_.CodeDict().AddFromJson(ReadJsonFixture(File("codedict.json")).get(), File("codedict.json"));
  if (Has("company.json")) host_.DKDJCompany().LoadFixture(File("company.json"));
  if (Has("replies.json")) net_->LoadFixture(File("replies.json"));
  ga.SetNetManager(net_.get());

  // The database, with the sample's earlier periods when it is new.
  newDatabase_ = !fs::exists(options_.Database);
  db_ = MakeObject<TDatabase>(options_.Database);
  ga.SetDBMechanism(db_.get());
  if (newDatabase_ && Has("history.sql")) db_->Execute(ReadFixtureFile(File("history.sql")));
  if (options_.Stored && samplePeriod && Has("declaration.sql") && !PeriodStored())
    db_->Execute(ReadFixtureFile(File("declaration.sql")));
}

bool TSession::PeriodStored() {
  ComPtr<IDBQuery> q;
  db_->CreateQuery(0, q.put());
  ComPtr<IKjywrInfo> agent;
  host_.GlobalAccess().GetKjywrInfo(agent.put());
  const auto quoted = [](const WideString& text) {
    std::string q = "'";
    for (const char c : ToAnsi(text)) q += c == '\'' ? std::string("''") : std::string(1, c);
    return q + "'";
  };
  const std::string sql =
      "SELECT COUNT(*) AS N FROM ZEV_SCJY_YJSB_TZZXX WHERE KJYWRID=" + std::to_string(agent->GetKJYWRID()) +
      " AND SKSSQQ=" + quoted(skssqq_) + " AND SKSSQZ=" + quoted(skssqz_);
  if (!q->Open(ToWide(sql))) return false;
  ComPtr<IDBRecord> rec;
  q->GetRecord(rec.put());
  ComPtr<IDBValue> v;
  rec->GetValueByName(u"N", v.put());
  return v->AsInteger() > 0;
}

IProgressView* TSession::Progress() {
  const bool draw = options_.Progress.value_or(isatty(fileno(err_)) != 0);
  if (!draw) return nullptr;
  std::fflush(out_);
  if (!progress_) progress_ = MakeObject<TConsoleProgressView>(err_);
  return progress_.get();
}

std::vector<ComPtr<IYJSBTZZItem>> TSession::Investors() {
  ComPtr<IYJSBTZZItems> items;
  mgr_->GetYJSBTZZItems(items.put());
  std::vector<ComPtr<IYJSBTZZItem>> rows;
  for (int32_t i = 0; items && i < items->GetCount(); ++i) {
    ComPtr<IYJSBTZZItem> row;
    items->GetItem(i, row.put());
    if (row) rows.push_back(row);
  }
  return rows;
}

std::vector<ComPtr<IYJSBTZZItem>> TSession::ChosenInvestors() {
  if (options_.Investors.empty()) return Investors();
  ComPtr<IYJSBTZZItems> items;
  mgr_->GetYJSBTZZItems(items.put());
  std::vector<ComPtr<IYJSBTZZItem>> rows;
  for (const std::string& nsrid : options_.Investors) {
    ComPtr<IYJSBTZZItem> row;
    items->FindByNSRID(ToWide(nsrid), row.put());
    if (!row) throw Exception(ToWide("no investor " + nsrid + " in the period"));
    rows.push_back(row);
  }
  return rows;
}

void TSession::Open() {
  ComPtr<IInterface> made;
  if (!host_.Factory().CreateService(GuidToString(IYJSBManager::IID), IYJSBManager::IID, made.put()))
    throw Exception(u"the library offers no prepayment declaration service");
  mgr_ = made.try_as<IYJSBManager>();
  if (!mgr_) throw Exception(u"the prepayment declaration service answers no declaration interface");
  mgr_->GetErrorInfo(errors_.put());

  if (mgr_->Init(skssqq_, skssqz_) != 0) Failed("open");
  bool built = Investors().empty();
  std::string notice;
  if (built) {
    if (mgr_->InitByHDXX(skssqq_, skssqz_) != 0) Failed("open (building from the assessment information)");
  } else {
    // A stored declaration is brought in line with the assessment information: unchanged (0), or
    // changed (1, 4), when it is either built anew or the user is told to start a correction.
    bool locked = false;
    for (const ComPtr<IYJSBTZZItem>& row : Investors()) locked = locked || row->SBLock() || row->GetSBLX() == 1;
    ComPtr<IYJSBTZZItems> missing, missingLocked;
    const int32_t match = mgr_->MatchWithHDXX(skssqq_, skssqz_, missing.put(), missingLocked.put());
    if (match < 0) Failed("open (matching with the assessment information)");
    if (match != 0) {
      notice = TerminalText(ErrorTextOf(Errors()));
      built = match == 1 && !locked;
    }
  }
  if (built) Enter();
  opened_ = true;
  std::fprintf(out_, "%s%speriod %s to %s: %zu investors, %s\n", ToAnsi(title_).c_str(), title_.empty() ? "" : ", ",
               ToAnsi(skssqq_).c_str(), ToAnsi(skssqz_).c_str(), Investors().size(),
               built ? "built from the assessment information" : "stored in the database");
  if (!notice.empty()) std::fprintf(out_, "  notice: %s\n", notice.c_str());
}

void TSession::Download() {
  ComPtr<IYJSBTZZItems> items;
  mgr_->GetYJSBTZZItems(items.put());
  if (mgr_->DownloadHDXX_SNYYNSSDE(skssqq_, skssqz_, Progress()) != 0) Failed("download (prior-year taxable income)");
  if (mgr_->DownloadYJXX(skssqq_, skssqz_, items.get(), Progress()) != 0) Failed("download (prepaid tax)");
  if (mgr_->DownloadGZQXX(skssqq_, skssqz_, items.get(), Progress()) != 0)
    Failed("download (halved levy of converted businesses)");
  if (mgr_->CheckZhsdJcfy(skssqq_, skssqz_, items.get(), Progress()) != 0) Failed("download (deduction checks)");
  if (mgr_->DownloadMBYQNDKSSX(Progress()) != 0) Failed("download (loss make-up limit)");
  std::fprintf(
      out_,
      "downloaded the prior-year income, prepaid tax, halved levy, deduction checks and loss limit of %zu investors\n",
      Investors().size());
}

void TSession::Enter() {
  if (!Has("entries.json")) return;
  ComPtr<ISuperObject> entries = ReadJsonFixture(File("entries.json"));
  const auto text = [](ISuperObject* o, const char16_t* key) {
    const ComPtr<ISuperObject> v = o ? o->Get(key) : nullptr;
    return v ? v->AsString() : WideString();
  };
  // Every member of `values` into the property of its name.
  const auto fill = [&](IBusinessObject& row, ISuperObject* values, const std::string& what) {
    for (int32_t i = 0; values && i < values->MemberCount(); ++i) {
      const WideString name = values->MemberName(i);
      if (!row.HasProp(name)) throw Exception(ToWide("entries.json: " + what + " has no field " + ToAnsi(name)));
      row.SetPropTextByName(name, text(values, name.c_str()));
    }
  };

  ComPtr<IYJSBQYItem> qy;
  mgr_->GetYJSBQYItem(qy.put());
  fill(*qy, entries->Get(u"enterprise").get(), "the enterprise row");

  ComPtr<IYJSBTZZItems> items;
  mgr_->GetYJSBTZZItems(items.put());
  const ComPtr<ISuperObject> investors = entries->Get(u"investors");
  for (int32_t i = 0; investors && i < investors->MemberCount(); ++i) {
    ComPtr<IYJSBTZZItem> row;
    items->FindByNSRID(investors->MemberName(i), row.put());
    if (row && !row->SBLock()) fill(*row, investors->Get(investors->MemberName(i)).get(), "an investor row");
  }

  const ComPtr<ISuperObject> claims = entries->Get(u"reductions");
  if (!claims || claims->Length() == 0) return;
  ComPtr<IInterface> made;
  if (!host_.Factory().CreateService(GuidToString(IJMSXManager::IID), IJMSXManager::IID, made.put()))
    throw Exception(u"the library offers no reductions service");
  const ComPtr<IJMSXManager> reductions = made.try_as<IJMSXManager>();
  if (!reductions) throw Exception(u"the reductions service answers no reductions interface");
  for (int32_t i = 0; i < claims->Length(); ++i) {
    const ComPtr<ISuperObject> c = claims->At(i);
    ComPtr<IYJSBTZZItem> row;
    items->FindByNSRID(text(c.get(), u"NSRID"), row.put());
    if (!row || row->SBLock()) continue;
    ComPtr<IJMSXItems> rows;
    row->GetJMSXItems(rows.put());
    if (!rows) continue;
    ComPtr<IJMSXItem> claimed;
    reductions->NewJMSXItem(claimed.put());
    claimed->SetNSRID(text(c.get(), u"NSRID"));
    claimed->SetBBLB(1);
    claimed->SetSKSSQQ(skssqq_);
    claimed->SetSKSSQZ(skssqz_);
    claimed->SetJMSXDM(text(c.get(), u"JMSXDM"));
    claimed->SetJMXZDM(text(c.get(), u"JMXZDM"));
    rows->Add(claimed.get());
  }
}

void TSession::Calculate() {
  if (mgr_->CalculateTax() != 0) Failed("calc");
  // A recalculated investor is one the user changed: the save writes it.
  for (const ComPtr<IYJSBTZZItem>& row : Investors())
    if (!row->SBLock() && row->GetUPDATESTATUS() != 2) row->SetUPDATESTATUS(1);
  std::fprintf(out_, "calculated the tax of the investors\n");
}

void TSession::PrintMessages() {
  for (const auto& [isHint, code, text] : TRefHost::Entries(Errors())) {
    std::fprintf(out_, "  %s %s\n", isHint ? "hint: " : "error:", TerminalText(text).c_str());
  }
}

void TSession::Check() {
  const int32_t result = mgr_->CheckYJSBData();
  std::fprintf(out_, "check:%s\n", result == 0 && TRefHost::Entries(Errors()).empty() ? " every check passes" : "");
  PrintMessages();
  if (result != 0) Failed("check");
}

void TSession::Save() {
  if (options_.FailStatement > 0) db_->FailStatement(options_.FailStatement);
  if (mgr_->SaveObject() != 0) Failed("save");
  std::fprintf(out_, "saved the declaration into %s\n", AbsolutePath(options_.Database).c_str());
}

void TSession::Export() {
  const std::string dir = AbsolutePath(
      options_.OutDir.empty() ? fs::path(AbsolutePath(options_.Database)).parent_path().string() : options_.OutDir);
  for (const ComPtr<IYJSBTZZItem>& row : ChosenInvestors()) {
    WideString nsrid;
    row->GetNSRID(nsrid);
    const std::string path = dir + "/formA_" + ToAnsi(nsrid) + "_" + ToAnsi(skssqq_) + "_" + ToAnsi(skssqz_) + ".xlsx";
    if (mgr_->ExportYJSBData(ToWide(path), row.get(), nullptr) != 0 || !fs::exists(path))
      Failed("export of investor " + ToAnsi(nsrid));
    std::fprintf(out_, "workbook: %s\n", path.c_str());
  }
}

void TSession::Correct(bool undo) {
  ComPtr<IYJSBTZZItems> chosen;
  mgr_->NewYJSBTZZItems(chosen.put());
  for (const ComPtr<IYJSBTZZItem>& row : ChosenInvestors()) chosen->Add(row.get());
  const int32_t result = undo ? mgr_->RollBackGZ(chosen.get(), Progress()) : mgr_->RunGZ(chosen.get(), Progress());
  if (result != 0) Failed(undo ? "undo" : "correct");
  std::fprintf(out_, "%s the correction of %d investors\n", undo ? "undid" : "started", chosen->GetCount());
  // The declaration as it now stands in the database, records included.
  if (mgr_->Init(skssqq_, skssqz_) != 0)
    Failed(undo ? "undo (reopening the period)" : "correct (reopening the period)");
}

void TSession::PrintInvestors() {
  std::vector<std::vector<std::string>> rows{
      {"investor", "name", "share", "taxable income", "rate", "tax", "reductions", "prepaid tax", "tax due", "status"}};
  Currency ynssde, ynse, jmse, yyjse, ybtse;
  for (const ComPtr<IYJSBTZZItem>& r : Investors()) {
    WideString nsrid, name;
    r->GetNSRID(nsrid);
    ComPtr<INsrItem> person;
    host_.TaxNsr().FindNsrByNSRID(nsrid, person.put());
    if (person) person->GetXM(name);
    const int32_t sbzt = r->GetSBZT();
    const char* status = sbzt == 4           ? (r->GetSBLX() == 1 ? "correction declared" : "declared")
                         : sbzt == 2         ? "awaiting answer"
                         : r->GetSBLX() == 1 ? "correcting"
                                             : "";
    rows.push_back({ToAnsi(nsrid), ToAnsi(name), Percent(r->GetFPBL() / 100), Amount(r->GetYNSSDE()),
                    Percent(r->GetSL()), Amount(r->GetYNSE()), Amount(r->GetJMSE()), Amount(r->GetYYJSE()),
                    Amount(r->GetYBTSE()), status});
    ynssde += r->GetYNSSDE();
    ynse += r->GetYNSE();
    jmse += r->GetJMSE();
    yyjse += r->GetYYJSE();
    ybtse += r->GetYBTSE();
  }
  rows.push_back({"total", "", "", Amount(ynssde), "", Amount(ynse), Amount(jmse), Amount(yyjse), Amount(ybtse), ""});

  ComPtr<IYJSBQYItem> qy;
  mgr_->GetYJSBQYItem(qy.put());
  WideString mode;
  mgr_->GetSBFSName(qy->GetSBFS(), mode);
  std::fprintf(out_, "\nlevy mode: %s; income %s, costs %s, profit %s, income to share %s\n", ToAnsi(mode).c_str(),
               Amount(qy->GetSRZE()).c_str(), Amount(qy->GetCBFYZE()).c_str(), Amount(qy->GetLRZE()).c_str(),
               Amount(qy->GetBTZDWJYSD()).c_str());
  PrintTable(out_, rows, {false, false, true, true, true, true, true, true, true, false});
}

}  // namespace

int RunCommandLine(int argc, char** argv, std::FILE* out, std::FILE* err) {
  TOptions options;
  try {
    if (!ParseCommandLine(argc, argv, options)) {
      std::fputs(kHelp, out);
      return 0;
    }
  } catch (const TUsageError& e) {
    std::fprintf(err, "tarnwick-host: %s (tarnwick-host --help explains the commands)\n", e.what());
    return 2;
  }

  try {
    TSession session(options, out, err);
    const bool onlyServices =
        std::all_of(options.Steps.begin(), options.Steps.end(), [](TStep s) { return s == TStep::Services; });
    session.Start(!onlyServices);
    bool printTable = false;
    for (const TStep step : options.Steps) {
      if (step == TStep::Services) {
        session.Run(step);
        continue;
      }
      // The period is opened once, before the first operation on it.
      if (!session.Opened()) session.Run(TStep::Open);
      if (step != TStep::Open) session.Run(step);
      printTable = true;
    }
    if (printTable) session.PrintInvestors();
  } catch (const TUsageError& e) {
    std::fprintf(err, "tarnwick-host: %s (tarnwick-host --help explains the commands)\n", e.what());
    return 2;
  } catch (const std::exception& e) {
    std::fflush(out);
    std::fprintf(err, "tarnwick-host: %s\n", e.what());
    return 1;
  }
  return 0;
}

}  // namespace tarnwick::refhost
