// tarnwick-host's commands of the prepayment declaration of one period: the period's road from
// opening it to the workbooks, and the correction of declared investors.
#include <string>
#include <vector>

#include "../src/prepayment/f_ZEV_SCJY_YJSBIntf.h"
#include "../src/schedules/f_ZEV_SCJY_JMXXIntf.h"
#include "rh_AppServices.h"
#include "rh_CliImpl.h"

namespace tarnwick::refhost::cli {

namespace {

// The prepayment declaration the program holds, of the period of the session.
class TPrepayment final : public TRoadState {
 public:
  using TRoadState::TRoadState;

  // Has to run before the other commands: only this method sets mgr_ and errors_, and the others
  // use them without testing for null.
  void Open();
  void Download();
  void Calculate();
  void Check();
  void Save();
  void Export();
  void StartCorrection();
  void UndoCorrection();
  void PrintInvestors();

 private:
  // What the user enters into a declaration built from the assessment information (the
  // sample's entries.json): the enterprise's figures, the investors' and the reductions they
  // claim, as the user types them into the client before calculating.
  void Enter();
  void Correct(bool undo);
  // Before `command` (check, save, export) uses the figures: a declaration built in this run
  // and not yet calculated is calculated first; a stored one whose figures were never
  // calculated is refused, since calculating it unasked would rewrite what was stored.
  void NeedFigures(const char* command);
  void PrintMessages();
  std::vector<ComPtr<IYJSBTZZItem>> Investors();
  std::vector<ComPtr<IYJSBTZZItem>> ChosenInvestors();
  IErrorInfo* Errors() { return errors_.get(); }
  // Reads the error text at the moment of the throw, so it has to follow the failing call
  // directly, before another call on the manager could replace that text.
  [[noreturn]] void Failed(const std::string& operation) { throw TOperationFailed(operation, ErrorTextOf(Errors())); }

