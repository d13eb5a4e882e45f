// tarnwick-host's commands of the annual declaration of one year: the year's road from opening
// it, with its loss make-up schedule and the prefills, to the workbooks, and the correction of
// declared investors.
#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <sstream>
#include <string>
#include <vector>

#include "../src/annual/f_ZEV_SCJY_NDSBIntf.h"
#include "../src/schedules/f_ZEV_SCJY_JMXXIntf.h"
#include "../src/schedules/f_ZEV_SCJY_SYJKBXIntf.h"
#include "../src/schedules/f_ZEV_SCJY_SYYLBXIntf.h"
#include "rh_AppServices.h"
#include "rh_CliImpl.h"
#include "rh_Terminal.h"

namespace tarnwick::refhost::cli {

namespace {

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

// The annual declaration the program holds, of the year of the session.
class TAnnual final : public TRoadState {
 public:
  using TRoadState::TRoadState;

  void AnnualOpen();
  void AnnualLoss();
  void AnnualPrefill();
  void AnnualDownload();
  void AnnualCalculate();
  void AnnualCheck();
  void AnnualSave();
  void AnnualExport();
  void StartCorrection();
  void UndoCorrection();
  void PrintAnnualInvestors();

 private:
  // What the user enters into an annual declaration built from the assessment information (the
  // sample's annual-entries.json): the enterprise's figures, the investors', the reductions and
  // reliefs they claim, their treaty benefits and insurances.
  void AnnualEnter();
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

  const WideString& ndqq_ = s_.Dates().NDQQ;
  const WideString& ndqz_ = s_.Dates().NDQZ;
  const WideString& title_ = s_.Dates().Title;
  // As the prepayment's: a year entered in this run is calculated first, one stored with figures
  // never calculated is refused.
  void NeedAnnualFigures(const char* command);

  ComPtr<INDSBManager> ndsb_;
  ComPtr<IErrorInfo> ndsbErrors_;
  bool entered_ = false;     // built, or taking the sample's entries, in this run
  bool calculated_ = false;  // calculated in this run (annual-loss calculates too)
};

std::vector<ComPtr<INDSBTZZItem>> TAnnual::AnnualInvestors() {
  ComPtr<INDSBTZZItems> items;
  ndsb_->GetNDSBTZZItems(items.put());
  return RowsOf<INDSBTZZItem>(items.get());
}

std::vector<ComPtr<INDSBTZZItem>> TAnnual::ChosenAnnualInvestors() {
  ComPtr<INDSBTZZItems> items;
  ndsb_->GetNDSBTZZItems(items.put());
  return ChosenRowsOf<INDSBTZZItem>(items.get(), options_.Investors, "year");
}

void TAnnual::MarkAnnualChanged() {
  for (const ComPtr<INDSBTZZItem>& row : AnnualInvestors())
    if (!row->SBLock() && row->GetUPDATESTATUS() == 0) row->SetUPDATESTATUS(1);
}

void TAnnual::PrintAnnualMessages(bool confirmations) {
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
      for (std::string line; std::getline(lines, line);)
        std::fprintf(out_, "    %s\n", EscapeForTerminal(line).c_str());
      continue;
    }
    std::fprintf(out_, "  %s %s\n",
                 isHint          ? "hint:   "
                 : confirmations ? "confirm:"
                                 : "error:  ",
                 TerminalText(text).c_str());
  }
}

void TAnnual::AnnualOpen() {
  ndsb_ = s_.Service<INDSBManager>("annual declaration", "declaration");
  ndsb_->GetErrorInfo(ndsbErrors_.put());

  // Init builds and saves a year that has nothing stored, and matches a stored one with the
  // assessment information: 1 when the assessment changed, with the notice in the messages.
  const bool built = !s_.Stored("ZEV_SCJY_NDSB_TZZXX", ndqq_, ndqz_);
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
  entered_ = HoldsNoAmount(*qy);
  if (entered_) AnnualEnter();
  std::fprintf(out_, "%s%syear %s to %s: %zu investors, %s\n", Shown(title_).c_str(), title_.empty() ? "" : ", ",
               ToAnsi(ndqq_).c_str(), ToAnsi(ndqz_).c_str(), AnnualInvestors().size(),
               built ? "built from the assessment information" : "stored in the database");
  for (const std::string& n : notices) std::fprintf(out_, "  notice: %s\n", n.c_str());
}

