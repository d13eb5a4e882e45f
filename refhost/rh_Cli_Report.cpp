// tarnwick-host's commands of the report on the agent's holdings of equity investments: the
// query of what is filed, a new filing and a change of a filed holding.
#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "../src/report/f_ZEV_SCJY_CYQYXTZQKBGMgrIntf.h"
#include "rh_AppServices.h"
#include "rh_CliImpl.h"

namespace tarnwick::refhost::cli {

namespace {

// The holdings report of the agent; its service is made by the first command that needs it.
class TReport final : public TRoadState {
 public:
  using TRoadState::TRoadState;

  void ReportQuery();
  void FileHolding();
  void ChangeHolding();

 private:
  ComPtr<ICYQYXTZQKBGManager> Report();
  // Takes its text from reportErrors_, which is set by Report(), so a command has to call Report()
  // before it can fail this way.
  [[noreturn]] void ReportFailed(const std::string& operation) {
    throw TOperationFailed(operation, ErrorTextOf(reportErrors_.get()));
  }
  void ReportSave(bool change);
  void PrintHoldings(ICYQYXTZQKBGItems* items);
  void PrintHoldings(const std::vector<ComPtr<ICYQYXTZQKBGItem>>& holdings);

  ComPtr<ICYQYXTZQKBGManager> report_;
  ComPtr<IErrorInfo> reportErrors_;
};

// The first call makes the service and fetches its error object with it; later calls give back the
// same service. That keeps reportErrors_ belonging to the manager whose calls are being judged.
ComPtr<ICYQYXTZQKBGManager> TReport::Report() {
  if (report_) return report_;
  report_ = s_.Service<ICYQYXTZQKBGManager>("holdings report", "report");
  report_->GetErrorInfo(reportErrors_.put());
  return report_;
}

// Turns the service's list into a vector for the other overload. A null list prints just the
// headings, and a null row is left out.
void TReport::PrintHoldings(ICYQYXTZQKBGItems* items) {
  std::vector<ComPtr<ICYQYXTZQKBGItem>> holdings;
  for (int32_t i = 0; items && i < items->GetCount(); ++i) {
    ComPtr<ICYQYXTZQKBGItem> h;
    items->GetItem(i, h.put());
    if (h) holdings.push_back(h);
  }
  PrintHoldings(holdings);
}

void TReport::PrintHoldings(const std::vector<ComPtr<ICYQYXTZQKBGItem>>& holdings) {
  // The report's own terms above the English words, as the declarations' tables have them.
  std::vector<std::vector<std::string>> rows{
      {"信息序号", "是否持有", "被投资单位名称", "被投资单位纳税人识别号", "持有比例", "持有成本", "有效期起",
       "有效期止", "修改日期"},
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
    // CYBL is a fraction, and %g drops trailing zeros: 0.25 is shown as 25%, 0.125 as 12.5%. Six
    // significant digits with sign and exponent stay well within the 32 characters.
    std::snprintf(share, sizeof share, "%g%%", h->GetCYBL() * 100);
    rows.push_back({ToAnsi(xh), ToAnsi(holds), ToAnsi(name), ToAnsi(number), share, Amount(h->GetCYCB()), ToAnsi(from),
                    ToAnsi(to), ToAnsi(changed)});
  }
  std::fputs(kAmountUnit, out_);
  // Nine flags for the nine columns, true for share and cost; they have to keep the order of the
  // headings and of the cells above.
  PrintTable(out_, rows, {false, false, false, false, true, true, false, false, false}, 2);
}

void TReport::ReportQuery() {
  const ComPtr<ICYQYXTZQKBGManager> report = Report();
  bool holds = false;
  if (report->QuerySFCYQYXTZ(holds, s_.Progress()) != 0) ReportFailed("report-query (whether holdings are held)");
  ComPtr<ICYQYXTZQKBGQueryCondition> condition;
  report->NewCYQYXTZQKBGQueryCondition(condition.put());
  // Without the option the period runs from NDQQ to NDQZ of the session, joined by a colon so that
  // both sources are split in the same way below.
  std::string period =
      options_.ReportPeriod.empty() ? ToAnsi(s_.Dates().NDQQ + u":" + s_.Dates().NDQZ) : options_.ReportPeriod;
  // Split at the first colon: "2024-01-01:2024-12-31" gives the two dates. Without a colon find
  // returns npos, and npos + 1 wraps to 0, so both ends get the whole text and "2024-01-01" asks
  // for that single day.
  condition->SetBGRQQ(ToWide(period.substr(0, period.find(':'))));
  condition->SetBGRQZ(ToWide(period.substr(period.find(':') + 1)));
  ComPtr<ICYQYXTZQKBGItems> items;
  const int32_t result = report->QueryQyxtzxx(items.put(), condition.get(), s_.Progress());
  // Only a negative result is a failure. A result of 1 still prints the count and the table, with
  // the service's text in between.
  if (result < 0) ReportFailed("report-query");
  std::fprintf(out_, "holdings report %s: equity investments %s; %d holdings filed\n", period.c_str(),
               holds ? "held" : "not held", items ? items->GetCount() : 0);
  if (result == 1) std::fprintf(out_, "  %s\n", TerminalText(ErrorTextOf(reportErrors_.get())).c_str());
  PrintHoldings(items.get());
}

void TReport::FileHolding() { ReportSave(false); }

void TReport::ChangeHolding() { ReportSave(true); }

// Filing and changing differ only in where the holding comes from: a new empty one, or the filed
// one found by its serial number. Both then take the values of holdings.json, are saved by the
// same call and are printed.
void TReport::ReportSave(bool change) {
  const char* operation = change ? "report-change" : "report-file";
  // The sample is checked before Report() is called, so a missing file or member ends the command
  // before the service is made.
  if (!s_.Has("holdings.json")) throw Exception(ToWide(std::string(operation) + ": the sample has no holdings.json"));
  const ComPtr<ISuperObject> holdings = ReadJsonFixture(s_.File("holdings.json"));
  const ComPtr<ISuperObject> values = holdings->Get(change ? u"change" : u"file");
  if (!values) throw Exception(ToWide(std::string(operation) + ": holdings.json names no holding"));
  const ComPtr<ICYQYXTZQKBGManager> report = Report();
  ComPtr<ICYQYXTZQKBGItem> holding;
  if (change) {
    // The filed holding as the remote service has it, changed where holdings.json says.
    ComPtr<ICYQYXTZQKBGItems> items;
    // No condition is passed, so --report-period has no part in finding the holding. Unlike in
    // report-query, a result of 1 also ends the command here.
    if (report->QueryQyxtzxx(items.put(), nullptr, s_.Progress()) != 0) ReportFailed("report-change (querying)");
    const ComPtr<ISuperObject> serial = values->Get(u"QYXTZXXXH");
    const WideString wanted = serial ? serial->AsString() : WideString();
    // Stops at the first row whose serial number equals the wanted one. Fields that holdings.json
    // does not name keep the values this row came with.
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
  // Pairs each text member of holdings.json with the setter it goes to, so a further text field
  // needs only a row here. CYBL and CYCB are handled apart below because their setters take
  // numbers.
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
  // The values are applied in the order of the file, and an unknown name throws before SaveQyxtzxx
  // is reached, so a misspelt member sends nothing to the service.
  for (int32_t i = 0; i < values->MemberCount(); ++i) {
    const WideString name = values->MemberName(i);
    const WideString value = values->Get(name)->AsString();
    const auto text = std::find_if(std::begin(texts), std::end(texts), [&](const auto& t) { return name == t.first; });
    if (text != std::end(texts)) {
      ((*holding).*(text->second))(value);
    } else if (name == u"CYBL") {
      // The value is a fraction, not a percentage: "0.25" is stored as 0.25 and printed as 25%.
      holding->SetCYBL(std::strtod(ToAnsi(value).c_str(), nullptr));
    } else if (Currency cost; name == u"CYCB" && Currency::TryParse(value, cost)) {
      holding->SetCYCB(cost);
    } else {
      // Also reached by a CYCB whose text TryParse does not accept, since the branch above needs
      // both the name and a readable amount.
      throw Exception(ToWide("holdings.json: a holding has no field " + ToAnsi(name)));
    }
  }
  if (report->SaveQyxtzxx(holding.get(), s_.Progress()) != 0) ReportFailed(operation);
  // Read from the holding after the save, not from holdings.json, so the line shows the serial
  // number the holding carries once the service has answered.
  WideString xh, name;
  holding->GetQYXTZXXXH(xh);
  holding->GetBTZDWMC(name);
  std::fprintf(out_, "%s the holding in %s: serial number %s\n", change ? "changed" : "filed", Shown(name).c_str(),
               Shown(xh).c_str());
  PrintHoldings({holding});
}

}  // namespace

const TRoad& ReportRoad() {
  // No Open or Print is given here, so those members keep their defaults; each command gets the
  // service through Report() and prints its own table.
  static const TRoad road{
      .Heading = "Commands of the holdings report (of the period --report-period):",
      .HelpColumn = 19,
      .Commands =
          {
              {"report-query", On<&TReport::ReportQuery>,
               "Asks the remote service whether the agent holds equity investments and\n"
               "prints the holdings it has filed for the period."},
              {"report-file", On<&TReport::FileHolding>,
               "Files the new holding of the sample's holdings.json (\"file\") and prints it\n"
               "with the serial number the service gives it."},
              {"report-change", On<&TReport::ChangeHolding>,
               "Changes the filed holding named in holdings.json (\"change\", by its\n"
               "QYXTZXXXH) as the remote service has it, and prints it as changed."},
          },
  };
  return road;
}

}  // namespace tarnwick::refhost::cli