  // The period and title are references to what the session holds, not copies, so a later change
  // of the session's dates would be seen here.
  const WideString& skssqq_ = s_.Dates().SKSSQQ;
  const WideString& skssqz_ = s_.Dates().SKSSQZ;
  const WideString& title_ = s_.Dates().Title;
  ComPtr<IYJSBManager> mgr_;
  ComPtr<IErrorInfo> errors_;
  // NeedFigures reads these two flags to choose between going on, calculating and refusing. Open
  // sets built_ anew on each call; calculated_ only ever goes from false to true, and only after
  // CalculateTax has returned 0.
  bool built_ = false;       // built from the assessment information in this run
  bool calculated_ = false;  // calculated in this run
};

// Asks the manager for its list on each call, so the rows are those of the latest Init, InitByHDXX
// or matching. A vector kept from before one of those calls may no longer be what the manager
// holds.
std::vector<ComPtr<IYJSBTZZItem>> TPrepayment::Investors() {
  ComPtr<IYJSBTZZItems> items;
  mgr_->GetYJSBTZZItems(items.put());
  return RowsOf<IYJSBTZZItem>(items.get());
}

// Like Investors(), but narrowed by the investors named in the options. Export and the corrections
// work on this choice, while calculating and the printed table take the full list.
std::vector<ComPtr<IYJSBTZZItem>> TPrepayment::ChosenInvestors() {
  ComPtr<IYJSBTZZItems> items;
  mgr_->GetYJSBTZZItems(items.put());
  return ChosenRowsOf<IYJSBTZZItem>(items.get(), options_.Investors, "period");
}

// Loads what is stored, and either builds the declaration or matches the stored one with the
// assessment information. The outcome, built or stored, decides whether entries.json is applied
// here and whether NeedFigures may calculate unasked later.
void TPrepayment::Open() {
  mgr_ = s_.Service<IYJSBManager>("prepayment declaration", "declaration");
  mgr_->GetErrorInfo(errors_.put());

  if (mgr_->Init(skssqq_, skssqz_) != 0) Failed("open");
  // A result of 0 from Init does not tell whether anything was stored; an empty investor list
  // does. Only then is the declaration built, and the matching is left out because the rows have
  // just come from the same information.
  bool built = Investors().empty();
  std::string notice;
  if (built) {
    if (mgr_->InitByHDXX(skssqq_, skssqz_) != 0) Failed("open (building from the assessment information)");
  } else {
    // A stored declaration is brought in line with the assessment information: unchanged (0), or
    // changed (1, 4), when it is either built anew or the user is told to start a correction.
    bool locked = false;
    // One locked row, or one whose GetSBLX() is 1, marks the whole declaration. This is read
    // before MatchWithHDXX, because the matching may build the rows anew and the old state could
    // then no longer be seen.
    for (const ComPtr<IYJSBTZZItem>& row : Investors()) locked = locked || row->SBLock() || row->GetSBLX() == 1;
    ComPtr<IYJSBTZZItems> missing, missingLocked;
    const int32_t match = mgr_->MatchWithHDXX(skssqq_, skssqz_, missing.put(), missingLocked.put());
    if (match < 0) Failed("open (matching with the assessment information)");
    if (match != 0) {
      // The text is copied now and printed after the summary line, so that calls made in between,
      // such as those of Enter, cannot change it.
      notice = TerminalText(ErrorTextOf(Errors()));
      // Only a result of 1 with no locked row counts as built. For example, 1 with three free
      // investors gives true and the entries are filled in; 1 with one of the three locked, or 4
      // in either case, gives false, so the stored figures are kept and just the notice is shown.
      built = match == 1 && !locked;
    }
  }
  built_ = built;
  // The entries go only into a declaration built in this run; filling a stored one would overwrite
  // the figures it was saved with.
  if (built) Enter();
  std::fprintf(out_, "%s%speriod %s to %s: %zu investors, %s\n", Shown(title_).c_str(), title_.empty() ? "" : ", ",
               ToAnsi(skssqq_).c_str(), ToAnsi(skssqz_).c_str(), Investors().size(),
               built ? "built from the assessment information" : "stored in the database");
  if (!notice.empty()) std::fprintf(out_, "  notice: %s\n", notice.c_str());
}

// Five requests in a fixed order, where the first non-zero result throws and the later ones are
// not sent. calculated_ is left as it is, so a declaration built in this run and not yet
// calculated is still calculated by the next check, save or export.
void TPrepayment::Download() {
  ComPtr<IYJSBTZZItems> items;
  mgr_->GetYJSBTZZItems(items.put());
  if (mgr_->DownloadHDXX_SNYYNSSDE(skssqq_, skssqz_, s_.Progress()) != 0)
    Failed("download (prior-year taxable income)");
  if (mgr_->DownloadYJXX(skssqq_, skssqz_, items.get(), s_.Progress()) != 0) Failed("download (prepaid tax)");
  if (mgr_->DownloadGZQXX(skssqq_, skssqz_, items.get(), s_.Progress()) != 0)
    Failed("download (halved levy of converted businesses)");
  if (mgr_->CheckZhsdJcfy(skssqq_, skssqz_, items.get(), s_.Progress()) != 0) Failed("download (deduction checks)");
  if (mgr_->DownloadMBYQNDKSSX(s_.Progress()) != 0) Failed("download (loss make-up limit)");
  std::fprintf(
      out_,
      "downloaded the prior-year income, prepaid tax, halved levy, deduction checks and loss limit of %zu investors\n",
      Investors().size());
}

// Without entries.json the declaration stays as it was built. Rows are found by NSRID; an entry
// whose investor is unknown or locked is passed over without a message, so a sample may name more
// investors than the period has.
void TPrepayment::Enter() {
  const ComPtr<ISuperObject> entries = s_.Entries("entries.json");
  if (!entries) return;
  const auto fill = [](IBusinessObject& row, ISuperObject* values, const std::string& what) {
    FillEntries(row, values, "entries.json: " + what);
  };

  ComPtr<IYJSBQYItem> qy;
  mgr_->GetYJSBQYItem(qy.put());
  fill(*qy, entries->Get(u"enterprise").get(), "the enterprise row");

  ComPtr<IYJSBTZZItems> items;
  mgr_->GetYJSBTZZItems(items.put());
  const ComPtr<ISuperObject> investors = entries->Get(u"investors");
  // The member names of "investors" are the NSRIDs themselves, so the loop goes over names and
  // then fetches the values by name. A missing "investors" object ends the loop before its first
  // round.
  for (int32_t i = 0; investors && i < investors->MemberCount(); ++i) {
    ComPtr<IYJSBTZZItem> row;
    items->FindByNSRID(investors->MemberName(i), row.put());
    if (row && !row->SBLock()) fill(*row, investors->Get(investors->MemberName(i)).get(), "an investor row");
  }

  const ComPtr<ISuperObject> claims = entries->Get(u"reductions");
  // Leaves before the reductions service is asked for, so a sample without claims does not need
  // that service.
  if (!claims || claims->Length() == 0) return;
  const ComPtr<IJMSXManager> reductions = s_.Service<IJMSXManager>("reductions", "reductions");
  for (int32_t i = 0; i < claims->Length(); ++i) {
    const ComPtr<ISuperObject> c = claims->At(i);
    ComPtr<IYJSBTZZItem> row;
    items->FindByNSRID(EntryText(c.get(), u"NSRID"), row.put());
    if (!row || row->SBLock()) continue;
    ComPtr<IJMSXItems> rows;
    row->GetJMSXItems(rows.put());
    if (!rows) continue;
    ComPtr<IJMSXItem> claimed;
    // Each claim becomes a new row carrying its investor, the period of the session and the two
    // codes. It sets no amount, and it is complete before Add puts it into the investor's own
    // list.
    reductions->NewJMSXItem(claimed.put());
    claimed->SetNSRID(EntryText(c.get(), u"NSRID"));
    claimed->SetBBLB(1);
    claimed->SetSKSSQQ(skssqq_);
    claimed->SetSKSSQZ(skssqz_);
    claimed->SetJMSXDM(EntryText(c.get(), u"JMSXDM"));
    claimed->SetJMXZDM(EntryText(c.get(), u"JMXZDM"));
    rows->Add(claimed.get());
  }
}

// Besides the figures, this sets the update status of each unlocked investor to 1 unless it is
// already 2: a 0 becomes 1, a 2 stays 2, and a locked row keeps what it has.
void TPrepayment::Calculate() {
  if (mgr_->CalculateTax() != 0) Failed("calc");
  // Set only once the calculation has succeeded; after a failure the flag stays as it was, and
  // NeedFigures does not take the figures for calculated.
  calculated_ = true;
  // A recalculated investor is one the user changed: the save writes it.
  for (const ComPtr<IYJSBTZZItem>& row : Investors())
    if (!row->SBLock() && row->GetUPDATESTATUS() != 2) row->SetUPDATESTATUS(1);
  std::fprintf(out_, "calculated the tax of the investors\n");
}

// The order of the tests matters: a calculation in this run settles the question, then a
// declaration built in this run is calculated, and only a stored one reaches the test below.
void TPrepayment::NeedFigures(const char* command) {
  if (calculated_) return;
  if (built_) {
    Calculate();
    return;
  }
  ComPtr<IYJSBQYItem> qy;
  mgr_->GetYJSBQYItem(qy.put());
  // A stored declaration that has been calculated before passes without a change. As calculated_
  // stays false, the next command makes this test again.
  if (NeverCalculated(qy.get(), Investors())) RefuseUncalculated(command, "calc", qy->GetSRZE());
}

void TPrepayment::PrintMessages() {
  // An entry is either a hint or an error; its code is taken apart here but not printed.
  for (const auto& [isHint, code, text] : TRefHost::Entries(Errors())) {
    std::fprintf(out_, "  %s %s\n", isHint ? "hint: " : "error:", TerminalText(text).c_str());
  }
}

void TPrepayment::Check() {
  NeedFigures("check");
  const int32_t result = mgr_->CheckYJSBData();
  // The words of success need both a result of 0 and an empty message list. With 0 and one hint
  // the line reads just "check:", the hint follows and the command still succeeds.
  std::fprintf(out_, "check:%s\n", result == 0 && TRefHost::Entries(Errors()).empty() ? " every check passes" : "");
  // The messages are printed before the result is judged, since Failed throws and nothing after it
  // would be shown.
  PrintMessages();
  if (result != 0) Failed("check");
}

void TPrepayment::Save() {
  NeedFigures("save");
  // Passed on after NeedFigures and directly before the save, and only for a number above 0.
  if (options_.FailStatement > 0) s_.Database().FailStatement(options_.FailStatement);
  if (mgr_->SaveObject() != 0) Failed("save");
  std::fprintf(out_, "saved the declaration into %s\n", AbsolutePath(options_.Database).c_str());
}

void TPrepayment::Export() {
  NeedFigures("export");
  const std::string dir = s_.OutFolder();
  for (const ComPtr<IYJSBTZZItem>& row : ChosenInvestors()) {
    WideString nsrid;
    row->GetNSRID(nsrid);
    // The name carries the investor and both ends of the period, so workbooks of other investors
    // or periods in the same folder are kept apart. Each part goes through FileNamePart first, as
    // it becomes part of a path.
    const std::string path = dir + "/formA_" + FileNamePart(ToAnsi(nsrid)) + "_" + FileNamePart(ToAnsi(skssqq_)) + "_" +
                             FileNamePart(ToAnsi(skssqz_)) + ".xlsx";
    // A result of 0 is not enough: the file must also exist under the path. A failure ends the
    // loop, and workbooks written for earlier investors stay in the folder.
    if (mgr_->ExportYJSBData(ToWide(path), row.get(), nullptr) != 0 || !fs::exists(path))
      Failed("export of investor " + ToAnsi(nsrid));
    std::fprintf(out_, "workbook: %s\n", path.c_str());
  }
}

void TPrepayment::StartCorrection() { Correct(false); }

void TPrepayment::UndoCorrection() { Correct(true); }

// Shared by correct and undo, which differ in the question asked, the call that does the work and
// the wording. Asking is finished for the chosen investors before RunGZ or RollBackGZ is called.
void TPrepayment::Correct(bool undo) {
  // A separate list made by the manager: AskBeforeCorrecting is given it together with the chosen
  // investors, and the same list then goes to the correction and supplies the count printed.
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
        // Failed throws, so control does not return to AskBeforeCorrecting and the correction
        // below is not reached.
        Failed(std::string(undo ? "undo" : "correct") + " of investor " + ToAnsi(nsrid));
      });
  const int32_t result =
      undo ? mgr_->RollBackGZ(chosen.get(), s_.Progress()) : mgr_->RunGZ(chosen.get(), s_.Progress());
  if (result != 0) Failed(undo ? "undo" : "correct");
  // Printed before the period is reopened: if the reopening fails, the user has already seen that
  // the correction itself went through, and the error names the reopening.
  std::fprintf(out_, "%s the correction of %d investors\n", undo ? "undid" : "started", chosen->GetCount());
  // The declaration as it now stands in the database, records included.
  if (mgr_->Init(skssqq_, skssqz_) != 0)
    Failed(undo ? "undo (reopening the period)" : "correct (reopening the period)");
}

