#include "rh_Cli.h"

#include <iconv.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "../src/annual/f_ZEV_SCJY_NDSBIntf.h"
#include "../src/prepayment/f_ZEV_SCJY_YJSBIntf.h"
#include "../src/report/f_ZEV_SCJY_CYQYXTZQKBGMgrIntf.h"
#include "../src/schedules/f_ZEV_SCJY_JMXXIntf.h"
#include "../src/schedules/f_ZEV_SCJY_SYJKBXIntf.h"
#include "../src/schedules/f_ZEV_SCJY_SYYLBXIntf.h"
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

enum class TStep {
  Services,
  Open,
  Download,
  Calc,
  Check,
  Save,
  Export,
  Correct,
  Undo,
  AnnualOpen,
  AnnualLoss,
  AnnualPrefill,
  AnnualDownload,
  AnnualCalc,
  AnnualCheck,
  AnnualSave,
  AnnualExport,
  AnnualCorrect,
  AnnualUndo,
  ReportQuery,
  ReportFile,
  ReportChange,
};

// Which declaration a step works on: the prepayment period, the annual year, or neither.
enum class TScope { None, Period, Year };

TScope ScopeOf(TStep step) {
  if (step == TStep::Services || step >= TStep::ReportQuery) return TScope::None;
  return step >= TStep::AnnualOpen ? TScope::Year : TScope::Period;
}

struct TStepName {
  const char* Name;
  TStep Step;
};

constexpr TStepName kSteps[] = {
    {"services", TStep::Services},
    {"open", TStep::Open},
    {"download", TStep::Download},
    {"calc", TStep::Calc},
    {"check", TStep::Check},
    {"save", TStep::Save},
    {"export", TStep::Export},
    {"correct", TStep::Correct},
    {"undo", TStep::Undo},
    {"annual-open", TStep::AnnualOpen},
    {"annual-loss", TStep::AnnualLoss},
    {"annual-prefill", TStep::AnnualPrefill},
    {"annual-download", TStep::AnnualDownload},
    {"annual-calc", TStep::AnnualCalc},
    {"annual-check", TStep::AnnualCheck},
    {"annual-save", TStep::AnnualSave},
    {"annual-export", TStep::AnnualExport},
    {"annual-correct", TStep::AnnualCorrect},
    {"annual-undo", TStep::AnnualUndo},
    {"report-query", TStep::ReportQuery},
    {"report-file", TStep::ReportFile},
    {"report-change", TStep::ReportChange},
};

// What `run` stands for: the whole road of a declaration.
constexpr TStep kRunSteps[] = {TStep::Open, TStep::Download, TStep::Calc, TStep::Check, TStep::Save, TStep::Export};
// What `annual-run` stands for: the whole road of the annual declaration. The loss make-up
// schedule needs the enterprise's income after the tax adjustments, so it comes after the
// prefills and downloads, and the calculation after it takes its loss made up.
constexpr TStep kAnnualRunSteps[] = {TStep::AnnualOpen, TStep::AnnualPrefill, TStep::AnnualDownload,
                                     TStep::AnnualLoss, TStep::AnnualCalc,    TStep::AnnualCheck,
                                     TStep::AnnualSave, TStep::AnnualExport};

constexpr const char* kHelp = R"(usage: tarnwick-host [OPTION...] COMMAND [COMMAND...]

Prepares the declarations of a withholding agent's investors as the desktop client does: the
prepayment declaration of one period, the annual declaration of one year, and the report on the
agent's holdings of equity investments. The built plug-in library is loaded into the reference
host, whose services (the withholding agent, taxpayer register, assessment information, code
tables, company parameters and the recorded replies of the remote service) are filled from a
sample's fixture folder, over an SQLite database file.

The commands run in the order given, each declaration's on the one declaration the program
holds; the period (the year) is opened before the first command on it whatever the commands.
Afterwards the investors' table of each declaration worked on is printed: the prepayment's with
taxable income, rate, tax, reductions, prepaid tax and tax due of each investor; the annual
one's with income share, deductions, taxable income, rate, tax, reliefs, prepaid tax and tax
due, and the loss make-up schedule's lines.

Commands of the prepayment declaration:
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
  correct    Starts the correction of declared investors (see --investor). Each investor is
             asked about first; the first one refused ends the command, naming it, before
             any correction starts.
  undo       Undoes the correction of investors (see --investor): their declaration as it was
             before the correction is put back, recalculated and saved. Each investor is asked
             about first, as for correct; the questions asked are shown as confirmed.
  run        The whole road: open, download, calc, check, save, export.

Commands of the annual declaration (of the year --year):
  annual-open      Opens the year: loads the declaration stored in the database and matches
                   it with the assessment information; when nothing is stored, builds it from
                   the assessment information and saves it. A year so built (or rebuilt) whose
                   figures nobody has entered yet takes the sample's entries.
  annual-loss      Calculates the enterprise's income after the tax adjustments, loads the
                   loss make-up schedule of the year (prefilled from the year before when none
                   is stored), prints its lines and takes the loss it makes up this year into
                   the declaration.
  annual-prefill   Fills each investor's special additional deductions, personal pension and
                   investment deduction from the remote service (see --investor) and prints
                   what the service says.
  annual-download  Downloads the talent white list, each investor's relief items, the halved
                   levy of converted businesses, the prepaid tax and the loss make-up limit.
  annual-calc      Calculates the tax of every investor that is not declared.
  annual-check     Validates the declaration and prints the messages, the confirmations asked
                   for and the text of the hint file; fails when a check fails.
  annual-save      Saves the declaration into the database, all or nothing.
  annual-export    Writes the form-B workbook of each investor (see --investor) and prints
                   its path.
  annual-correct   Starts the correction of declared investors (see --investor).
  annual-undo      Undoes the correction of investors (see --investor).
  annual-run       The whole road: annual-open, annual-prefill, annual-download, annual-loss,
                   annual-calc, annual-check, annual-save, annual-export.

Commands of the holdings report (of the period --report-period):
  report-query     Asks the remote service whether the agent holds equity investments and
                   prints the holdings it has filed for the period.
  report-file      Files the new holding of the sample's holdings.json ("file") and prints it
                   with the serial number the service gives it.
  report-change    Changes the filed holding named in holdings.json ("change", by its
                   QYXTZXXXH) as the remote service has it, and prints it as changed.

