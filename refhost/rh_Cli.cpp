// The core of tarnwick-host: the command line (the options, parsed in ParseCommandLine and
// described in kHelpOptions; the commands, looked up in the roads' tables), the help made from
// the tables, the output, the session over the sample and the database, and the run of the
// steps. The commands themselves are in the roads' sources (see rh_CliImpl.h).
#include "rh_Cli.h"

#include <getopt.h>
#include <locale.h>
#include <unistd.h>
#include <wchar.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "rh_AppServices.h"
#include "rh_CliImpl.h"
#include "rh_DataDir.h"
#include "rh_Terminal.h"

namespace tarnwick::refhost {

namespace cli {

namespace {

// The application window handle the host hands to the plug-in; any non-zero value will do on a
// platform without windows.
constexpr THandle kHostAppHandle = 0x00010001;

// The program's version, shown by --version.
constexpr const char* kVersion = "0.1.0";

// ---- The program's own commands ----

void ListServices(TSession& session) {
  INamedClassList* list = TRefHost::ClassList();
  const int32_t count = list->GetCount();
  std::FILE* out = session.Out();
  std::fprintf(out, "Service classes registered by %s:\n", session.Library().Path().c_str());
  if (count == 0) std::fprintf(out, "  (none registered)\n");
  for (int32_t i = 0; i < count; ++i) {
    WideString name;
    list->GetName(i, name);
    TClass cls = list->GetClass(i);
    // An entry may have no class, so cls is tested before its name is asked for. The strings
    // ToAnsi returns are temporaries that last until fprintf has returned, so their c_str pointers
    // hold for the call.
    std::fprintf(out, "  %s  %s\n", ToAnsi(name).c_str(), cls ? ToAnsi(cls->ClassName()).c_str() : "(nil)");
  }
}

const TRoad& OwnRoad() {
  // The table is static because steps keep pointers to the road and its commands, and RunSteps
  // tells roads apart by address. NeedsSample is false, so a command line of services alone starts
  // without a sample folder or a database.
  static const TRoad road{
      .Heading = "Other commands:",
      .HelpColumn = 13,
      .Commands = {{"services", ListServices,
                    "Lists the service classes the library registered (and opens no period)."}},
      .NeedsSample = false,
  };
  return road;
}

// Every road, in the order of the help; the declarations' tables are printed in this order too.
std::vector<const TRoad*> Roads() { return {&PrepaymentRoad(), &AnnualRoad(), &ReportRoad(), &OwnRoad()}; }

// ---- The command line ----

// The help before the commands.
constexpr const char* kHelpIntro = R"(usage: tarnwick-host [OPTION...] COMMAND [COMMAND...]

Prepares the declarations of a withholding agent's investors as the desktop client does: the
prepayment declaration of one period, the annual declaration of one year, and the report on the
agent's holdings of equity investments. The built plug-in library is loaded into the reference
host, whose services (the withholding agent, taxpayer register, assessment information, code
tables, company parameters and the recorded replies of the remote service) are filled from a
sample's fixture folder, over an SQLite database file.

The commands run in the order given, each declaration's on the one declaration the program
holds; the period (the year) is opened before the first command on it whatever the commands.
Afterwards the investors' table of each declaration worked on is printed, its columns headed
by the form's terms over English words, amounts in yuan (元): the prepayment's with taxable
income, rate, tax, reliefs, prepaid tax, tax due and status of each investor; the annual
one's with income share, deductions, taxable income, rate, tax, reliefs, prepaid tax, tax due
and status, and the loss make-up schedule's lines.

)";

// The help after the commands: the options (ParseCommandLine), the sample folder, the exit status.
constexpr const char* kHelpOptions = R"(Options:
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
  --version         Shows the program's version and the library it loads.
  --help, -h        Shows this text.

An option's value may follow it (--db FILE) or be joined to it (--db=FILE); options and
commands may come in any order, and "--" ends the options.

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

Examples:
  tarnwick-host --db q2.db run
                    The whole prepayment road of the sample partnership's own period; the
                    workbooks go beside q2.db.
  tarnwick-host --db q2.db --period 2024-01-01:2024-03-31 --investor P002 correct
                    Starts the correction of investor P002 of the first quarter.
  tarnwick-host --db year.db --sample individual-business --out books annual-run
                    The whole annual road of the sample individual business; the form-B
                    workbook goes into the folder books, which must exist.
  tarnwick-host --db year.db --sample individual-business report-query report-file
                    Queries the holdings report of the annual year and files the holdings.

Exit status: 0 on success; 1 when an operation or the start-up fails, with the library's
message (or the host's own, naming the operation) on stderr; 2 for a bad command line.
)";

std::string HelpText() {
  std::string help = kHelpIntro;
  for (const TRoad* road : Roads()) {
    help += std::string(road->Heading) + "\n";
    for (const TCommand& c : road->Commands) {
      std::string lead = std::string("  ") + c.Name;
      // The name is padded to the help column, or by one space when it reaches that far. With
      // column 13, "  services" has 10 characters and gets 3 spaces; a lead of 13 characters would
      // grow to 14 and push its text one column right.
      lead.resize(std::max(road->HelpColumn, lead.size() + 1), ' ');
      // A help text may hold several lines: the first follows the name, and later ones follow
      // blanks of the column's width. A newline at the very end adds no empty line, and a command
      // with an empty help text would not be listed at all.
      for (const char* line = c.Help; *line;) {
        const char* end = std::strchr(line, '\n');
        if (!end) end = line + std::strlen(line);
        help += lead + std::string(line, end) + "\n";
        lead.assign(road->HelpColumn, ' ');
        line = *end ? end + 1 : end;
      }
    }
    help += "\n";
  }
  return help + kHelpOptions;
}

// The command of the name, with its road; a nil command when none is so named.
TStep FindCommand(const std::string& name) {
  // The first match wins, so a name used in two roads would reach the one that comes earlier in
  // Roads(). The vector is a temporary, but it holds pointers, so the step returned points into
  // the road's own table.
  for (const TRoad* road : Roads())
    for (const TCommand& c : road->Commands)
      if (name == c.Name) return {road, &c};
  return {nullptr, nullptr};
}

// A command as the steps it runs.
void AddCommand(const std::string& name, std::vector<TStep>& steps) {
  // Composite commands are expanded depth first: a command with its own Run comes before the parts
  // it stands for. StandsFor must not lead back to the command itself, since the recursion ends
  // only at commands with an empty list. A command named twice is run twice.
  const TStep step = FindCommand(name);
  // This also catches a wrong name inside a StandsFor list. It happens while the command line is
  // parsed, before a session exists.
  if (!step.Command) throw TUsageError("unknown command " + name);
  if (step.Command->Run) steps.push_back(step);
  for (const char* part : step.Command->StandsFor) AddCommand(part, steps);
}

// Whether `text` is a date of the calendar written yyyy-mm-dd.
bool IsDate(const std::string& text) {
  // The length is tested first, so the fixed positions read below all exist.
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  // std::stoi would accept a sign or leading blanks and throw when it finds no digit, so each
  // position must be a digit before the numbers are read.
  for (const size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
    if (text[i] < '0' || text[i] > '9') return false;
  const int year = std::stoi(text.substr(0, 4)), month = std::stoi(text.substr(5, 2)), day = std::stoi(text.substr(8));
  if (year < 1 || month < 1 || month > 12 || day < 1) return false;
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // February gains a day in leap years. 2024-02-29 passes, as 2024 divides by 4 and not by 100,
  // giving 28 + 1 = 29. 1900-02-29 is refused, because 1900 divides by 100 but not by 400, while
  // 2000-02-29 passes.
  return day <= kDays[month - 1] + (month == 2 && leap ? 1 : 0);
}

// A period FROM:TO of two dates, the first not after the second.
std::string PeriodValue(const char* option, const std::string& value) {
  const size_t colon = value.find(':');
  // Without a colon, substr(0, npos) yields the whole text and the second part stays empty. With
  // two colons the second part keeps the extra one and fails IsDate by its length.
  const std::string from = value.substr(0, colon), to = colon == std::string::npos ? "" : value.substr(colon + 1);
  // Comparing the texts gives the order of the dates, because IsDate has already ensured a fixed
  // width with the year first. Equal dates are accepted as a period of one day.
  if (colon == std::string::npos || !IsDate(from) || !IsDate(to) || to < from)
    throw TUsageError(std::string(option) +
                      " needs FROM:TO, two dates yyyy-mm-dd, the first not after the second (not " + value + ")");
  return value;
}

// The options as getopt_long reads them: --name VALUE, --name=VALUE, an unambiguous beginning of
// a name; options and commands in any order; "--" ends the options.
enum : int {
  // The values start above the range of a character, so no long option can be confused with 'h',
  // ':' or '?' in the switch of ParseCommandLine. --help uses 'h' itself and so shares the case of
  // -h.
  kOptLibrary = 256,
  kOptDb,
  kOptSample,
  kOptPeriod,
  kOptYear,
  kOptReportPeriod,
  kOptInvestor,
  kOptOut,
  kOptStored,
  kOptProgress,
  kOptNoProgress,
  kOptFailStatement,
  kOptVersion,
};
// Each row has a null flag pointer, which makes getopt_long return the last field as its result.
// The row of zeros marks the end of the table and must stay last.
constexpr option kLongOptions[] = {
    {"library", required_argument, nullptr, kOptLibrary},
    {"db", required_argument, nullptr, kOptDb},
    {"sample", required_argument, nullptr, kOptSample},
    {"period", required_argument, nullptr, kOptPeriod},
    {"year", required_argument, nullptr, kOptYear},
    {"report-period", required_argument, nullptr, kOptReportPeriod},
    {"investor", required_argument, nullptr, kOptInvestor},
    {"out", required_argument, nullptr, kOptOut},
    {"stored", no_argument, nullptr, kOptStored},
    {"progress", no_argument, nullptr, kOptProgress},
    {"no-progress", no_argument, nullptr, kOptNoProgress},
    {"fail-statement", required_argument, nullptr, kOptFailStatement},
    {"version", no_argument, nullptr, kOptVersion},
    {"help", no_argument, nullptr, 'h'},
    {nullptr, 0, nullptr, 0},
};

// What the command line asks for: the steps to run (in `o`), the help or the version.
enum class TAsked { Steps, Help, Version };

// Arguments are handled strictly from left to right, and help or version returns at once. An
// unknown command before --help is therefore still refused, while whatever follows --help is not
// looked at. A TUsageError can leave o partly filled.
TAsked ParseCommandLine(int argc, char** argv, TOptions& o) {
  opterr = 0;  // the program words its own refusals
  optind = 0;  // getopt_long starts afresh
  for (;;) {
    // The index where this call starts reading is kept, since getopt_long moves optind on. It
    // serves the error texts and the test for "--". On the first pass optind is 0, and the first
    // argument is number 1.
    const int at = optind ? optind : 1;
    // The '+' stops the scan at the first argument that is no option, so argv is not reordered and
    // the loop takes the commands itself. The ':' makes a missing value come back as ':' rather
    // than '?'.
    const int c = getopt_long(argc, argv, "+:h", kLongOptions, nullptr);
    if (c == -1) {
      // A command; the options go on after it, up to "--".
      if (optind >= argc) break;
      // getopt_long steps over "--" before it answers -1, so "--" then stands just before optind.
      // The comparison with `at` makes sure this call consumed it: in "--db -- run" the "--" is
      // the value of --db, at is 3 and optind - 1 is 2, so run is read as an ordinary command and
      // options may still follow.
      if (std::strcmp(argv[optind - 1], "--") == 0 && optind - 1 >= at) {
        for (int i = optind; i < argc; ++i) AddCommand(argv[i], o.Steps);
        break;
      }
      // The command is stepped over by hand; otherwise the next call would stop at the same
      // argument again.
      AddCommand(argv[optind++], o.Steps);
      continue;
    }
    const std::string given = at < argc ? argv[at] : "";
    // optarg is null for options that take no value, and a std::string must not be built from a
    // null pointer.
    const std::string value = optarg ? optarg : "";
    switch (c) {
      case 'h':
        return TAsked::Help;
      case kOptVersion:
        return TAsked::Version;
      case ':':
        throw TUsageError("option " + given.substr(0, given.find('=')) + " needs a value");
      // '?' stands for more than an unknown name: it also comes for an ambiguous beginning, such
      // as --p for --period and --progress, and for a value joined to an option that takes none.
      case '?':
        throw TUsageError("unknown option " + given);
      case kOptLibrary:
        o.Library = value;
        break;
      case kOptDb:
        o.Database = value;
        break;
      case kOptSample:
        o.Sample = value;
        break;
      case kOptPeriod:
        // The full name is passed in because the user may have typed a shortened form. When the
        // option is repeated the last value stands, unlike --investor, which collects its values.
        o.Period = PeriodValue("--period", value);
        break;
      case kOptYear:
        // Exactly four digits are needed because OpenSample builds dates by appending "-01-01" and
        // "-12-31" to this text.
        if (value.size() != 4 || value.find_first_not_of("0123456789") != std::string::npos || value == "0000")
          throw TUsageError("--year needs a year of four digits");
        o.Year = value;
        break;
      case kOptReportPeriod:
        o.ReportPeriod = PeriodValue("--report-period", value);
        break;
      case kOptInvestor:
        o.Investors.push_back(value);
        break;
      case kOptOut:
        o.OutDir = value;
        break;
      case kOptStored:
        o.Stored = true;
        break;
      case kOptProgress:
        o.Progress = true;
        break;
      case kOptNoProgress:
        // Of --progress and --no-progress the later one wins. When neither is given the option
        // stays unset, and TSession::Progress decides by whether the error stream is a terminal.
        o.Progress = false;
        break;
      case kOptFailStatement: {
        char* end = nullptr;
        const long v = std::strtol(value.c_str(), &end, 10);
        // *end is non-zero when something follows the digits, as in 12x. The upper bound must be
        // tested before the cast to int32_t, which would otherwise change a larger number.
        if (value.empty() || *end || v < 1 || v > INT32_MAX) throw TUsageError("--fail-statement needs a count from 1");
        o.FailStatement = static_cast<int32_t>(v);
        break;
      }
      default:
        throw TUsageError("unknown option " + given);
    }
  }
  if (o.Steps.empty()) throw TUsageError("no command given");
  return TAsked::Steps;
}

// A sample named without a slash is one of the project's own.
std::string SampleFolder(const std::string& sample) {
  // A slash anywhere makes it a path, so a folder in the current directory is given as ./mine.
  // Nothing is put between DataFolder() and "samples/", so DataFolder() has to end with a slash.
  if (sample.find('/') != std::string::npos) return sample;
  return DataFolder() + "samples/" + sample;
}

// ---- Output ----

// The columns a text takes on a terminal, character by character as wcwidth counts them in
// UTF-8 (East Asian wide characters take two, those of the supplementary planes too; combining
// marks none). A character wcwidth does not know takes one.
size_t DisplayWidth(const std::string& utf8) {
  // The locale is made once and kept for the life of the program. Where the system has no C.UTF-8,
  // newlocale gives null, and the characters are then read in the locale already in force.
  static const locale_t kUtf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
  // uselocale changes the locale of the calling thread alone. Both mbrtowc and wcwidth depend on
  // it, so the old one is put back only after the loop, and the loop must not gain an early
  // return.
  const locale_t previous = kUtf8 ? uselocale(kUtf8) : nullptr;
  size_t width = 0;
  std::mbstate_t state{};
  for (size_t at = 0; at < utf8.size();) {
    wchar_t c = 0;
    const size_t used = std::mbrtowc(&c, utf8.data() + at, utf8.size() - at, &state);
    // mbrtowc reports an invalid or cut-off sequence as (size_t)-1 or (size_t)-2, both larger than
    // the bytes left. The conversion state is reset, as it is unusable after an error, and moving
    // on by one byte guarantees that the loop ends.
    if (used == 0 || used > utf8.size() - at) {  // a NUL, or no character here: one column
      state = {};
      ++at;
      ++width;
      continue;
    }
    const int w = wcwidth(c);
    // wcwidth answers -1 for a character it cannot place; added to an unsigned sum, that would
    // make the width shrink. For "元a" the sum is 2 + 1 = 3, although the text has 4 bytes.
    width += w < 0 ? 1 : static_cast<size_t>(w);
    at += used;
  }
  if (previous) uselocale(previous);
  return width;
}

std::string Padded(const std::string& text, size_t width, bool right) {
  const size_t w = DisplayWidth(text);
  // The comparison guards the unsigned subtraction: a text wider than the column gets no fill and
  // is not cut. "元" in a column of 5 gets 3 blanks, where printf's own padding would count its 3
  // bytes and add 2.
  const std::string fill(w < width ? width - w : 0, ' ');
  return right ? fill + text : text + fill;
}

// The reason in the last error line the library logged after its `from`-th line: the text it
// gives after the message (the database's own words, such as "database is locked"), else the
// message without the method it names.
std::string LoggedReason(const TDebugger& debugger, size_t from) {
  const std::vector<TLogLine>& lines = debugger.Lines();
  // The search runs backwards for the newest error. i stays one above the index, so the unsigned
  // counter cannot pass below zero, and nothing is searched when no line was added after `from`.
  for (size_t i = lines.size(); i > from; --i) {
    const TLogLine& line = lines[i - 1];
    if (line.kind != TLogLine::Kind::ErrorA && line.kind != TLogLine::Kind::ErrorW) continue;
    WideString reason = line.extra.empty() ? line.text : line.extra;
    // The bracketed method name is cut from the message only, never from the extra text: "[Open]no
    // table" becomes "no table".
    if (line.extra.empty() && !reason.empty() && reason[0] == u'[' && reason.find(u']') != WideString::npos)
      reason = reason.substr(reason.find(u']') + 1);
    return TerminalText(reason);
  }
  return {};
}

// Runs the steps in their order, each road's declaration opened before its first step, then
// prints the declarations worked on.
void RunSteps(TSession& session, const std::vector<TStep>& steps) {
  std::vector<const TRoad*> worked;
  for (const auto& [road, command] : steps) {
    const bool opened = std::find(worked.begin(), worked.end(), road) != worked.end();
    // The length of the log before the step is noted, so that a failure is explained by lines this
    // step logged and not by an older error.
    const size_t logged = session.Host().Debugger().Lines().size();
    try {
      if (road->Open && !opened) road->Open(session);
      // A command whose Run is the road's Open has nothing left to do here: the line above has
      // just opened the road, or an earlier step did. Running it again would open the declaration
      // a second time.
      if (command->Run != road->Open) command->Run(session);
    } catch (TOperationFailed& failed) {
      // The exception is caught by reference and passed on with a bare throw, so the caller
      // receives the same object with the reason added. Other exceptions pass through unchanged.
      failed.AddLoggedReason(LoggedReason(session.Host().Debugger(), logged));
      throw;
    }
    if (!opened) worked.push_back(road);
  }
  // This is reached only when every step has succeeded; a failing step leaves the function before
  // any table is printed.
  for (const TRoad* road : Roads())
    if (road->Print && std::find(worked.begin(), worked.end(), road) != worked.end()) road->Print(session);
}

}  // namespace

std::string FileNamePart(const std::string& text) {
  std::string part = text;
  for (char& c : part) {
    const auto byte = static_cast<unsigned char>(c);
    // Bytes from 0x80 up are parts of UTF-8 characters and are kept, so Chinese names survive
    // whole. The cast to unsigned char matters where char is signed, as those bytes would be
    // negative. Dots and slashes are replaced: "a/b.c" becomes "a_b_c", so different texts can
    // give the same part.
    const bool kept = byte >= 0x80 || (byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') ||
                      (byte >= 'a' && byte <= 'z') || c == '-' || c == '_';
    if (!kept) c = '_';
  }
  return part.empty() ? std::string("_") : part;
}

std::string AbsolutePath(const std::string& path) {
  std::error_code ec;
  // The path need not exist, and symbolic links are not resolved: "books/../q2.db" simply becomes
  // q2.db in the current folder. If the current folder cannot be determined, the path comes back
  // as it was given.
  const fs::path p = fs::absolute(path, ec);
  return ec ? path : p.lexically_normal().string();
}

void PrintTable(std::FILE* out, std::vector<std::vector<std::string>> rows, const std::vector<bool>& right,
                size_t headings) {
  // The cells hold names from the data.
  for (auto& row : rows)
    for (std::string& cell : row) cell = EscapeForTerminal(cell);
  // The size of `right` fixes the number of columns: cells beyond it are not printed, and shorter
  // rows are allowed. The widths are measured after the escaping above, because escaping can
  // change the length of a cell.
  std::vector<size_t> widths(right.size(), 0);
  for (const auto& row : rows)
    for (size_t c = 0; c < row.size() && c < widths.size(); ++c) widths[c] = std::max(widths[c], DisplayWidth(row[c]));
  for (size_t r = 0; r < rows.size(); ++r) {
    std::string line;
    for (size_t c = 0; c < rows[r].size() && c < widths.size(); ++c)
      line += (c ? "  " : "") + Padded(rows[r][c], widths[c], right[c]);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    std::fprintf(out, "%s\n", line.c_str());
    // The rule goes under the last heading row; with headings at 0 no rule is drawn.
    if (r + 1 == headings) {
      size_t total = 0;
      for (size_t w : widths) total += w;
      // Two blanks stand between columns, so widths 4, 6 and 3 give 13 + 2 * 2 = 17 dashes. At
      // least one column is needed here, since the subtraction is unsigned.
      std::fprintf(out, "%s\n", std::string(total + 2 * (widths.size() - 1), '-').c_str());
    }
  }
}

std::string Amount(Currency c) { return c.ToAnsiText(2); }

std::string Percent(Currency fraction) {
  // Zeros are dropped below only behind a decimal point, as a plain 100 would otherwise shrink to
  // 1. A fraction of 0 gives 0.00 and is shown as 0%.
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

std::string TerminalText(const WideString& message) {
  std::string t;
  for (const char c : ToAnsi(message))
    if (c != '\r') t += c;
  // Carriage returns are gone by now, so trimming line feeds at both ends is enough. CR LF A CR LF
  // B CR LF ends as A and B on two lines. A text of nothing but line ends becomes empty, which
  // TOperationFailed treats as no message.
  const size_t first = t.find_first_not_of('\n');
  if (first == std::string::npos) return {};
  return EscapeForTerminal(t.substr(first, t.find_last_not_of('\n') - first + 1), TLineBreaks::Keep);
}

std::string Shown(const WideString& text) { return EscapeForTerminal(ToAnsi(text)); }

// text_ is built from message_, and members are initialised in the order of their declaration, so
// message_ has to be declared before text_ in the class.
TOperationFailed::TOperationFailed(const std::string& operation, const WideString& reason)
    : operation_(operation),
      message_(TerminalText(reason)),
      text_(operation + " failed: " +
            (message_.empty() ? std::string("the library answered the failure without a message") : message_)) {}

void TOperationFailed::AddLoggedReason(const std::string& logged) {
  // A reason the message already contains is not repeated. The comparison works because
  // LoggedReason passes its text through TerminalText, just as the constructor does with the
  // message.
  if (logged.empty() || message_.find(logged) != std::string::npos) return;
  // A message that names its cause goes on after what failed ("失败，失败原因为[…]").
  constexpr std::string_view kFailed = "失败。";
  // Only an empty message, or one that ends in the bare words for "failed", leaves room for the
  // log's reason. The size test keeps the unsigned subtraction from wrapping on a shorter message.
  const bool namesNoCause =
      message_.empty() || (message_.size() >= kFailed.size() &&
                           message_.compare(message_.size() - kFailed.size(), kFailed.size(), kFailed) == 0);
  if (!namesNoCause) return;
  // Only text_ is rebuilt and message_ stays as it was, so a second call would replace the added
  // reason rather than append another.
  text_ = operation_ + " failed: " + (message_.empty() ? logged : message_ + " (the library's log: " + logged + ")");
}

void RefuseUncalculated(const std::string& command, const char* calc, Currency income) {
  // This function never returns normally. calc is the name of the command to run first; "calc"
  // itself selects the word period, and any other name selects year. It is turned into a
  // std::string because comparing two char pointers would compare addresses.
  throw Exception(ToWide(command + ": the figures of the " + (std::string(calc) == "calc" ? "period" : "year") +
                         " stored in the database were never calculated (profit 0.00 beside income " + Amount(income) +
                         "): run " + calc + " first, as in: tarnwick-host " + calc + " " + command));
}

WideString EntryText(ISuperObject* o, const char16_t* key) {
  // A null object and a missing key both give an empty text, so the caller cannot tell a missing
  // entry from an empty one.
  const ComPtr<ISuperObject> v = o ? o->Get(key) : nullptr;
  return v ? v->AsString() : WideString();
}

void FillEntries(IBusinessObject& row, ISuperObject* values, const std::string& what, const char16_t* skip) {
  // A null `values` means there are no entries and leaves the row untouched, which lets a caller
  // pass on a missing section.
  for (int32_t i = 0; values && i < values->MemberCount(); ++i) {
    const WideString name = values->MemberName(i);
    if (skip && name == skip) continue;
    // The name is checked before writing, so a misspelt field in a fixture stops the run with
    // `what` in the message. Fields that came before it have already been set on the row.
    if (!row.HasProp(name)) throw Exception(ToWide(what + " has no field " + ToAnsi(name)));
    row.SetPropTextByName(name, EntryText(values, name.c_str()));
  }
}

WideString NameOf(TSession& session, const WideString& nsrid) {
  WideString name;
  ComPtr<INsrItem> person;
  session.Host().TaxNsr().FindNsrByNSRID(nsrid, person.put());
  // person stays null when the register has nobody under this number, and the name is then empty.
  if (person) person->GetXM(name);
  return name;
}

// ---- The session ----

TRoadState::TRoadState(TSession& session) : s_(session), options_(session.Options()), out_(session.Out()) {}

TSession::TSession(const TOptions& options, std::FILE* out, std::FILE* err)
    : options_(options), out_(out), err_(err), library_(AbsolutePath(options.Library)) {}

TSession::~TSession() {
  // The services first, then the library's services, while the host and the library stand.
  roads_.clear();
  // started_ is set only after ServicesInit has returned. If the start-up fails earlier, the
  // destructor still runs but does not shut down services that were never started.
  if (started_) library_.ServicesFinal();
}

void TSession::Start(bool withSample) {
  host_.Debugger().SetEchoToStderr(true);
  library_.SetAppHandle(kHostAppHandle);
  // The sample comes before ServicesInit, so the host's services and the database are in place
  // when the library starts its own. Without a sample neither is set up, and only commands of
  // roads that need none can run.
  if (withSample) OpenSample();
  library_.ServicesInit(ToWide("SERVICEDLL=" + library_.Path()));
  started_ = true;
}

void TSession::OpenSample() {
  folder_ = AbsolutePath(SampleFolder(options_.Sample));
  if (!fs::is_directory(folder_)) throw Exception(ToWide("no sample folder " + folder_));

  // The sample's title and default period.
  if (Has("sample.json")) {
    ComPtr<ISuperObject> sample = ReadJsonFixture(File("sample.json"));
    // Each key is optional, and a missing one leaves its field as it was; the checks further down
    // decide whether what remains is enough.
    if (ComPtr<ISuperObject> t = sample->Get(u"title")) dates_.Title = t->AsString();
    if (ComPtr<ISuperObject> q = sample->Get(u"SKSSQQ")) dates_.SKSSQQ = q->AsString();
    if (ComPtr<ISuperObject> z = sample->Get(u"SKSSQZ")) dates_.SKSSQZ = z->AsString();
    if (ComPtr<ISuperObject> y = sample->Get(u"year")) dates_.NDQQ = y->AsString();
  }
  // The stored declaration is one of the sample's own period.
  const bool samplePeriod = options_.Period.empty() || options_.Period == ToAnsi(dates_.SKSSQQ + u":" + dates_.SKSSQZ);
  // samplePeriod had to be worked out above, because the lines below overwrite the sample's dates
  // with those of the option. A --period that repeats the sample's own dates still counts as the
  // sample's period.
  if (!options_.Period.empty()) {
    const size_t colon = options_.Period.find(':');
    if (colon == std::string::npos) throw TUsageError("--period needs FROM:TO");
    dates_.SKSSQQ = ToWide(options_.Period.substr(0, colon));
    dates_.SKSSQZ = ToWide(options_.Period.substr(colon + 1));
  }
  if (dates_.SKSSQQ.empty() || dates_.SKSSQZ.empty()) throw TUsageError("no period: give --period FROM:TO");
  // The annual year: the one asked for, else the sample's, else the period's.
  if (!options_.Year.empty()) dates_.NDQQ = ToWide(options_.Year);
  // The dates begin with the year, so 2024-01-01 gives 2024.
  if (dates_.NDQQ.empty()) dates_.NDQQ = dates_.SKSSQQ.substr(0, 4);
  // Until here NDQQ holds the bare year. The end date must be made first, since the next line
  // turns NDQQ into a date: 2024 gives 2024-12-31 and then 2024-01-01.
  dates_.NDQZ = dates_.NDQQ + u"-12-31";
  dates_.NDQQ += u"-01-01";

  // The host's services from the fixtures.
  TGlobalAccess& ga = host_.GlobalAccess();
  // agent.json is read without asking whether it exists, unlike the other fixtures, so every
  // sample folder needs one. The agent must also be set before Stored is called below, which asks
  // for its KJYWRID.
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
  const bool newDatabase = !fs::exists(options_.Database);
  // Whether the file existed was noted just before, because creating the database object makes a
  // missing file, and the test would then find it.
  db_ = MakeObject<TDatabase>(options_.Database);
  ga.SetDBMechanism(db_.get());
  // The earlier periods go in as the host's own statements, in one transaction: all or none.
  if (newDatabase && Has("history.sql")) {
    WideString error;
    if (!db_->ApplyScript(ReadFixtureFile(File("history.sql")), error)) throw Exception(error);
  }
  if (options_.Stored && samplePeriod && Has("declaration.sql") &&
      !Stored("ZEV_SCJY_YJSB_TZZXX", dates_.SKSSQQ, dates_.SKSSQZ))
    db_->Execute(ReadFixtureFile(File("declaration.sql")));
}

bool TSession::Stored(const char* table, const WideString& from, const WideString& to) {
  ComPtr<IDBQuery> q;
  db_->CreateQuery(0, q.put());
  ComPtr<IKjywrInfo> agent;
  host_.GlobalAccess().GetKjywrInfo(agent.put());
  // A quote inside the text is doubled, as SQL requires: a'b becomes 'a''b'. The table name is put
  // into the statement as it stands, so it has to be a name fixed in the program.
  const auto quoted = [](const WideString& text) {
    std::string q = "'";
    for (const char c : ToAnsi(text)) q += c == '\'' ? std::string("''") : std::string(1, c);
    return q + "'";
  };
  const std::string sql = std::string("SELECT COUNT(*) AS N FROM ") + table +
                          " WHERE KJYWRID=" + std::to_string(agent->GetKJYWRID()) + " AND SKSSQQ=" + quoted(from) +
                          " AND SKSSQZ=" + quoted(to);
  // A query that cannot be opened counts as nothing stored. Once open, COUNT(*) yields exactly one
  // row even for an empty table, so the record is read without a further test.
  if (!q->Open(ToWide(sql))) return false;
  ComPtr<IDBRecord> rec;
  q->GetRecord(rec.put());
  ComPtr<IDBValue> v;
  rec->GetValueByName(u"N", v.put());
  return v->AsInteger() > 0;
}

ComPtr<ISuperObject> TSession::Entries(const char* name) const {
  // Null means that the sample has no such file, which is allowed; FillEntries and EntryText both
  // accept a null object.
  if (!Has(name)) return nullptr;
  ComPtr<ISuperObject> entries = ReadJsonFixture(File(name));
  if (entries->DataType() != TJsonType::Object)
    throw Exception(ToWide(File(name) + " holds no JSON object: the entries are {\"enterprise\": ..., ...}"));
  return entries;
}

IProgressView* TSession::Progress() {
  // An explicit --progress or --no-progress goes before the terminal test. A null result tells the
  // caller to draw no bar.
  const bool draw = options_.Progress.value_or(isatty(fileno(err_)) != 0);
  if (!draw) return nullptr;
  // Text already printed is flushed so that it appears before the bar when both streams go to the
  // same terminal.
  std::fflush(out_);
  // One view is made at first use and reused. The session keeps it alive, so the pointer returned
  // must not outlive the session.
  if (!progress_) progress_ = MakeObject<TConsoleProgressView>(err_);
  return progress_.get();
}

std::string TSession::OutFolder() const {
  // The database path is made absolute before its parent is taken, because the parent of a plain
  // q2.db would be empty.
  const std::string folder = AbsolutePath(
      options_.OutDir.empty() ? fs::path(AbsolutePath(options_.Database)).parent_path().string() : options_.OutDir);
  // The library's writer would only say that the workbook could not be closed.
  std::error_code ec;
  // With an error code, is_directory does not throw, and a folder that cannot be examined counts
  // as missing. No folder is created here.
  if (!fs::is_directory(folder, ec))
    throw Exception(ToWide("no folder " + folder + " for the workbooks" +
                           (fs::exists(folder, ec) ? " (it is a file)" : ": make it first, or give --out a folder")));
  return folder;
}

}  // namespace cli

int RunCommandLine(int argc, char** argv, std::FILE* out, std::FILE* err) {
  using namespace cli;
  TOptions options;
  try {
    // Parsing has a try block of its own and finishes before the session is made, so help, version
    // and a bad command line need neither the library nor a database.
    switch (ParseCommandLine(argc, argv, options)) {
      case TAsked::Help:
        std::fputs(HelpText().c_str(), out);
        return 0;
      case TAsked::Version:
        std::fprintf(out, "tarnwick-host %s\nthe plug-in library: %s\n", kVersion,
                     AbsolutePath(options.Library).c_str());
        return 0;
      case TAsked::Steps:
        break;
    }
  } catch (const TUsageError& e) {
    std::fprintf(err, "tarnwick-host: %s (tarnwick-host --help explains the commands)\n", e.what());
    return 2;
  }

  try {
    TSession session(options, out, err);
    // One step that needs the sample is enough to open it for the whole run.
    const bool needsSample =
        std::any_of(options.Steps.begin(), options.Steps.end(), [](const TStep& s) { return s.Road->NeedsSample; });
    session.Start(needsSample);
    // The session lives inside the try block, so on an exception its destructor has already shut
    // the library's services down when a handler below writes the message.
    RunSteps(session, options.Steps);
  } catch (const TUsageError& e) {
    // Usage errors can still turn up here, for instance when neither the sample nor the options
    // give a period. Handlers are tried in order, so this one must stand before the general one to
    // keep exit status 2.
    std::fprintf(err, "tarnwick-host: %s (tarnwick-host --help explains the commands)\n", e.what());
    return 2;
  } catch (const std::exception& e) {
    // Buffered output is written first, so that the error follows what the finished steps printed
    // when both streams go to the same place.
    std::fflush(out);
    std::fprintf(err, "tarnwick-host: %s\n", e.what());
    return 1;
  }
  return 0;
}

}  // namespace tarnwick::refhost