void TPrepayment::PrintInvestors() {
  std::vector<std::vector<std::string>> rows{
      {"投资者", "姓名", "分配比例", "应纳税所得额", "税率", "应纳税额", "减免税额", "已预缴税额", "应补(退)税额",
       "状态"},
      {"investor", "name", "share", "taxable income", "rate", "tax", "reliefs", "prepaid tax", "tax due", "status"}};
  Currency ynssde, ynse, jmse, yyjse, ybtse;
  for (const ComPtr<IYJSBTZZItem>& r : Investors()) {
    WideString nsrid;
    r->GetNSRID(nsrid);
    // FPBL is a percentage and SL a fraction, so only the first is divided: a share of 40 is
    // passed to Percent as 0.4, while a rate of 0.05 is passed as it stands.
    rows.push_back({ToAnsi(nsrid), ToAnsi(NameOf(s_, nsrid)), Percent(r->GetFPBL() / 100), Amount(r->GetYNSSDE()),
                    Percent(r->GetSL()), Amount(r->GetYNSE()), Amount(r->GetJMSE()), Amount(r->GetYYJSE()),
                    Amount(r->GetYBTSE()), StatusOf(*r)});
    ynssde += r->GetYNSSDE();
    ynse += r->GetYNSE();
    jmse += r->GetJMSE();
    yyjse += r->GetYYJSE();
    ybtse += r->GetYBTSE();
  }
  // Share and rate have no meaningful sum; their cells are left blank so that the row keeps its
  // ten columns.
  rows.push_back({"total", "", "", Amount(ynssde), "", Amount(ynse), Amount(jmse), Amount(yyjse), Amount(ybtse), ""});

  ComPtr<IYJSBQYItem> qy;
  mgr_->GetYJSBQYItem(qy.put());
  WideString mode;
  mgr_->GetSBFSName(qy->GetSBFS(), mode);
  std::fprintf(out_, "\nlevy mode: %s; income %s, costs %s, profit %s, income to share %s\n", ToAnsi(mode).c_str(),
               Amount(qy->GetSRZE()).c_str(), Amount(qy->GetCBFYZE()).c_str(), Amount(qy->GetLRZE()).c_str(),
               Amount(qy->GetBTZDWJYSD()).c_str());
  std::fputs(kAmountUnit, out_);
  // One flag for each of the ten columns, true for the seven that hold numbers; the 2 matches the
  // two heading rows at the start of rows. A new column needs a cell in both headings, the
  // investor rows and the total, and a flag here.
  PrintTable(out_, rows, {false, false, true, true, true, true, true, true, true, false}, 2);
}

}  // namespace