void TAnnual::AnnualEnter() {
  const ComPtr<ISuperObject> entries = s_.Entries("annual-entries.json");
  if (!entries) return;
  // The person's key of a schedule's row is set apart.
  const auto fill = [](IBusinessObject& row, ISuperObject* values, const std::string& what) {
    FillEntries(row, values, "annual-entries.json: " + what, what == "an investor row" ? nullptr : u"NSRID");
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
    items->FindByNSRID(EntryText(e, u"NSRID"), row.put());
    if (row && row->SBLock()) row = nullptr;
    return row;
  };

  const ComPtr<IJMSXManager> reductions = s_.Service<IJMSXManager>("reductions", "reductions");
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
      added->SetNSRID(EntryText(e.get(), u"NSRID"));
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
    // The treaty sheet of form B names the taxpayer from the register's record, which a stored
    // treaty row is loaded with and a new one must be given.
    ComPtr<INsrItem> person;
    s_.Host().TaxNsr().FindNsrByNSRID(EntryText(t.get(), u"NSRID"), person.put());
    if (person) treaty->SetNsrItem(person.get());
  }
  // An insurance service, had only when the entries hold rows of its kind.
  const auto insurer = [&]<class IManager>(const char16_t* key, const char* what, IManager*) {
    const ComPtr<ISuperObject> list = entries->Get(key);
    if (!list || list->Length() == 0) return ComPtr<IManager>();
    return s_.Service<IManager>(what, "insurance");
  };
  if (const auto health = insurer(u"healthInsurance", "health insurance", static_cast<ISYJKBXManager*>(nullptr)))
    addRows(u"healthInsurance", health, &ISYJKBXManager::NewSYJKBXItem, &INDSBTZZItem::GetSYJKBXItems,
            "a health insurance row");
  if (const auto pension = insurer(u"pensionInsurance", "pension insurance", static_cast<ISYYLBXManager*>(nullptr)))
    addRows(u"pensionInsurance", pension, &ISYYLBXManager::NewSYYLBXItem, &INDSBTZZItem::GetSYYLBXItems,
            "a pension insurance row");
  MarkAnnualChanged();
}

