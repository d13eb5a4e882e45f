// What the sources of tarnwick-host share (internal to the program): the options, the output,
// the session that holds the library inside the host over the sample and the database, and the
// tables of commands.
//
// The commands come by road: the prepayment declaration (rh_Cli_Prepayment.cpp), the annual
// declaration (rh_Cli_Annual.cpp), the holdings report (rh_Cli_Report.cpp) and the program's own
// (rh_Cli.cpp). Each road is one table of its commands, in the order of the help, from which the
// parser, the help and the steps are made: a new command is one line of its road's table and
// the function it runs.
#pragma once

#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "rh_DataDir.h"
#include "rh_Database.h"
#include "rh_Host.h"
#include "rh_NetManager.h"
#include "rh_Progress.h"

namespace tarnwick::refhost::cli {

namespace fs = std::filesystem;

struct TCommand;
struct TRoad;

// ---- The command line ----

// A command given on the command line, with the road it belongs to.
struct TStep {
  const TRoad* Road;
  const TCommand* Command;
};

struct TOptions {
  std::string Library = PluginPath();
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

std::string AbsolutePath(const std::string& path);

// A text from the data (a person's number, a period) as one part of a file name: every byte
// that could leave the folder or hide in a listing (a slash, a backslash, a dot, a control
// character, a blank) becomes "_", so that a workbook always lands in the folder it was meant for.
std::string FileNamePart(const std::string& text);

// ---- Output ----

// Prints rows of cells as aligned columns; the first `headings` rows are the heading (the form's
// terms, then their English words), underlined. Columns marked in `right` are aligned to the
// right. Control characters of the cells are shown escaped.
void PrintTable(std::FILE* out, std::vector<std::vector<std::string>> rows, const std::vector<bool>& right,
                size_t headings = 1);
// The line before a table of amounts: their unit.
constexpr const char* kAmountUnit = "金额单位：元\n";
std::string Amount(Currency c);
// A rate kept as a fraction, shown in per cent.
std::string Percent(Currency fraction);
WideString ErrorTextOf(IErrorInfo* info);
// A message of the library as lines on a terminal: its line breaks ("\n\r" between the
// entries of a list) as plain "\n", none at either end.
// Its control characters are written as visible escapes (rh_Terminal.h), as every text from the
// data the program prints is.
std::string TerminalText(const WideString& message);
// A text from the data (a name, a title, an identity number) as the terminal shows it.
std::string Shown(const WideString& text);

// An operation that failed: the library's message, or the host's text naming it.
class TOperationFailed : public std::exception {
 public:
  TOperationFailed(const std::string& operation, const WideString& reason);
  const char* what() const noexcept override { return text_.c_str(); }
  // Adds the reason the library wrote into its log during the operation (`logged`, as the
  // terminal shows it) when its message gives none: no message at all, or one that only says
  // what failed.
  void AddLoggedReason(const std::string& logged);

 private:
  std::string operation_;
  std::string message_;  // the library's, on the terminal
  std::string text_;
};

// ---- The session: the library inside the host, over the sample and the database ----

class TSession;

// What a road keeps between its commands (its declaration service, its messages): made by the
// road's first command, released before the library's services end.
class TRoadState {
 public:
  explicit TRoadState(TSession& session);
  virtual ~TRoadState() = default;
  TRoadState(const TRoadState&) = delete;
  TRoadState& operator=(const TRoadState&) = delete;

 protected:
  TSession& s_;
  const TOptions& options_;
  std::FILE* out_;
};

// The sample's title and the periods the program works on.
struct TSampleDates {
  WideString Title;
  WideString SKSSQQ, SKSSQZ;  // the prepayment period
  WideString NDQQ, NDQZ;      // the annual year
};

class TSession {
 public:
  TSession(const TOptions& options, std::FILE* out, std::FILE* err);
  ~TSession();
  TSession(const TSession&) = delete;
  TSession& operator=(const TSession&) = delete;

  // Loads the library's services; with `withSample`, first fills the host from the sample and
  // opens the database.
  void Start(bool withSample);

  const TOptions& Options() const { return options_; }
  std::FILE* Out() const { return out_; }
  TRefHost& Host() { return host_; }
  TLibrary& Library() { return library_; }
  TDatabase& Database() { return *db_; }
  const TSampleDates& Dates() const { return dates_; }
  // A file of the sample folder, and whether the sample has it.
  std::string File(const char* name) const { return folder_ + "/" + name; }
  bool Has(const char* name) const { return fs::exists(File(name)); }
  // What the user enters, from the sample's file `name` (entries.json, annual-entries.json):
  // nil when the sample has none; raises when the file holds no JSON object.
  ComPtr<ISuperObject> Entries(const char* name) const;
  // The folder the workbooks go to.
  std::string OutFolder() const;
  // Whether the database holds rows of `table` for the agent and the period.
  bool Stored(const char* table, const WideString& from, const WideString& to);
  // The progress bar, or nil when none is drawn.
  IProgressView* Progress();

