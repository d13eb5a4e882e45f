// The form-A workbook of one investor: the host's Excel service opens the form's template, the
// export fills the declaration sheet and the five attachment sheets (pension insurance, health
// insurance, reductions, tax treaty, donations) and the service saves the workbook under the
// name the host gives. What form B lays out alike is filled by the shared workbook steps.
#include "../declaration/f_WorkbookIntf.h"
#include "../frame/f_CommonIntf.h"
#include "../frame/f_ServiceIntf.h"
#include "../host/f_CodeDictIntf.h"
#include "../host/f_ExcelIntf.h"
#include "../host/f_GlobalAccessIntf.h"
#include "../host/f_HDXXIntf.h"
#include "../host/f_ScheduleIntf.h"
#include "../host/f_TaxNsrIntf.h"
#include "../schedules/f_ZEV_SCJY_JMXXIntf.h"
#include "../schedules/f_ZEV_SCJY_SYJKBXIntf.h"
#include "../schedules/f_ZEV_SCJY_SYYLBXIntf.h"
#include "f_ZEV_SCJY_YJSBImpl.h"

namespace tarnwick {
namespace {

using namespace workbook;

constexpr char kExportMethod[] = "TYJSBManager.ExportYJSBData";
// The cell positions written in this file belong to this template's layout, so a change to either
// one has to be matched in the other.
constexpr char16_t kTemplateName[] = u"生产经营A表.xls";

// The levy-mode line: the five options, the one that applies marked.
WideString LevyModeLine(int32_t sbfs) {
  // A zero-based index into the options below: mode 6 gives 3, which marks the fourth option, and
  // mode 1 stays at 0 and marks the first.
  int32_t marked = 0;  // modes 1 and every value outside 1 to 7
  WideString other = u"税务机关认可的其他方式 ______ ";
  switch (sbfs) {
    case 2:
      marked = 1;
      break;
    // Modes 3 and 4 share the third option, so the printed line does not tell them apart.
    case 3:
    case 4:
      marked = 2;
      break;
    case 6:
      marked = 3;
      break;
    // Modes 5 and 7 both mark the last option. They differ only in its wording, which takes the
    // place of the blank to be filled in by hand.
    case 5:
      marked = 4;
      other = u"税务机关认可的其他方式（所得率）";
      break;
    case 7:
      marked = 4;
      other = u"税务机关认可的其他方式（征收率）";
      break;
    default:
      break;
  }
  // The order must agree with the values of marked above. The text of the last option is copied in
  // here, so the switch has to run first.
  const WideString options[] = {u"查账征收（据实预缴）", u"查账征收（按上年应纳税所得额预缴）", u"核定应税所得率征收",
                                u"核定应纳税所得额征收", other};
  // Four gaps for five options: gaps[i - 1] stands in front of option i, and nothing precedes the
  // first one.
  const WideString gaps[] = {WideString(5, u' '), WideString(16, u' '), WideString(7, u' '), WideString(24, u' ')};
  WideString line;
  for (int32_t i = 0; i < 5; ++i) {
    if (i > 0) line += gaps[i - 1];
    line += (i == marked ? u"■" : u"□") + options[i];
  }
  return line;
}

// What the sheets of one export share.
struct TFormContext {
  // Both rows are borrowed references, so a context must not outlive the export call that builds
  // it.
  IYJSBQYItem& enterprise;
  IYJSBTZZItem& investor;
  TSheetPerson sheets;
};

// The form's figures all go to position 6, at 8 to 33 without a break, so a line inserted into the
// template moves every number after it.
void FillMainSheet(IExcelSheet& sheet, const TFormContext& f) {
  IYJSBQYItem& e = f.enterprise;
  IYJSBTZZItem& r = f.investor;
  const TSheetPerson& p = f.sheets;
  // The main sheet takes its period from the investor's row, while the attachment sheets take
  // theirs from the enterprise row.
  PutText(sheet, 0, 1, PeriodText(TextOf(r, &IYJSBTZZItem::GetSKSSQQ), TextOf(r, &IYJSBTZZItem::GetSKSSQZ)));
  PutText(sheet, 1, 2, p.name);
  PutText(sheet, 0, 3, u"纳税人识别号：" + TextOf(p.person, &INsrItem::GetNsrsbh) + WideString(21, u' ') + kUnitText);
  PutText(sheet, 2, 4, TextOf(p.agent, &IKjywrInfo::GetName));
  PutText(sheet, 5, 4, TextOf(p.agent, &IKjywrInfo::GetFormText32));
  PutText(sheet, 1, 5, LevyModeLine(e.GetSBFS()));
  PutAmount(sheet, 6, 8, e.GetSRZE());
  PutAmount(sheet, 6, 9, e.GetCBFYZE());
  PutAmount(sheet, 6, 10, e.GetLRZE());
  PutAmount(sheet, 6, 11, e.GetYQNDKS());
  // This value and the one at 28 are the two that go through PutPercent; the share below is
  // written as it stands.
  PutPercent(sheet, 6, 12, e.GetYSSDL());
  PutAmount(sheet, 6, 13, r.GetFPBL());  // a percentage already
  // Added up here from the three parts printed at 15, 16 and 21, so the total agrees with them:
  // 5000, 1200 and 300 print as 6500.
  PutAmount(sheet, 6, 14, r.GetTZZJCFY() + r.GetZXKCHJ() + r.GetYFQDDQTKCHJ());
  PutAmount(sheet, 6, 15, r.GetTZZJCFY());
  PutAmount(sheet, 6, 16, r.GetZXKCHJ());
  PutAmount(sheet, 6, 17, r.GetJBYLAOBXF());
  PutAmount(sheet, 6, 18, r.GetJBYLBXF());
  PutAmount(sheet, 6, 19, r.GetSYBXF());
  PutAmount(sheet, 6, 20, r.GetZFGJJ());
  PutAmount(sheet, 6, 21, r.GetYFQDDQTKCHJ());
  PutAmount(sheet, 6, 22, r.GetSYJKBX());
  PutAmount(sheet, 6, 23, r.GetSYYLBX());
  PutAmount(sheet, 6, 24, r.GetXZFJJCFY());
  PutAmount(sheet, 6, 25, r.GetQTKC());
  PutAmount(sheet, 6, 26, r.GetZYKCDGRJZZC());
  PutAmount(sheet, 6, 27, r.GetYNSSDE());
  PutPercent(sheet, 6, 28, r.GetSL());
  PutAmount(sheet, 6, 29, r.GetSSKCS());
  PutAmount(sheet, 6, 30, r.GetYNSE());
  PutAmount(sheet, 6, 31, r.GetJMSE());
  PutAmount(sheet, 6, 32, r.GetYYJSE());
  PutAmount(sheet, 6, 33, r.GetYBTSE());
}

void FillPensionSheet(const TOpenWorkbook& book, const TFormContext& f) {
  ComPtr<ISYYLBXItems> list = Got(f.investor, &IYJSBTZZItem::GetSYYLBXItems, u"税延养老保险明细");
  // The qualified name reaches the shared step; this function has the same name but a shorter
  // parameter list.
  workbook::FillPensionSheet(book, list.get(), f.sheets, f.enterprise.GetQYLX());
}

void FillHealthSheet(const TOpenWorkbook& book, const TFormContext& f) {
  ComPtr<ISYJKBXItems> list = Got(f.investor, &IYJSBTZZItem::GetSYJKBXItems, u"商业健康保险明细");
  workbook::FillHealthSheet(book, list.get(), f.sheets, 8);
}

void FillReductionSheet(const TOpenWorkbook& book, const TFormContext& f) {
  ComPtr<IJMSXItems> list = Got(f.investor, &IYJSBTZZItem::GetJMSXItems, u"减免事项明细");
  workbook::FillReductionSheet(book, list.get(), TextOf(f.enterprise, &IYJSBQYItem::GetSKSSQQ),
                               TextOf(f.enterprise, &IYJSBQYItem::GetSKSSQZ), 2);
}

void FillTreatySheet(const TOpenWorkbook& book, const TFormContext& f) {
  // The pointer returned by Got is a temporary that lives until the end of this statement, so the
  // object stays referenced while the sheet is filled.
  workbook::FillTreatySheet(book, *Got(f.investor, &IYJSBTZZItem::GetSSXDItem, u"税收协定待遇信息"));
}

// Form A reads a donation under the detail's numbered names.
constexpr TDonationReads kDonationReads{
    &ISummaryDetail::GetText26, &ISummaryDetail::GetText27,   &ISummaryDetail::GetText25,
    &ISummaryDetail::GetText28, &ISummaryDetail::GetAmount29, &ISummaryDetail::GetKind30,
    &ISummaryDetail::GetText52, &ISummaryDetail::GetText54,   &ISummaryDetail::GetText31};

void FillDonationSheet(const TOpenWorkbook& book, const TFormContext& f) {
  workbook::FillDonationSheet(book, f.investor, f.sheets.agent, kDonationReads);
}

}  // namespace

// Failures are answered by -1 alone: an exception is logged under the method's name and never
// reaches the error information, which the export only clears.
int32_t TYJSBManager::ExportYJSBData(const WideString& fileName, IYJSBTZZItem* row, IInterface* context) {
  // The context is not read anywhere in the export; this only keeps a reference to it until the
  // call returns.
  const ComPtr<IInterface> heldForTheCall(context);
  return GuardedCall(
      kExportMethod, nullptr,
      [&]() -> int32_t {
        FErrorInfo->Clear();
        // Refused without a message, and the error information has already been cleared by then.
        if (fileName.empty() || !row) return -1;
        ComPtr<INsrItem> person;
        Required(GetTaxNsrManager(), u"纳税人信息管理组件")
            ->FindNsrByNSRID(TextOf(*row, &IYJSBTZZItem::GetNSRID), person.put());
        // An investor the register does not know ends the export before the template is opened.
        if (!person) return -1;

        const TOpenWorkbook book = OpenTemplate(kTemplateName);

        IYJSBQYItem& enterprise = *Present(FYJSBQYItem, u"企业信息");
        ComPtr<IKjywrInfo> agent = Required(GetKjywrInfo(), u"当前扣缴义务人信息");
        ComPtr<IHDXXTZZItem> assessed = Got(*row, &IYJSBTZZItem::GetHDXXTZZItem, u"投资者的核定信息");
        WideString name = TextOf(*assessed, &IHDXXTZZItem::GetXM);
        // The name in the assessment takes precedence; the register's name is used only when that
        // one is empty.
        if (name.empty()) name = TextOf(*person, &INsrItem::GetXM);
        const TFormContext form{enterprise,
                                *row,
                                {*person, *agent, name,
                                 SheetPeriodLine(TextOf(enterprise, &IYJSBQYItem::GetSKSSQQ),
                                                 TextOf(enterprise, &IYJSBQYItem::GetSKSSQZ))}};

        FillMainSheet(*book.main, form);
        FillPensionSheet(book, form);
        FillHealthSheet(book, form);
        FillReductionSheet(book, form);
        FillTreatySheet(book, form);
        FillDonationSheet(book, form);
        // Saving comes last, so an exception in any of the fill steps means nothing is saved under
        // the given name.
        return book.excel->SaveAs(fileName) ? 0 : -1;
      },
      -1);
}

}  // namespace tarnwick