Other commands:
  services   Lists the service classes the library registered (and opens no period).

Options:
  --library PATH    The plug-in library (default: the one of this build).
  --db FILE         The database file; created with the host's schema when missing
                    (default: tarnwick.db in the current folder).
  --sample DIR      The fixture folder of a withholding agent (default: the sample
                    "partnership" shipped with the project). A sample named without a slash is
                    looked up among the shipped samples.
  --period FROM:TO  The period, as yyyy-mm-dd:yyyy-mm-dd (default: the sample's).
  --year YYYY       The year of the annual declaration (default: the sample's).
  --report-period FROM:TO
                    The report period of the holdings report (default: the annual year).
  --investor NSRID  The investor for export, correct, undo and the annual prefills; may be
                    given more than once (default: every investor of the period).
  --out DIR         The folder of the workbooks (default: the database file's folder).
  --stored          When the sample's own period is opened and has nothing stored, first
                    writes the sample's stored declaration of it (declaration.sql) into the
                    database, so that open loads it rather than building it.
  --progress        Draws the progress bar even when stderr is no terminal.
  --no-progress     Draws no progress bar.
  --help, -h        Shows this text.

A sample folder holds agent.json (the withholding agent), persons.json (the taxpayer register),
hdxx.json (the assessment information), codedict.json (the code tables), company.json (the
company parameters), replies.json (the recorded replies), sample.json (its title, default
period as SKSSQQ and SKSSQZ, and the year of its annual declaration as "year") and,
optionally, entries.json (what the user enters into a declaration built from the assessment
information: {"enterprise": {FIELD: VALUE...}, "investors": {NSRID: {FIELD: VALUE...}...},
"reductions": [{"NSRID": ..., "JMSXDM": ..., "JMXZDM": ...}...]}), annual-entries.json (the
same for the annual declaration, with "reductions" rows of any fields, and "treaties",
"healthInsurance" and "pensionInsurance": [{"NSRID": ..., FIELD: VALUE...}...]),
holdings.json (see report-file), history.sql (earlier periods and years, written into a new
database file) and declaration.sql (see --stored).

Exit status: 0 on success; 1 when an operation or the start-up fails, with the library's
message (or the host's own, naming the operation) on stderr; 2 for a bad command line.
)";

struct TOptions {
  std::string Library = TW_LIBRARY_PATH;
  std::string Database = "tarnwick.db";
  std::string Sample = "partnership";
  std::string Period;
  std::string Year;          // the annual declaration's year (default: the sample's)
  std::string ReportPeriod;  // the holdings report's period FROM:TO (default: the annual year)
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
    } else if (a == "--year") {
      o.Year = value();
      if (o.Year.size() != 4 || o.Year.find_first_not_of("0123456789") != std::string::npos)
        throw TUsageError("--year needs a year of four digits");
    } else if (a == "--report-period") {
      o.ReportPeriod = value();
      if (o.ReportPeriod.find(':') == std::string::npos) throw TUsageError("--report-period needs FROM:TO");
    } else if (a == "run") {
      o.Steps.insert(o.Steps.end(), std::begin(kRunSteps), std::end(kRunSteps));
    } else if (a == "annual-run") {
      o.Steps.insert(o.Steps.end(), std::begin(kAnnualRunSteps), std::end(kAnnualRunSteps));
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
      case TStep::AnnualOpen:
        AnnualOpen();
        break;
      case TStep::AnnualLoss:
        AnnualLoss();
        break;
      case TStep::AnnualPrefill:
        AnnualPrefill();
        break;
      case TStep::AnnualDownload:
        AnnualDownload();
        break;
      case TStep::AnnualCalc:
        AnnualCalculate();
        break;
      case TStep::AnnualCheck:
        AnnualCheck();
        break;
      case TStep::AnnualSave:
        AnnualSave();
        break;
      case TStep::AnnualExport:
        AnnualExport();
        break;
      case TStep::AnnualCorrect:
        AnnualCorrect(false);
        break;
      case TStep::AnnualUndo:
        AnnualCorrect(true);
        break;
      case TStep::ReportQuery:
        ReportQuery();
        break;
      case TStep::ReportFile:
        ReportSave(false);
        break;
      case TStep::ReportChange:
        ReportSave(true);
        break;
    }
  }

  bool Opened() const { return opened_; }
  bool YearOpened() const { return yearOpened_; }
  void PrintInvestors();
  void PrintAnnualInvestors();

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

  // ---- The annual declaration ----
  bool Stored(const char* table, const WideString& from, const WideString& to);
  void AnnualOpen();
  // What the user enters into an annual declaration built from the assessment information (the
  // sample's annual-entries.json): the enterprise's figures, the investors', the reductions and
  // reliefs they claim, their treaty benefits and insurances.
  void AnnualEnter();
  void AnnualLoss();
  void AnnualPrefill();
  void AnnualDownload();
  void AnnualCalculate();
  void AnnualCheck();
  void AnnualSave();
  void AnnualExport();
  void AnnualCorrect(bool undo);
  void PrintLossSchedule(IMBYQNDKSItems* lines);
  std::vector<ComPtr<INDSBTZZItem>> AnnualInvestors();
  std::vector<ComPtr<INDSBTZZItem>> ChosenAnnualInvestors();
  // The investors the user changed: the save writes them.
  void MarkAnnualChanged();
  // The messages of the annual service: errors, hints, and a file written for the user to read
  // (the hint file), whose text is printed.
  void PrintAnnualMessages(bool confirmations);
  [[noreturn]] void AnnualFailed(const std::string& operation) {
    throw TOperationFailed(operation, ErrorTextOf(ndsbErrors_.get()));
  }

  // ---- The holdings report ----
  ComPtr<ICYQYXTZQKBGManager> Report();
  [[noreturn]] void ReportFailed(const std::string& operation) {
    throw TOperationFailed(operation, ErrorTextOf(reportErrors_.get()));
  }
  void ReportQuery();
  void ReportSave(bool change);
  void PrintHoldings(ICYQYXTZQKBGItems* items);
  void PrintHoldings(const std::vector<ComPtr<ICYQYXTZQKBGItem>>& holdings);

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
  ComPtr<INDSBManager> ndsb_;
  ComPtr<IErrorInfo> ndsbErrors_;
  bool yearOpened_ = false;
  WideString ndqq_, ndqz_;  // the annual year
  ComPtr<ICYQYXTZQKBGManager> report_;
  ComPtr<IErrorInfo> reportErrors_;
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
    if (ComPtr<ISuperObject> y = sample->Get(u"year")) ndqq_ = y->AsString();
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
  // The annual year: the one asked for, else the sample's, else the period's.
  if (!options_.Year.empty()) ndqq_ = ToWide(options_.Year);
  if (ndqq_.empty()) ndqq_ = skssqq_.substr(0, 4);
  ndqz_ = ndqq_ + u"-12-31";
  ndqq_ += u"-01-01";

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

bool TSession::PeriodStored() { return Stored("ZEV_SCJY_YJSB_TZZXX", skssqq_, skssqz_); }

bool TSession::Stored(const char* table, const WideString& from, const WideString& to) {
  ComPtr<IDBQuery> q;
  db_->CreateQuery(0, q.put());
  ComPtr<IKjywrInfo> agent;
  host_.GlobalAccess().GetKjywrInfo(agent.put());
  const auto quoted = [](const WideString& text) {
    std::string q = "'";
    for (const char c : ToAnsi(text)) q += c == '\'' ? std::string("''") : std::string(1, c);
    return q + "'";
  };
  const std::string sql = std::string("SELECT COUNT(*) AS N FROM ") + table +
                          " WHERE KJYWRID=" + std::to_string(agent->GetKJYWRID()) + " AND SKSSQQ=" + quoted(from) +
                          " AND SKSSQZ=" + quoted(to);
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

namespace {

// The rows of an investor list (nil: none).
template <class IRow, class IList>
std::vector<ComPtr<IRow>> RowsOf(IList* items) {
  std::vector<ComPtr<IRow>> rows;
  for (int32_t i = 0; items && i < items->GetCount(); ++i) {
    ComPtr<IRow> row;
    items->GetItem(i, row.put());
    if (row) rows.push_back(row);
  }
  return rows;
}

// The rows of the persons named, in their order; every row when none is named. Raises for a
// person the list does not hold, naming `where` it was looked for.
template <class IRow, class IList>
std::vector<ComPtr<IRow>> ChosenRowsOf(IList* items, const std::vector<std::string>& nsrids, const char* where) {
  if (nsrids.empty()) return RowsOf<IRow>(items);
  std::vector<ComPtr<IRow>> rows;
  for (const std::string& nsrid : nsrids) {
    ComPtr<IRow> row;
    if (items) items->FindByNSRID(ToWide(nsrid), row.put());
    if (!row) throw Exception(ToWide("no investor " + nsrid + " in the " + where));
    rows.push_back(row);
  }
  return rows;
}

// Whether every amount of the row is 0: a row as the build left it, which nobody has entered.
bool HoldsNoAmount(IBusinessObject& row) {
  for (int32_t i = 0; i < row.GetPropCount(); ++i) {
    if (row.GetPropDataType(i) != pdtCurrency) continue;
    WideString text;
    row.GetPropText(i, text);
    Currency amount;
    if (!Currency::TryParse(text, amount) || !amount.IsZero()) return false;
  }
  return true;
}

// Asks the library about each investor of `rows` before a correction command runs on them, as
// the client does, and gathers the investors into `chosen`. `check` answers -1 to refuse: the
// command then ends at once through `refused` with the investor's row, nothing started or
// undone. 1 is a question, which the user answered yes by running the command: it is shown. 4
// (a start of an investor corrected before) is shown as a notice.
template <class IRow, class IList, class FCheck, class FRefused>
void AskBeforeCorrecting(std::FILE* out, const std::vector<ComPtr<IRow>>& rows, IList& chosen, IErrorInfo* errors,
                         FCheck&& check, FRefused&& refused) {
  for (const ComPtr<IRow>& row : rows) {
    const int32_t can = check(row.get());
    if (can < 0) refused(*row);
    if (can == 1) std::fprintf(out, "  confirmed: %s\n", TerminalText(ErrorTextOf(errors)).c_str());
    if (can == 4) {
      WideString nsrid;
      row->GetNSRID(nsrid);
      std::fprintf(out, "  notice: investor %s has been corrected before\n", ToAnsi(nsrid).c_str());
    }
    chosen.Add(row.get());
  }
}

}  // namespace

std::vector<ComPtr<IYJSBTZZItem>> TSession::Investors() {
  ComPtr<IYJSBTZZItems> items;
  mgr_->GetYJSBTZZItems(items.put());
  return RowsOf<IYJSBTZZItem>(items.get());
}

std::vector<ComPtr<IYJSBTZZItem>> TSession::ChosenInvestors() {
  ComPtr<IYJSBTZZItems> items;
  mgr_->GetYJSBTZZItems(items.put());
  return ChosenRowsOf<IYJSBTZZItem>(items.get(), options_.Investors, "period");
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
  AskBeforeCorrecting(
      out_, ChosenInvestors(), *chosen, Errors(),
      [&](IYJSBTZZItem* row) {
        return undo ? mgr_->CheckCanRollBackGZForTZZItem(row) : mgr_->CheckCanRunGZForTZZItem(row);
      },
      [&](IYJSBTZZItem& row) {
        WideString nsrid;
        row.GetNSRID(nsrid);
        Failed(std::string(undo ? "undo" : "correct") + " of investor " + ToAnsi(nsrid));
      });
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

// ---- The annual declaration ----

// The text of a hint file, which the library writes in the GBK code page, as UTF-8; a byte
// sequence GBK does not hold becomes '?'.
std::string FromGBK(const std::string& gbk) {
  iconv_t cd = iconv_open("UTF-8", "GBK");
  if (cd == reinterpret_cast<iconv_t>(-1)) return gbk;
  std::string out;
  std::vector<char> buf(gbk.size() * 2 + 16);
  std::string in = gbk;
  char* from = in.data();
  size_t left = in.size();
  while (left > 0) {
    char* to = buf.data();
    size_t room = buf.size();
    const size_t done = iconv(cd, &from, &left, &to, &room);
    out.append(buf.data(), to);
    if (done == static_cast<size_t>(-1) && errno != E2BIG) {
      out += '?';
      ++from;
      --left;
    }
  }
  iconv_close(cd);
  return out;
}

std::vector<ComPtr<INDSBTZZItem>> TSession::AnnualInvestors() {
  ComPtr<INDSBTZZItems> items;
  ndsb_->GetNDSBTZZItems(items.put());
  return RowsOf<INDSBTZZItem>(items.get());
}

std::vector<ComPtr<INDSBTZZItem>> TSession::ChosenAnnualInvestors() {
  ComPtr<INDSBTZZItems> items;
  ndsb_->GetNDSBTZZItems(items.put());
  return ChosenRowsOf<INDSBTZZItem>(items.get(), options_.Investors, "year");
}

void TSession::MarkAnnualChanged() {
  for (const ComPtr<INDSBTZZItem>& row : AnnualInvestors())
    if (!row->SBLock() && row->GetUPDATESTATUS() == 0) row->SetUPDATESTATUS(1);
}

void TSession::PrintAnnualMessages(bool confirmations) {
  for (const auto& [isHint, code, text] : TRefHost::Entries(ndsbErrors_.get())) {
    if (code == kErrFileName) {
      // The hint file names persons and their documents: shown, then removed.
      const std::string path = ToAnsi(text);
      std::string body = FromGBK(ReadFixtureFile(path));
      std::error_code ignored;
      fs::remove(path, ignored);
      body.erase(std::remove(body.begin(), body.end(), '\r'), body.end());
      std::fprintf(out_, "  hint file:\n");
      std::istringstream lines(body);
      for (std::string line; std::getline(lines, line);) std::fprintf(out_, "    %s\n", line.c_str());
      continue;
    }
    std::fprintf(out_, "  %s %s\n",
                 isHint          ? "hint:   "
                 : confirmations ? "confirm:"
                                 : "error:  ",
                 TerminalText(text).c_str());
  }
}

void TSession::AnnualOpen() {
  ComPtr<IInterface> made;
  if (!host_.Factory().CreateService(GuidToString(INDSBManager::IID), INDSBManager::IID, made.put()))
    throw Exception(u"the library offers no annual declaration service");
  ndsb_ = made.try_as<INDSBManager>();
  if (!ndsb_) throw Exception(u"the annual declaration service answers no declaration interface");
  ndsb_->GetErrorInfo(ndsbErrors_.put());

  // Init builds and saves a year that has nothing stored, and matches a stored one with the
  // assessment information: 1 when the assessment changed, with the notice in the messages.
  const bool built = !Stored("ZEV_SCJY_NDSB_TZZXX", ndqq_, ndqz_);
  const int32_t result = ndsb_->Init(ndqq_, ndqz_);
  if (result < 0) AnnualFailed(built ? "annual-open (building from the assessment information)" : "annual-open");
  std::vector<std::string> notices;
  for (const auto& [isHint, code, text] : TRefHost::Entries(ndsbErrors_.get()))
    if (!TerminalText(text).empty()) notices.push_back(TerminalText(text));
  // Init saved a year it built before the user entered anything: a year whose enterprise row
  // holds no amount, built now, built by an earlier open or rebuilt for a changed assessment,
  // takes the sample's entries. One that was entered keeps what it holds.
  ComPtr<INDSBQYItem> qy;
  ndsb_->GetNDSBQYItem(qy.put());
  if (HoldsNoAmount(*qy)) AnnualEnter();
  yearOpened_ = true;
  std::fprintf(out_, "%s%syear %s to %s: %zu investors, %s\n", ToAnsi(title_).c_str(), title_.empty() ? "" : ", ",
               ToAnsi(ndqq_).c_str(), ToAnsi(ndqz_).c_str(), AnnualInvestors().size(),
               built ? "built from the assessment information" : "stored in the database");
  for (const std::string& n : notices) std::fprintf(out_, "  notice: %s\n", n.c_str());
}

void TSession::AnnualEnter() {
  if (!Has("annual-entries.json")) return;
  ComPtr<ISuperObject> entries = ReadJsonFixture(File("annual-entries.json"));
  const auto text = [](ISuperObject* o, const char16_t* key) {
    const ComPtr<ISuperObject> v = o ? o->Get(key) : nullptr;
    return v ? v->AsString() : WideString();
  };
  // Every member of `values` but the person's key into the property of its name.
  const auto fill = [&](IBusinessObject& row, ISuperObject* values, const std::string& what) {
    for (int32_t i = 0; values && i < values->MemberCount(); ++i) {
      const WideString name = values->MemberName(i);
      if (name == u"NSRID" && what != "an investor row") continue;
      if (!row.HasProp(name)) throw Exception(ToWide("annual-entries.json: " + what + " has no field " + ToAnsi(name)));
      row.SetPropTextByName(name, text(values, name.c_str()));
    }
  };
  const auto service = [&](const TGUID& iid, const char* what) {
    ComPtr<IInterface> made;
    if (!host_.Factory().CreateService(GuidToString(iid), iid, made.put()))
      throw Exception(ToWide(std::string("the library offers no ") + what + " service"));
    return made;
  };

  ComPtr<INDSBQYItem> qy;
  ndsb_->GetNDSBQYItem(qy.put());
  fill(*qy, entries->Get(u"enterprise").get(), "the enterprise row");

  ComPtr<INDSBTZZItems> items;
  ndsb_->GetNDSBTZZItems(items.put());
  const ComPtr<ISuperObject> investors = entries->Get(u"investors");
  for (int32_t i = 0; investors && i < investors->MemberCount(); ++i) {
    ComPtr<INDSBTZZItem> row;
    items->FindByNSRID(investors->MemberName(i), row.put());
    if (row && !row->SBLock()) fill(*row, investors->Get(investors->MemberName(i)).get(), "an investor row");
  }
  // The rows of each schedule entry: the investor it belongs to, unlocked, or nil.
  const auto investorOf = [&](ISuperObject* e) {
    ComPtr<INDSBTZZItem> row;
    items->FindByNSRID(text(e, u"NSRID"), row.put());
    if (row && row->SBLock()) row = nullptr;
    return row;
  };

  const ComPtr<IJMSXManager> reductions = service(IJMSXManager::IID, "reductions").try_as<IJMSXManager>();
  if (!reductions) throw Exception(u"the reductions service answers no reductions interface");
  // Each entry of `key` as a new row of a person's schedule (made by `make` of `manager`),
  // appended to its investor's rows of that schedule under the year and report kind 2.
  const auto addRows = [&]<class IManager, class IMaker, class IRows, class IRow>(
                           const char16_t* key, const ComPtr<IManager>& manager, void (IMaker::*make)(IRow**),
                           void (INDSBTZZItem::*rowsOf)(IRows**), const char* what) {
    const ComPtr<ISuperObject> list = entries->Get(key);
    for (int32_t i = 0; list && i < list->Length(); ++i) {
      const ComPtr<ISuperObject> e = list->At(i);
      const ComPtr<INDSBTZZItem> row = investorOf(e.get());
      ComPtr<IRows> rows;
      if (row) (row.get()->*rowsOf)(rows.put());
      if (!rows) continue;
      ComPtr<IRow> added;
      (manager.get()->*make)(added.put());
      added->SetNSRID(text(e.get(), u"NSRID"));
      added->SetBBLB(2);
      added->SetSKSSQQ(ndqq_);
      added->SetSKSSQZ(ndqz_);
      fill(*added, e.get(), what);
      rows->Add(added.get());
    }
  };
  addRows(u"reductions", reductions, &IJMSXManager::NewJMSXItem, &INDSBTZZItem::GetJMSXItems, "a reduction row");
  const ComPtr<ISuperObject> treaties = entries->Get(u"treaties");
  for (int32_t i = 0; treaties && i < treaties->Length(); ++i) {
    const ComPtr<ISuperObject> t = treaties->At(i);
    const ComPtr<INDSBTZZItem> row = investorOf(t.get());
    if (!row) continue;
    ComPtr<ISSXDItem> treaty;
    row->GetSSXDItem(treaty.put());
    if (!treaty) {
      reductions->NewSSXDItem(treaty.put());
      row->SetSSXDItem(treaty.get());
    }
    fill(*treaty, t.get(), "a treaty row");
  }
  // An insurance service, had only when the entries hold rows of its kind.
  const auto insurer = [&]<class IManager>(const char16_t* key, const char* what, IManager*) {
    const ComPtr<ISuperObject> list = entries->Get(key);
    if (!list || list->Length() == 0) return ComPtr<IManager>();
    ComPtr<IManager> manager = service(IManager::IID, what).template try_as<IManager>();
    if (!manager) throw Exception(ToWide(std::string("the ") + what + " service answers no insurance interface"));
    return manager;
  };
  if (const auto health = insurer(u"healthInsurance", "health insurance", static_cast<ISYJKBXManager*>(nullptr)))
    addRows(u"healthInsurance", health, &ISYJKBXManager::NewSYJKBXItem, &INDSBTZZItem::GetSYJKBXItems,
            "a health insurance row");
  if (const auto pension = insurer(u"pensionInsurance", "pension insurance", static_cast<ISYYLBXManager*>(nullptr)))
    addRows(u"pensionInsurance", pension, &ISYYLBXManager::NewSYYLBXItem, &INDSBTZZItem::GetSYYLBXItems,
            "a pension insurance row");
  MarkAnnualChanged();
}

void TSession::AnnualLoss() {
  // The current year's line repeats the income after the tax adjustments, which the
  // calculation works out from the income statement.
  if (ndsb_->CalculateTax() != 0) AnnualFailed("annual-loss (calculating the enterprise's income)");
  ComPtr<INDSBQYItem> qy;
  ndsb_->GetNDSBQYItem(qy.put());
  const bool prefilled = !Stored("ZEV_SCJY_MBYQNDKCFB", ndqq_, ndqz_);
  ComPtr<IMBYQNDKSItems> lines;
  if (ndsb_->DoLoadMBYQNDKCFromDB(lines.put(), Progress()) != 0) AnnualFailed("annual-loss");
  // On a prefilled schedule the user enters the losses of earlier years made up this year (the
  // sample's annual-entries.json: {"lossMadeUp": {YEAR: AMOUNT...}}).
  if (prefilled && Has("annual-entries.json")) {
    const ComPtr<ISuperObject> madeUp = ReadJsonFixture(File("annual-entries.json"))->Get(u"lossMadeUp");
    for (int32_t i = 0; madeUp && i < lines->GetCount(); ++i) {
      ComPtr<IMBYQNDKSItem> line;
      lines->GetItem(i, line.put());
      WideString year;
      if (line) line->GetMBND(year);
      if (const ComPtr<ISuperObject> amount = line ? madeUp->Get(year) : nullptr)
        line->SetPropTextByName(u"BNDSDMBYQKSE", amount->AsString());
    }
    lines->CalculateAll(0);
  }
  const int32_t checked = ndsb_->CheckMBYQNDKS(lines.get());
  if (checked < 0) AnnualFailed("annual-loss (checking the schedule)");
  qy->SetMBYQNDKSItems(lines.get());
  ComPtr<IMBYQNDKSItem> current;
  lines->FindCurrentYearItem(current.put());
  if (current) qy->SetYQNDKS(current->GetBNDSDMBYQKSE());
  MarkAnnualChanged();
  std::fprintf(out_, "loss make-up schedule of %s: %d lines; loss made up this year %s\n",
               ToAnsi(ndqq_.substr(0, 4)).c_str(), lines->GetCount(), Amount(qy->GetYQNDKS()).c_str());
  PrintLossSchedule(lines.get());
  if (checked == 1) PrintAnnualMessages(true);
}

void TSession::PrintLossSchedule(IMBYQNDKSItems* lines) {
  std::vector<std::vector<std::string>> rows{{"line", "year", "caption", "income after adjustments", "loss",
                                              "loss to make up", "made up this year", "carried forward", "counts"}};
  for (int32_t i = 0; lines && i < lines->GetCount(); ++i) {
    ComPtr<IMBYQNDKSItem> l;
    lines->GetItem(i, l.put());
    if (!l) continue;
    WideString ndlx, mbnd, ndmc, sfkt;
    l->GetNDLX(ndlx);
    l->GetMBND(mbnd);
    l->GetNDMC(ndmc);
    l->GetSFKT(sfkt);
    rows.push_back({ToAnsi(ndlx), ToAnsi(mbnd), ToAnsi(ndmc), Amount(l->GetNSTZHSD()), Amount(l->GetDNKSE()),
                    Amount(l->GetDNDMBKSE()), Amount(l->GetBNDSDMBYQKSE()), Amount(l->GetKJZYHNDMBKSE()),
                    sfkt == u"0" ? "no" : "yes"});
  }
  PrintTable(out_, rows, {false, false, false, true, true, true, true, true, false});
}

void TSession::AnnualPrefill() {
  for (const ComPtr<INDSBTZZItem>& row : ChosenAnnualInvestors()) {
    if (row->SBLock()) continue;
    WideString nsrid;
    row->GetNSRID(nsrid);
    const std::string who = " of investor " + ToAnsi(nsrid);
    struct TPrefill {
      int32_t (INDSBManager::*Fill)(INDSBTZZItem*, IProgressView*);
      const char* What;
    };
    for (const TPrefill& p : {TPrefill{&INDSBManager::FillZxfjkc, "special additional deductions"},
                              TPrefill{&INDSBManager::FillGrylj, "personal pension"},
                              TPrefill{&INDSBManager::FillTZDK, "investment deduction"}}) {
      if (((*ndsb_).*p.Fill)(row.get(), Progress()) != 0)
        AnnualFailed(std::string("annual-prefill (") + p.What + who + ")");
      for (const auto& [isHint, code, text] : TRefHost::Entries(ndsbErrors_.get()))
        if (!TerminalText(text).empty()) std::fprintf(out_, "  %s: %s\n", p.What, TerminalText(text).c_str());
    }
    if (row->GetUPDATESTATUS() == 0) row->SetUPDATESTATUS(1);
    std::fprintf(out_, "prefilled %s: special additional deductions %s, personal pension %s, investment deduction %s\n",
                 ToAnsi(nsrid).c_str(), Amount(row->GetZXFJKCHJ()).c_str(), Amount(row->GetYFQDDQTKC_GRYLJ()).c_str(),
                 Amount(row->GetTZDK()).c_str());
  }
}

void TSession::AnnualDownload() {
  ComPtr<INDSBTZZItems> items;
  ndsb_->GetNDSBTZZItems(items.put());
  if (ndsb_->QueryGdrcBmd(u"", items.get(), Progress()) != 0) AnnualFailed("annual-download (talent white list)");
  for (const ComPtr<INDSBTZZItem>& row : AnnualInvestors()) {
    if (row->SBLock()) continue;
    WideString nsrid;
    row->GetNSRID(nsrid);
    if (ndsb_->DownloadSCJYAJMSX(row.get(), Progress()) != 0)
      AnnualFailed("annual-download (relief items of investor " + ToAnsi(nsrid) + ")");
  }
  if (ndsb_->DownloadGZQXX(ndqq_, ndqz_, items.get(), true, Progress()) != 0)
    AnnualFailed("annual-download (halved levy of converted businesses)");
  if (ndsb_->DownloadYJXX(ndqq_, ndqz_, items.get(), Progress()) != 0) AnnualFailed("annual-download (prepaid tax)");
  if (ndsb_->DownloadMBYQNDKSSX(Progress()) != 0) AnnualFailed("annual-download (loss make-up limit)");
  MarkAnnualChanged();
  ComPtr<INDSBQYItem> qy;
  ndsb_->GetNDSBQYItem(qy.put());
  std::fprintf(out_,
               "downloaded the talent white list, relief items, halved levy, prepaid tax and loss limit (%s) of %zu "
               "investors\n",
               Amount(qy->GetMBYQNDKSSX()).c_str(), AnnualInvestors().size());
}

void TSession::AnnualCalculate() {
  if (ndsb_->CalculateTax() != 0) AnnualFailed("annual-calc");
  MarkAnnualChanged();
  std::fprintf(out_, "calculated the annual tax of the investors\n");
}

void TSession::AnnualCheck() {
  const int32_t result = ndsb_->CheckNDSBData();
  const bool clean = result == 0 && TRefHost::Entries(ndsbErrors_.get()).empty();
  std::fprintf(out_, "annual-check:%s\n", clean ? " every check passes" : result == 4 ? " confirm the hints" : "");
  if (result != 0 && result != 4) AnnualFailed("annual-check");
  // 4: the messages are questions the user confirms, the hint file among them.
  PrintAnnualMessages(result == 4);
}

void TSession::AnnualSave() {
  if (options_.FailStatement > 0) db_->FailStatement(options_.FailStatement);
  if (ndsb_->SaveNDSBData() != 0) AnnualFailed("annual-save");
  std::fprintf(out_, "saved the annual declaration into %s\n", AbsolutePath(options_.Database).c_str());
}

void TSession::AnnualExport() {
  const std::string dir = AbsolutePath(
      options_.OutDir.empty() ? fs::path(AbsolutePath(options_.Database)).parent_path().string() : options_.OutDir);
  for (const ComPtr<INDSBTZZItem>& row : ChosenAnnualInvestors()) {
    WideString nsrid;
    row->GetNSRID(nsrid);
    const std::string path = dir + "/formB_" + ToAnsi(nsrid) + "_" + ToAnsi(ndqq_.substr(0, 4)) + ".xlsx";
    if (ndsb_->ExportNDSBData(ToWide(path), row.get(), nullptr) != 0 || !fs::exists(path))
      AnnualFailed("annual-export of investor " + ToAnsi(nsrid));
    std::fprintf(out_, "workbook: %s\n", path.c_str());
  }
}

void TSession::AnnualCorrect(bool undo) {
  ComPtr<INDSBTZZItems> chosen;
  ndsb_->NewNDSBTZZItems(chosen.put());
  AskBeforeCorrecting(
      out_, ChosenAnnualInvestors(), *chosen, ndsbErrors_.get(),
      [&](INDSBTZZItem* row) {
        return undo ? ndsb_->CheckCanRollBackGZForTZZItem(row) : ndsb_->CheckCanRunGZForTZZItem(row);
      },
      [&](INDSBTZZItem&) { AnnualFailed(undo ? "annual-undo" : "annual-correct"); });
  const int32_t result = undo ? ndsb_->RollBackGZ(chosen.get(), Progress()) : ndsb_->RunGZ(chosen.get(), Progress());
  if (result != 0) AnnualFailed(undo ? "annual-undo" : "annual-correct");
  std::fprintf(out_, "%s the annual correction of %d investors\n", undo ? "undid" : "started", chosen->GetCount());
  // The declaration as it now stands in the database, records included.
  if (ndsb_->LoadNDSBData(ndqq_, ndqz_) != 0)
    AnnualFailed(undo ? "annual-undo (reopening the year)" : "annual-correct (reopening the year)");
}

void TSession::PrintAnnualInvestors() {
  std::vector<std::vector<std::string>> rows{{"investor", "name", "share", "income share", "deductions",
                                              "taxable income", "rate", "tax", "reliefs", "prepaid tax", "tax due",
                                              "status"}};
  ComPtr<INDSBQYItem> qy;
  ndsb_->GetNDSBQYItem(qy.put());
  Currency income, deductions, ynssde, ynse, jmse, yyjse, ybtse;
  for (const ComPtr<INDSBTZZItem>& r : AnnualInvestors()) {
    WideString nsrid, name;
    r->GetNSRID(nsrid);
    ComPtr<INsrItem> person;
    host_.TaxNsr().FindNsrByNSRID(nsrid, person.put());
    if (person) person->GetXM(name);
    // The investor's share of the income after the tax adjustments and the loss made up.
    const Currency share = ((qy->GetNSTZHSD() - qy->GetYQNDKS()) * r->GetFPBL() / 100).RoundTo(2);
    const Currency deducted = r->GetYXKCDGRFYJQTKC() + r->GetTZDK() + r->GetZYKCDGRJZZC();
    const int32_t sbzt = r->GetSBZT();
    const char* status = sbzt == 4           ? (r->GetSBLX() == 1 ? "correction declared" : "declared")
                         : sbzt == 2         ? "awaiting answer"
                         : r->GetSBLX() == 1 ? "correcting"
                                             : "";
    rows.push_back({ToAnsi(nsrid), ToAnsi(name), Percent(r->GetFPBL() / 100), Amount(share), Amount(deducted),
                    Amount(r->GetYNSSDE()), Percent(r->GetSL()), Amount(r->GetYNSE()), Amount(r->GetJMSE()),
                    Amount(r->GetYYJSE()), Amount(r->GetYBTSE()), status});
    income += share;
    deductions += deducted;
    ynssde += r->GetYNSSDE();
    ynse += r->GetYNSE();
    jmse += r->GetJMSE();
    yyjse += r->GetYYJSE();
    ybtse += r->GetYBTSE();
  }
  rows.push_back({"total", "", "", Amount(income), Amount(deductions), Amount(ynssde), "", Amount(ynse), Amount(jmse),
                  Amount(yyjse), Amount(ybtse), ""});
  std::fprintf(out_,
               "\nannual declaration %s: income %s, costs %s, profit %s, income after adjustments %s, loss made up "
               "%s\n",
               ToAnsi(ndqq_.substr(0, 4)).c_str(), Amount(qy->GetSRZE()).c_str(), Amount(qy->GetCBFYZE()).c_str(),
               Amount(qy->GetLRZE()).c_str(), Amount(qy->GetNSTZHSD()).c_str(), Amount(qy->GetYQNDKS()).c_str());
  PrintTable(out_, rows, {false, false, true, true, true, true, true, true, true, true, true, false});
  ComPtr<IMBYQNDKSItems> lines;
  qy->GetMBYQNDKSItems(lines.put());
  if (lines && lines->GetCount() > 0) {
    std::fprintf(out_, "\nloss make-up schedule:\n");
    PrintLossSchedule(lines.get());
  }
}

// ---- The holdings report ----

ComPtr<ICYQYXTZQKBGManager> TSession::Report() {
  if (report_) return report_;
  ComPtr<IInterface> made;
  if (!host_.Factory().CreateService(GuidToString(ICYQYXTZQKBGManager::IID), ICYQYXTZQKBGManager::IID, made.put()))
    throw Exception(u"the library offers no holdings report service");
  report_ = made.try_as<ICYQYXTZQKBGManager>();
  if (!report_) throw Exception(u"the holdings report service answers no report interface");
  report_->GetErrorInfo(reportErrors_.put());
  return report_;
}

void TSession::PrintHoldings(ICYQYXTZQKBGItems* items) {
  std::vector<ComPtr<ICYQYXTZQKBGItem>> holdings;
  for (int32_t i = 0; items && i < items->GetCount(); ++i) {
    ComPtr<ICYQYXTZQKBGItem> h;
    items->GetItem(i, h.put());
    if (h) holdings.push_back(h);
  }
  PrintHoldings(holdings);
}

void TSession::PrintHoldings(const std::vector<ComPtr<ICYQYXTZQKBGItem>>& holdings) {
  std::vector<std::vector<std::string>> rows{
      {"serial", "holds", "invested unit", "taxpayer number", "share", "cost", "valid from", "valid to", "changed"}};
  for (const ComPtr<ICYQYXTZQKBGItem>& h : holdings) {
    WideString xh, holds, name, number, from, to, changed;
    h->GetQYXTZXXXH(xh);
    h->GetSFCYQYXTZ(holds);
    h->GetBTZDWMC(name);
    h->GetBTZDWNSRSBH(number);
    h->GetYXQQ(from);
    h->GetYXQZ(to);
    h->GetXGRQ(changed);
    char share[32];
    std::snprintf(share, sizeof share, "%g%%", h->GetCYBL() * 100);
    rows.push_back({ToAnsi(xh), ToAnsi(holds), ToAnsi(name), ToAnsi(number), share, Amount(h->GetCYCB()), ToAnsi(from),
                    ToAnsi(to), ToAnsi(changed)});
  }
  PrintTable(out_, rows, {false, false, false, false, true, true, false, false, false});
}

void TSession::ReportQuery() {
  const ComPtr<ICYQYXTZQKBGManager> report = Report();
  bool holds = false;
  if (report->QuerySFCYQYXTZ(holds, Progress()) != 0) ReportFailed("report-query (whether holdings are held)");
  ComPtr<ICYQYXTZQKBGQueryCondition> condition;
  report->NewCYQYXTZQKBGQueryCondition(condition.put());
  std::string period = options_.ReportPeriod.empty() ? ToAnsi(ndqq_ + u":" + ndqz_) : options_.ReportPeriod;
  condition->SetBGRQQ(ToWide(period.substr(0, period.find(':'))));
  condition->SetBGRQZ(ToWide(period.substr(period.find(':') + 1)));
  ComPtr<ICYQYXTZQKBGItems> items;
  const int32_t result = report->QueryQyxtzxx(items.put(), condition.get(), Progress());
  if (result < 0) ReportFailed("report-query");
  std::fprintf(out_, "holdings report %s: equity investments %s; %d holdings filed\n", period.c_str(),
               holds ? "held" : "not held", items ? items->GetCount() : 0);
  if (result == 1) std::fprintf(out_, "  %s\n", TerminalText(ErrorTextOf(reportErrors_.get())).c_str());
  PrintHoldings(items.get());
}

void TSession::ReportSave(bool change) {
  const char* operation = change ? "report-change" : "report-file";
  if (!Has("holdings.json")) throw Exception(ToWide(std::string(operation) + ": the sample has no holdings.json"));
  const ComPtr<ISuperObject> holdings = ReadJsonFixture(File("holdings.json"));
  const ComPtr<ISuperObject> values = holdings->Get(change ? u"change" : u"file");
  if (!values) throw Exception(ToWide(std::string(operation) + ": holdings.json names no holding"));
  const ComPtr<ICYQYXTZQKBGManager> report = Report();
  ComPtr<ICYQYXTZQKBGItem> holding;
  if (change) {
    // The filed holding as the remote service has it, changed where holdings.json says.
    ComPtr<ICYQYXTZQKBGItems> items;
    if (report->QueryQyxtzxx(items.put(), nullptr, Progress()) != 0) ReportFailed("report-change (querying)");
    const ComPtr<ISuperObject> serial = values->Get(u"QYXTZXXXH");
    const WideString wanted = serial ? serial->AsString() : WideString();
    for (int32_t i = 0; items && i < items->GetCount() && !holding; ++i) {
      ComPtr<ICYQYXTZQKBGItem> h;
      items->GetItem(i, h.put());
      WideString xh;
      if (h) h->GetQYXTZXXXH(xh);
      if (h && xh == wanted) holding = h;
    }
    if (!holding) throw Exception(ToWide("report-change: no filed holding " + ToAnsi(wanted)));
  } else {
    report->NewCYQYXTZQKBGItem(holding.put());
  }
  // The holding's fields by name, through its accessors.
  using TTextSetter = void (ICYQYXTZQKBGItem::*)(const WideString&);
  const std::pair<const char16_t*, TTextSetter> texts[] = {
      {u"QYXTZXXXH", &ICYQYXTZQKBGItem::SetQYXTZXXXH},
      {u"SFCYQYXTZ", &ICYQYXTZQKBGItem::SetSFCYQYXTZ},
      {u"XGRQ", &ICYQYXTZQKBGItem::SetXGRQ},
      {u"YXQQ", &ICYQYXTZQKBGItem::SetYXQQ},
      {u"YXQZ", &ICYQYXTZQKBGItem::SetYXQZ},
      {u"BTZDWZGSWJGDM", &ICYQYXTZQKBGItem::SetBTZDWZGSWJGDM},
      {u"BTZDWNSRSBH", &ICYQYXTZQKBGItem::SetBTZDWNSRSBH},
      {u"BTZDWMC", &ICYQYXTZQKBGItem::SetBTZDWMC},
      {u"BTZDWDJXH", &ICYQYXTZQKBGItem::SetBTZDWDJXH},
  };
  for (int32_t i = 0; i < values->MemberCount(); ++i) {
    const WideString name = values->MemberName(i);
    const WideString value = values->Get(name)->AsString();
    const auto text = std::find_if(std::begin(texts), std::end(texts), [&](const auto& t) { return name == t.first; });
    if (text != std::end(texts)) {
      ((*holding).*(text->second))(value);
    } else if (name == u"CYBL") {
      holding->SetCYBL(std::strtod(ToAnsi(value).c_str(), nullptr));
    } else if (Currency cost; name == u"CYCB" && Currency::TryParse(value, cost)) {
      holding->SetCYCB(cost);
    } else {
      throw Exception(ToWide("holdings.json: a holding has no field " + ToAnsi(name)));
    }
  }
  if (report->SaveQyxtzxx(holding.get(), Progress()) != 0) ReportFailed(operation);
  WideString xh, name;
  holding->GetQYXTZXXXH(xh);
  holding->GetBTZDWMC(name);
  std::fprintf(out_, "%s the holding in %s: serial number %s\n", change ? "changed" : "filed", ToAnsi(name).c_str(),
               ToAnsi(xh).c_str());
  PrintHoldings({holding});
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
    bool printAnnual = false;
    for (const TStep step : options.Steps) {
      switch (ScopeOf(step)) {
        case TScope::None:
          session.Run(step);
          break;
        case TScope::Period:
          // The period is opened once, before the first operation on it.
          if (!session.Opened()) session.Run(TStep::Open);
          if (step != TStep::Open) session.Run(step);
          printTable = true;
          break;
        case TScope::Year:
          if (!session.YearOpened()) session.Run(TStep::AnnualOpen);
          if (step != TStep::AnnualOpen) session.Run(step);
          printAnnual = true;
          break;
      }
    }
    if (printTable) session.PrintInvestors();
    if (printAnnual) session.PrintAnnualInvestors();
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