void TAnnual::AnnualLoss() {
  // The current year's line repeats the income after the tax adjustments, which the
  // calculation works out from the income statement.
  if (ndsb_->CalculateTax() != 0) AnnualFailed("annual-loss (calculating the enterprise's income)");
  calculated_ = true;
  ComPtr<INDSBQYItem> qy;
  ndsb_->GetNDSBQYItem(qy.put());
  const bool prefilled = !s_.Stored("ZEV_SCJY_MBYQNDKCFB", ndqq_, ndqz_);
  ComPtr<IMBYQNDKSItems> lines;
  if (ndsb_->DoLoadMBYQNDKCFromDB(lines.put(), s_.Progress()) != 0) AnnualFailed("annual-loss");
  // On a prefilled schedule the user enters the losses of earlier years made up this year (the
  // sample's annual-entries.json: {"lossMadeUp": {YEAR: AMOUNT...}}).
  const ComPtr<ISuperObject> entries = prefilled ? s_.Entries("annual-entries.json") : nullptr;
  if (entries) {
    const ComPtr<ISuperObject> madeUp = entries->Get(u"lossMadeUp");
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
  // The schedule's lines are printed with the investors' table, once.
  if (checked == 1) PrintAnnualMessages(true);
}

void TAnnual::PrintLossSchedule(IMBYQNDKSItems* lines) {
  std::vector<std::vector<std::string>> rows{
      {"行次", "年度", "项目", "纳税调整后所得", "当年度亏损额", "当年度待弥补的亏损额",
       "用本年度所得额弥补的以前年度亏损额", "可结转以后年度弥补的亏损额", "是否计入"},
      {"line", "year", "caption", "income after adjustments", "loss", "loss to make up", "made up this year",
       "carried forward", "counts"}};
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
  std::fputs(kAmountUnit, out_);
  PrintTable(out_, rows, {false, false, false, true, true, true, true, true, false}, 2);
}

void TAnnual::AnnualPrefill() {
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
      if (((*ndsb_).*p.Fill)(row.get(), s_.Progress()) != 0)
        AnnualFailed(std::string("annual-prefill (") + p.What + who + ")");
      for (const auto& [isHint, code, text] : TRefHost::Entries(ndsbErrors_.get()))
        if (!TerminalText(text).empty()) std::fprintf(out_, "  %s: %s\n", p.What, TerminalText(text).c_str());
    }
    if (row->GetUPDATESTATUS() == 0) row->SetUPDATESTATUS(1);
    std::fprintf(out_, "prefilled %s: special additional deductions %s, personal pension %s, investment deduction %s\n",
                 Shown(nsrid).c_str(), Amount(row->GetZXFJKCHJ()).c_str(), Amount(row->GetYFQDDQTKC_GRYLJ()).c_str(),
                 Amount(row->GetTZDK()).c_str());
  }
}

void TAnnual::AnnualDownload() {
  ComPtr<INDSBTZZItems> items;
  ndsb_->GetNDSBTZZItems(items.put());
  if (ndsb_->QueryGdrcBmd(u"", items.get(), s_.Progress()) != 0) AnnualFailed("annual-download (talent white list)");
  for (const ComPtr<INDSBTZZItem>& row : AnnualInvestors()) {
    if (row->SBLock()) continue;
    WideString nsrid;
    row->GetNSRID(nsrid);
    if (ndsb_->DownloadSCJYAJMSX(row.get(), s_.Progress()) != 0)
      AnnualFailed("annual-download (relief items of investor " + ToAnsi(nsrid) + ")");
  }
  if (ndsb_->DownloadGZQXX(ndqq_, ndqz_, items.get(), true, s_.Progress()) != 0)
    AnnualFailed("annual-download (halved levy of converted businesses)");
  if (ndsb_->DownloadYJXX(ndqq_, ndqz_, items.get(), s_.Progress()) != 0) AnnualFailed("annual-download (prepaid tax)");
  if (ndsb_->DownloadMBYQNDKSSX(s_.Progress()) != 0) AnnualFailed("annual-download (loss make-up limit)");
  MarkAnnualChanged();
  ComPtr<INDSBQYItem> qy;
  ndsb_->GetNDSBQYItem(qy.put());
  std::fprintf(out_,
               "downloaded the talent white list, relief items, halved levy, prepaid tax and loss limit (%s) of %zu "
               "investors\n",
               Amount(qy->GetMBYQNDKSSX()).c_str(), AnnualInvestors().size());
}

void TAnnual::AnnualCalculate() {
  if (ndsb_->CalculateTax() != 0) AnnualFailed("annual-calc");
  calculated_ = true;
  MarkAnnualChanged();
  std::fprintf(out_, "calculated the annual tax of the investors\n");
}

void TAnnual::NeedAnnualFigures(const char* command) {
  if (calculated_) return;
  if (entered_) {
    AnnualCalculate();
    return;
  }
  ComPtr<INDSBQYItem> qy;
  ndsb_->GetNDSBQYItem(qy.put());
  if (NeverCalculated(qy.get(), AnnualInvestors())) RefuseUncalculated(command, "annual-calc", qy->GetSRZE());
}