  // The service of `IService` the library registered; raises naming `what` when there is
  // none or it answers no such interface (`answers`).
  template <class IService>
  ComPtr<IService> Service(const char* what, const char* answers) {
    ComPtr<IInterface> made;
    if (!host_.Factory().CreateService(GuidToString(IService::IID), IService::IID, made.put()))
      throw Exception(ToWide(std::string("the library offers no ") + what + " service"));
    ComPtr<IService> service = made.template try_as<IService>();
    if (!service) throw Exception(ToWide(std::string("the ") + what + " service answers no " + answers + " interface"));
    return service;
  }

  // The state of a road, made on first use.
  template <class TState>
  TState& Road() {
    for (const std::unique_ptr<TRoadState>& r : roads_)
      if (auto* state = dynamic_cast<TState*>(r.get())) return *state;
    roads_.push_back(std::make_unique<TState>(*this));
    return static_cast<TState&>(*roads_.back());
  }

 private:
  void OpenSample();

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
  std::string folder_;
  TSampleDates dates_;
  bool started_ = false;
  std::vector<std::unique_ptr<TRoadState>> roads_;
};

// ---- The tables of commands ----

struct TCommand {
  const char* Name;
  void (*Run)(TSession&);  // nil for a command that stands for others
  // Its help: the lines after its name, joined by '\n'.
  const char* Help;
  // What a command that runs nothing of its own stands for: the names of its road's commands.
  std::vector<const char*> StandsFor = {};
};

struct TRoad {
  const char* Heading;  // of its commands in the help
  size_t HelpColumn;    // where the help of each command starts on its line
  std::vector<TCommand> Commands;
  // Opens the road's declaration, once, before the first command on it; the command that runs
  // it does nothing more (nil: nothing to open).
  void (*Open)(TSession&) = nullptr;
  // Prints what the road's declaration holds after the last command (nil: nothing).
  void (*Print)(TSession&) = nullptr;
  // False: the commands need neither the sample nor the database.
  bool NeedsSample = true;
};

const TRoad& PrepaymentRoad();
const TRoad& AnnualRoad();
const TRoad& ReportRoad();

// A road's member function `F` as a table's entry: run on the road's state in the session.
template <class F>
struct TMemberOf;
template <class TState>
struct TMemberOf<void (TState::*)()> {
  using State = TState;
};
template <auto F>
void On(TSession& session) {
  (session.Road<typename TMemberOf<decltype(F)>::State>().*F)();
}

// ---- What both declarations' commands share ----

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
      std::fprintf(out, "  notice: investor %s has been corrected before\n", Shown(nsrid).c_str());
    }
    chosen.Add(row.get());
  }
}

// Whether the figures of a stored declaration were never calculated: income or costs entered,
// but no profit on the enterprise row (`qy`) and no taxable income or tax on any investor the
// calculation works on (those not locked by a declaration); false when there is none.
template <class IQY, class IRow>
bool NeverCalculated(IQY* qy, const std::vector<ComPtr<IRow>>& rows) {
  if (!qy || !qy->GetLRZE().IsZero() || (qy->GetSRZE().IsZero() && qy->GetCBFYZE().IsZero())) return false;
  bool open = false;
  for (const ComPtr<IRow>& row : rows) {
    if (row->SBLock()) continue;
    if (!row->GetYNSSDE().IsZero() || !row->GetYNSE().IsZero()) return false;
    open = true;
  }
  return open;
}

// Refuses `command` on stored figures never calculated: calculating them unasked would rewrite
// what was stored, so the user is told to run `calc` (the road's calculation command) first.
[[noreturn]] void RefuseUncalculated(const std::string& command, const char* calc, Currency income);

// The status column of an investor's row in the investors' table.
template <class IRow>
const char* StatusOf(IRow& row) {
  const int32_t sbzt = row.GetSBZT();
  return sbzt == 4            ? (row.GetSBLX() == 1 ? "correction declared" : "declared")
         : sbzt == 2          ? "awaiting answer"
         : row.GetSBLX() == 1 ? "correcting"
                              : "undeclared";
}

// What the user enters, from the sample's entries: the text of `key` in `o` (empty when either
// is missing).
WideString EntryText(ISuperObject* o, const char16_t* key);
// Every member of `values` (nil: none) but `skip` into the property of its name; raises, naming
// the row (`what`), for a member the row has no property of.
void FillEntries(IBusinessObject& row, ISuperObject* values, const std::string& what, const char16_t* skip = nullptr);

// The name of an investor in the taxpayer register (empty when it holds none).
WideString NameOf(TSession& session, const WideString& nsrid);

}  // namespace tarnwick::refhost::cli
