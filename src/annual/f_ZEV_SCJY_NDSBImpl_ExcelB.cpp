// The form-B workbook of one investor of the annual declaration: the host's Excel service opens
// the form's template, the export writes the period, the person, the withholding agent and the
// 70 amounts of the main sheet and fills the five attachment sheets (pension insurance, health
// insurance, reductions, tax treaty, donations), each only when the investor has something for
// it, and the service saves the workbook under the name the host gives. Nothing is calculated:
// the amounts are written as the rows hold them.
#include <iterator>

#include "../declaration/f_DeclarationIntf.h"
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
#include "f_ZEV_SCJY_NDSBImpl.h"

namespace tarnwick {
namespace {

using namespace workbook;

constexpr char kExportMethod[] = "TNDSBManager.ExportNDSBData";
constexpr char16_t kTemplateName[] = u"生产经营B表.xls";

// The main sheet's amounts stand in column 8, one line a row from row 6 on.
constexpr int32_t kAmountColumn = 8;

// The enterprise's amounts of lines 1 to 39 (rows 6 to 44), in the form's order.
constexpr Currency (INDSBQYItem::*kEnterpriseLines[])() = {
    &INDSBQYItem::GetSRZE,
    &INDSBQYItem::GetGZLXSR,
    &INDSBQYItem::GetCBFYZE,
    &INDSBQYItem::GetCBFYZE_YYCB,
    &INDSBQYItem::GetCBFYZE_YYFY,
    &INDSBQYItem::GetCBFYZE_GLFY,
    &INDSBQYItem::GetCBFYZE_CWFY,
    &INDSBQYItem::GetCBFYZE_SJ,
    &INDSBQYItem::GetCBFYZE_SS,
    &INDSBQYItem::GetCBFYZE_QTZC,
    &INDSBQYItem::GetLRZE,
    &INDSBQYItem::GetNSTZZJE,
    &INDSBQYItem::GetNSTZZJE_CGGDBZDXMJEHJ,
    &INDSBQYItem::GetNSTZZJE_ZGFLF,
    &INDSBQYItem::GetNSTZZJE_ZGJYJF,
    &INDSBQYItem::GetNSTZZJE_GHJF,
    &INDSBQYItem::GetNSTZZJE_LXZC,
    &INDSBQYItem::GetNSTZZJE_YWZDF,
    &INDSBQYItem::GetNSTZZJE_GGFHYWXCF,
    &INDSBQYItem::GetNSTZZJE_JYHGYSYJZ,
    &INDSBQYItem::GetNSTZZJE_ZFGJJ,
    &INDSBQYItem::GetNSTZZJE_SHBXF,
    &INDSBQYItem::GetNSTZZJE_ZJFY,
    &INDSBQYItem::GetNSTZZJE_WXZCTX,
    &INDSBQYItem::GetNSTZZJE_ZCSS,
    &INDSBQYItem::GetNSTZZJE_QT,
    &INDSBQYItem::GetNSTZZJE_BYXKCDXMJEHJ,
    &INDSBQYItem::GetNSTZZJE_GRSDSSK,
    &INDSBQYItem::GetNSTZZJE_SSZNJ,
    &INDSBQYItem::GetNSTZZJE_FJFKHBMSCWDSS,
    &INDSBQYItem::GetNSTZZJE_BFHKCGDDJZZC,
    &INDSBQYItem::GetNSTZZJE_ZZZC,
    &INDSBQYItem::GetNSTZZJE_YYGRHJTDZC,
    &INDSBQYItem::GetNSTZZJE_YQDSCJYSRWGDQTZC,
    &INDSBQYItem::GetNSTZZJE_TZZGZXJZC,
    &INDSBQYItem::GetNSTZZJE_GJSWZJGDBZKCDZC,
    &INDSBQYItem::GetNSTZJSE,
    &INDSBQYItem::GetNSTZHSD,
    &INDSBQYItem::GetYQNDKS,
};

// The investor's amounts of lines 40 to 70 (rows 45 to 75). The share is a percentage already;
// the rate, a fraction, is shown in per cent.
struct TInvestorLine {
  Currency (INDSBTZZItem::*get)();
  bool percent = false;
};
constexpr TInvestorLine kInvestorLines[] = {
    {&INDSBTZZItem::GetFPBL},
    {&INDSBTZZItem::GetYXKCDGRFYJQTKC},
    {&INDSBTZZItem::GetTZZJCFY},
    {&INDSBTZZItem::GetZXKCHJ},
    {&INDSBTZZItem::GetZXKC_JBYLAOBXF},
    {&INDSBTZZItem::GetZXKC_JBYLBXF},
    {&INDSBTZZItem::GetZXKC_SYBXF},
    {&INDSBTZZItem::GetZXKC_ZFGJJ},
    {&INDSBTZZItem::GetZXFJKCHJ},
    {&INDSBTZZItem::GetZXFJKC_ZNJY},
    {&INDSBTZZItem::GetZXFJKC_JXJY},
    {&INDSBTZZItem::GetZXFJKC_DBYL},
    {&INDSBTZZItem::GetZXFJKC_ZFDKLX},
    {&INDSBTZZItem::GetZXFJKC_ZFZJ},
    {&INDSBTZZItem::GetZXFJKC_SYLR},
    {&INDSBTZZItem::GetZXFJKC_YYEZH},
    {&INDSBTZZItem::GetYFQDDQTKCHJ},
    {&INDSBTZZItem::GetYFQDDQTKC_SYJKBX},
    {&INDSBTZZItem::GetYFQDDQTKC_SYYLBX},
    {&INDSBTZZItem::GetYFQDDQTKC_GRYLJ},
    {&INDSBTZZItem::GetXZFJJCFY},
    {&INDSBTZZItem::GetYFQDDQTKC_QT},
    {&INDSBTZZItem::GetTZDK},
    {&INDSBTZZItem::GetZYKCDGRJZZC},
    {&INDSBTZZItem::GetYNSSDE},
    {&INDSBTZZItem::GetSL, true},
    {&INDSBTZZItem::GetSSKCS},
    {&INDSBTZZItem::GetYNSE},
    {&INDSBTZZItem::GetJMSE},
    {&INDSBTZZItem::GetYYJSE},
    {&INDSBTZZItem::GetYBTSE},
};
constexpr int32_t kFirstAmountRow = 6;
constexpr int32_t kFirstInvestorRow = kFirstAmountRow + static_cast<int32_t>(std::size(kEnterpriseLines));
static_assert(kFirstInvestorRow == 45 && std::size(kInvestorLines) == 31, "the form has 39 + 31 amount lines");

// What the sheets of one export share.
struct TFormContext {
  INDSBQYItem& enterprise;
  INDSBTZZItem& investor;
  TSheetPerson sheets;
};

void FillMainSheet(IExcelSheet& sheet, const TFormContext& f) {
  INDSBTZZItem& r = f.investor;
  const TSheetPerson& p = f.sheets;
  PutText(sheet, 0, 1, PeriodText(TextOf(r, &INDSBTZZItem::GetSKSSQQ), TextOf(r, &INDSBTZZItem::GetSKSSQZ)));
  PutText(sheet, 0, 2, u"纳税人姓名：" + p.name);
  PutText(sheet, 0, 3, u"纳税人识别号：" + TextOf(p.person, &INsrItem::GetNsrsbh) + WideString(21, u' ') + kUnitText);
  PutText(sheet, 3, 4, TextOf(p.agent, &IKjywrInfo::GetName));
  PutText(sheet, 7, 4, TextOf(p.agent, &IKjywrInfo::GetFormText32));
  int32_t row = kFirstAmountRow;
  for (const auto get : kEnterpriseLines) PutAmount(sheet, kAmountColumn, row++, (f.enterprise.*get)());
  for (const TInvestorLine& line : kInvestorLines) {
    const Currency amount = (r.*line.get)();
    if (line.percent) {
      PutPercent(sheet, kAmountColumn, row++, amount);
    } else {
      PutAmount(sheet, kAmountColumn, row++, amount);
    }
  }
}

void FillReductionSheet(const TOpenWorkbook& book, const TFormContext& f) {
  workbook::FillReductionSheet(book, OutOf(&f.investor, &INDSBTZZItem::GetJMSXItems).get(),
                               TextOf(f.enterprise, &INDSBQYItem::GetSKSSQQ),
                               TextOf(f.enterprise, &INDSBQYItem::GetSKSSQZ), 1);
}

void FillTreatySheet(const TOpenWorkbook& book, const TFormContext& f) {
  // A row without a treaty item claims no treaty relief.
  if (ComPtr<ISSXDItem> t = OutOf(&f.investor, &INDSBTZZItem::GetSSXDItem)) workbook::FillTreatySheet(book, *t);
}

// Form B reads a donation under the detail's second set of names.
constexpr TDonationReads kDonationReads{
    &ISummaryDetail::GetText3,      &ISummaryDetail::GetText4,    &ISummaryDetail::GetText5,
    &ISummaryDetail::GetText6,      &ISummaryDetail::GetAmount7,  &ISummaryDetail::GetCode8,
    &ISummaryDetail::GetPeriodFrom, &ISummaryDetail::GetPeriodTo, &ISummaryDetail::GetText12};

void FillDonationSheet(const TOpenWorkbook& book, const TFormContext& f) {
  workbook::FillDonationSheet(book, f.investor, f.sheets.agent, kDonationReads);
}

}  // namespace

void TNDSBManager::FillNDSBWorkbook(const workbook::TOpenWorkbook& book, INDSBTZZItem& row, INsrItem& person,
                                    const WideString& name) {
  INDSBQYItem& enterprise = *Present(FNDSBQYItem, u"企业信息");
  ComPtr<IKjywrInfo> agent = Required(GetKjywrInfo(), u"当前扣缴义务人信息");
  const TFormContext form{
      enterprise,
      row,
      {person, *agent, name,
       SheetPeriodLine(TextOf(enterprise, &INDSBQYItem::GetSKSSQQ), TextOf(enterprise, &INDSBQYItem::GetSKSSQZ))}};
  FillMainSheet(*book.main, form);
  // A schedule list the row does not hold has no rows.
  workbook::FillPensionSheet(book, OutOf(&row, &INDSBTZZItem::GetSYYLBXItems).get(), form.sheets, enterprise.GetQYLX());
  workbook::FillHealthSheet(book, OutOf(&row, &INDSBTZZItem::GetSYJKBXItems).get(), form.sheets, 7);
  FillReductionSheet(book, form);
  FillTreatySheet(book, form);
  FillDonationSheet(book, form);
}

// Failures are answered by -1 alone: an exception is logged under the method's name and never
// reaches the error information, which the export only clears. Nothing is saved then.
int32_t TNDSBManager::ExportNDSBData(const WideString& fileName, INDSBTZZItem* row, IInterface* context) {
  const ComPtr<IInterface> heldForTheCall(context);
  return GuardedCall(
      kExportMethod, nullptr,
      [&]() -> int32_t {
        FErrorInfo->Clear();
        if (fileName.empty() || !row) return -1;
        ComPtr<INsrItem> person;
        Required(GetTaxNsrManager(), u"纳税人信息管理组件")
            ->FindNsrByNSRID(TextOf(*row, &INDSBTZZItem::GetNSRID), person.put());
        if (!person) return -1;
        // The assessed name, else the register's; a row without an assessment record has none.
        ComPtr<IHDXXTZZItem> assessed = OutOf(row, &INDSBTZZItem::GetHDXXTZZItem);
        WideString name = assessed ? TextOf(*assessed, &IHDXXTZZItem::GetXM) : WideString();
        if (name.empty()) name = TextOf(*person, &INsrItem::GetXM);

        const TOpenWorkbook book = OpenTemplate(kTemplateName);
        FillNDSBWorkbook(book, *row, *person, name);
        return book.excel->SaveAs(fileName) ? 0 : -1;
      },
      -1);
}

}  // namespace tarnwick