const TRoad& PrepaymentRoad() {
  // Made on the first call and kept until the program ends, so callers may hold the reference.
  // Designated initializers must follow the order in which TRoad declares its members. "run" has
  // no function of its own: its steps are given as names, which have to match the entries above.
  static const TRoad road{
      .Heading = "Commands of the prepayment declaration:",
      .HelpColumn = 13,
      .Commands =
          {
              {"open", On<&TPrepayment::Open>,
               "Opens the period: loads the declaration stored in the database; when nothing is\n"
               "stored, builds it from the assessment information of the period."},
              {"download", On<&TPrepayment::Download>,
               "Downloads what the remote service gives for the investors from the recorded\n"
               "replies: the prior-year taxable income, the prepaid tax, the halved levy of\n"
               "businesses converted from an individual business, the checks of the deductions\n"
               "(each investor then recalculated) and the loss make-up limit."},
              {"calc", On<&TPrepayment::Calculate>,
               "Calculates the tax of every investor that is not declared or awaiting its answer."},
              {"check", On<&TPrepayment::Check>,
               "Validates the declaration and prints the messages of the checks; fails when a\n"
               "check fails."},
              {"save", On<&TPrepayment::Save>, "Saves the declaration into the database, all or nothing."},
              {"export", On<&TPrepayment::Export>,
               "Writes the form-A workbook of each investor (see --investor) and prints its path."},
              {"correct", On<&TPrepayment::StartCorrection>,
               "Starts the correction of declared investors (see --investor). Each investor is\n"
               "asked about first; the first one refused ends the command, naming it, before\n"
               "any correction starts."},
              {"undo", On<&TPrepayment::UndoCorrection>,
               "Undoes the correction of investors (see --investor): their declaration as it was\n"
               "before the correction is put back, recalculated and saved. Each investor is asked\n"
               "about first, as for correct; the questions asked are shown as confirmed."},
              {"run",
               nullptr,
               "The whole road: open, download, calc, check, save, export.",
               {"open", "download", "calc", "check", "save", "export"}},
          },
      .Open = On<&TPrepayment::Open>,
      .Print = On<&TPrepayment::PrintInvestors>,
  };
  return road;
}

}  // namespace tarnwick::refhost::cli