void TAnnual::AnnualCheck() {
  NeedAnnualFigures("annual-check");
  const int32_t result = ndsb_->CheckNDSBData();
  const bool clean = result == 0 && TRefHost::Entries(ndsbErrors_.get()).empty();
  std::fprintf(out_, "annual-check:%s\n", clean ? " every check passes" : result == 4 ? " confirm the hints" : "");
  if (result != 0 && result != 4) AnnualFailed("annual-check");
  // 4: the messages are questions the user confirms, the hint file among them.
  PrintAnnualMessages(result == 4);
}

void TAnnual::AnnualSave() {
  NeedAnnualFigures("annual-save");
  if (options_.FailStatement > 0) s_.Database().FailStatement(options_.FailStatement);
  if (ndsb_->SaveNDSBData() != 0) AnnualFailed("annual-save");
  std::fprintf(out_, "saved the annual declaration into %s\n", AbsolutePath(options_.Database).c_str());
}

void TAnnual::AnnualExport() {
  NeedAnnualFigures("annual-export");
  const std::string dir = s_.OutFolder();
  for (const ComPtr<INDSBTZZItem>& row : ChosenAnnualInvestors()) {
    WideString nsrid;
    row->GetNSRID(nsrid);
    const std::string path =
        dir + "/formB_" + FileNamePart(ToAnsi(nsrid)) + "_" + FileNamePart(ToAnsi(ndqq_.substr(0, 4))) + ".xlsx";
    if (ndsb_->ExportNDSBData(ToWide(path), row.get(), nullptr) != 0 || !fs::exists(path))
      AnnualFailed("annual-export of investor " + ToAnsi(nsrid));
    std::fprintf(out_, "workbook: %s\n", path.c_str());
  }
}

void TAnnual::StartCorrection() { AnnualCorrect(false); }

void TAnnual::UndoCorrection() { AnnualCorrect(true); }

void TAnnual::AnnualCorrect(bool undo) {
  ComPtr<INDSBTZZItems> chosen;
  ndsb_->NewNDSBTZZItems(chosen.put());
  AskBeforeCorrecting(
      out_, ChosenAnnualInvestors(), *chosen, ndsbErrors_.get(),
      [&](INDSBTZZItem* row) {
        return undo ? ndsb_->CheckCanRollBackGZForTZZItem(row) : ndsb_->CheckCanRunGZForTZZItem(row);
      },
      [&](INDSBTZZItem&) { AnnualFailed(undo ? "annual-undo" : "annual-correct"); });
  const int32_t result =
      undo ? ndsb_->RollBackGZ(chosen.get(), s_.Progress()) : ndsb_->RunGZ(chosen.get(), s_.Progress());
  if (result != 0) AnnualFailed(undo ? "annual-undo" : "annual-correct");
  std::fprintf(out_, "%s the annual correction of %d investors\n", undo ? "undid" : "started", chosen->GetCount());
  // The declaration as it now stands in the database, records included.
  if (ndsb_->LoadNDSBData(ndqq_, ndqz_) != 0)
    AnnualFailed(undo ? "annual-undo (reopening the year)" : "annual-correct (reopening the year)");
}

void TAnnual::PrintAnnualInvestors() {
  std::vector<std::vector<std::string>> rows{
      {"投资者", "姓名", "分配比例", "分配的所得", "扣除合计", "应纳税所得额", "税率", "应纳税额", "减免税额",
       "已预缴税额", "应补(退)税额", "状态"},
      {"investor", "name", "share", "income share", "deductions", "taxable income", "rate", "tax", "reliefs",
       "prepaid tax", "tax due", "status"}};
  ComPtr<INDSBQYItem> qy;
  ndsb_->GetNDSBQYItem(qy.put());
  Currency income, deductions, ynssde, ynse, jmse, yyjse, ybtse;
  for (const ComPtr<INDSBTZZItem>& r : AnnualInvestors()) {
    WideString nsrid;
    r->GetNSRID(nsrid);
    // The investor's share of the income after the tax adjustments and the loss made up.
    const Currency share = ((qy->GetNSTZHSD() - qy->GetYQNDKS()) * r->GetFPBL() / 100).RoundTo(2);
    const Currency deducted = r->GetYXKCDGRFYJQTKC() + r->GetTZDK() + r->GetZYKCDGRJZZC();
    rows.push_back({ToAnsi(nsrid), ToAnsi(NameOf(s_, nsrid)), Percent(r->GetFPBL() / 100), Amount(share),
                    Amount(deducted), Amount(r->GetYNSSDE()), Percent(r->GetSL()), Amount(r->GetYNSE()),
                    Amount(r->GetJMSE()), Amount(r->GetYYJSE()), Amount(r->GetYBTSE()), StatusOf(*r)});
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
  std::fputs(kAmountUnit, out_);
  PrintTable(out_, rows, {false, false, true, true, true, true, true, true, true, true, true, false}, 2);
  ComPtr<IMBYQNDKSItems> lines;
  qy->GetMBYQNDKSItems(lines.put());
  if (lines && lines->GetCount() > 0) {
    std::fprintf(out_, "\nloss make-up schedule:\n");
    PrintLossSchedule(lines.get());
  }
}

}  // namespace

const TRoad& AnnualRoad() {
  static const TRoad road{
      .Heading = "Commands of the annual declaration (of the year --year):",
      .HelpColumn = 19,
      .Commands =
          {
              {"annual-open", On<&TAnnual::AnnualOpen>,
               "Opens the year: loads the declaration stored in the database and matches\n"
               "it with the assessment information; when nothing is stored, builds it from\n"
               "the assessment information and saves it. A year so built (or rebuilt) whose\n"
               "figures nobody has entered yet takes the sample's entries."},
              {"annual-loss", On<&TAnnual::AnnualLoss>,
               "Calculates the enterprise's income after the tax adjustments, loads the\n"
               "loss make-up schedule of the year (prefilled from the year before when none\n"
               "is stored), prints its lines and takes the loss it makes up this year into\n"
               "the declaration."},
              {"annual-prefill", On<&TAnnual::AnnualPrefill>,
               "Fills each investor's special additional deductions, personal pension and\n"
               "investment deduction from the remote service (see --investor) and prints\n"
               "what the service says."},
              {"annual-download", On<&TAnnual::AnnualDownload>,
               "Downloads the talent white list, each investor's relief items, the halved\n"
               "levy of converted businesses, the prepaid tax and the loss make-up limit."},
              {"annual-calc", On<&TAnnual::AnnualCalculate>,
               "Calculates the tax of every investor that is not declared."},
              {"annual-check", On<&TAnnual::AnnualCheck>,
               "Validates the declaration and prints the messages, the confirmations asked\n"
               "for and the text of the hint file; fails when a check fails."},
              {"annual-save", On<&TAnnual::AnnualSave>, "Saves the declaration into the database, all or nothing."},
              {"annual-export", On<&TAnnual::AnnualExport>,
               "Writes the form-B workbook of each investor (see --investor) and prints\n"
               "its path."},
              {"annual-correct", On<&TAnnual::StartCorrection>,
               "Starts the correction of declared investors (see --investor)."},
              {"annual-undo", On<&TAnnual::UndoCorrection>, "Undoes the correction of investors (see --investor)."},
              // The loss make-up schedule needs the enterprise's income after the tax adjustments,
              // so it comes after the prefills and downloads, and the calculation after it takes
              // its loss made up.
              {"annual-run",
               nullptr,
               "The whole road: annual-open, annual-prefill, annual-download, annual-loss,\n"
               "annual-calc, annual-check, annual-save, annual-export.",
               {"annual-open", "annual-prefill", "annual-download", "annual-loss", "annual-calc", "annual-check",
                "annual-save", "annual-export"}},
          },
      .Open = On<&TAnnual::AnnualOpen>,
      .Print = On<&TAnnual::PrintAnnualInvestors>,
  };
  return road;
}

}  // namespace tarnwick::refhost::cli
