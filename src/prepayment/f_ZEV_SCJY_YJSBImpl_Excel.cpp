// The form-A workbook of one investor: the host's Excel service opens the form's template, the
// export fills the declaration sheet and the five attachment sheets (pension insurance, health
// insurance, reductions, tax treaty, donations) and the service saves the workbook under the
// name the host gives. The library writes values only; the layout belongs to the template.
#include <cstdio>

#include "../frame/f_CommonIntf.h"
#include "../frame/f_ServiceIntf.h"
#include "../host/f_CodeDictIntf.h"
#include "../host/f_ExcelIntf.h"
#include "../host/f_GlobalAccessIntf.h"
#include "../host/f_HDXXIntf.h"
#include "../host/f_ScheduleIntf.h"
#include "../host/f_TaxNsrIntf.h"
#include "../platform/p_DateTime.h"
#include "../schedules/f_ZEV_SCJY_JMXXIntf.h"
#include "../schedules/f_ZEV_SCJY_SYJKBXIntf.h"
#include "../schedules/f_ZEV_SCJY_SYYLBXIntf.h"
#include "f_ZEV_SCJY_YJSBImpl.h"

namespace tarnwick {
namespace {

constexpr char kExportMethod[] = "TYJSBManager.ExportYJSBData";
constexpr char16_t kTemplateName[] = u"生产经营A表.xls";
constexpr char16_t kMainUnitText[] = u"                     金额单位：人民币元（列至角分）";
constexpr char16_t kSheetUnitText[] = u"                    金额单位：人民币元（列至角分）";

// The attachment sheets by their index in the workbook.
constexpr int32_t kPensionSheet = 1;
constexpr int32_t kHealthSheet = 2;
constexpr int32_t kReductionSheet = 3;
constexpr int32_t kTreatySheet = 4;
constexpr int32_t kDonationSheet = 5;

// Where each list sheet's rows start and where the template's rows that follow the prepared
// ones begin. A list longer than the prepared rows gets rows inserted before that row, so the
// template's rows below the list (totals, declarations, signatures) move down and stay whole.
struct TListRows {
  int32_t first;  // the row of the list's first item
  int32_t end;    // the first template row after the prepared rows
};
constexpr TListRows kPensionRows{10, 29};
constexpr TListRows kHealthRows{7, 26};
constexpr TListRows kReductionRows{3, 22};
constexpr TListRows kDonationRows{9, 14};

template <class P>
P Present(P object, const char16_t* what) {
  if (!object) throw Exception(u"导出时缺少" + WideString(what) + u"。");
  return object;
}

template <class I, class S>
ComPtr<I> Got(S& source, void (S::*get)(I**), const char16_t* what) {
  ComPtr<I> out;
  (source.*get)(out.put());
  return Present(std::move(out), what);
}

// One cell write: the sheet's cells are fetched anew, then the cell; nothing is held from one
// write to the next.
ComPtr<IExcelCell> CellAt(IExcelSheet& sheet, int32_t col, int32_t row) {
  ComPtr<IExcelCells> cells = Got(sheet, &IExcelSheet::GetCells, u"工作表的单元格");
  ComPtr<IExcelCell> cell;
  cells->GetItem(col, row, cell.put());
  return Present(std::move(cell), u"单元格");
}

void PutText(IExcelSheet& sheet, int32_t col, int32_t row, const WideString& text) {
  CellAt(sheet, col, row)->SetValue(text);
}

void PutNumber(IExcelSheet& sheet, int32_t col, int32_t row, double value) {
  CellAt(sheet, col, row)->SetNumber(value);
}

// An amount as its value in yuan.
void PutAmount(IExcelSheet& sheet, int32_t col, int32_t row, Currency amount) {
  PutNumber(sheet, col, row, amount.ToDouble());
}

// A rate the rows hold as a fraction, shown in per cent.
void PutPercent(IExcelSheet& sheet, int32_t col, int32_t row, Currency fraction) {
  PutAmount(sheet, col, row, fraction * 100);
}

// A row's "yyyy-mm-dd" as the form shows dates: 2024年03月31日.
WideString DateForm(const WideString& text) {
  const double date = Required(GetBaseFuncs(), u"基础函数组件")->StrToDateTime(text);
  int year = 0, month = 0, day = 0;
  DecodeDate(date, year, month, day);
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%04d年%02d月%02d日", year, month, day);
  return ToWide(buffer);
}

// The donation sheet's amount text: the shortest decimal text, at most four decimals.
WideString AmountText(Currency amount) {
  WideString text = amount.ToText(4);
  while (!text.empty() && text.back() == u'0') text.pop_back();
  if (!text.empty() && text.back() == u'.') text.pop_back();
  return text;
}

// The text a code table gives for a code.
template <class T>
WideString NameOf(const ComPtr<T>& table, const WideString& code) {
  WideString name;
  table->GetName(code, name);
  return name;
}

WideString LineNumber(int32_t index) { return IntToWide(index + 1); }

// The levy-mode line: the five options, the one that applies marked.
WideString LevyModeLine(int32_t sbfs) {
  int32_t marked = 0;  // modes 1 and every value outside 1 to 7
  WideString other = u"税务机关认可的其他方式 ______ ";
  switch (sbfs) {
    case 2:
      marked = 1;
      break;
    case 3:
    case 4:
      marked = 2;
      break;
    case 6:
      marked = 3;
      break;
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
  const WideString options[] = {u"查账征收（据实预缴）", u"查账征收（按上年应纳税所得额预缴）", u"核定应税所得率征收",
                                u"核定应纳税所得额征收", other};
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
  IYJSBQYItem& enterprise;
  IYJSBTZZItem& investor;
  INsrItem& person;       // the investor's taxpayer record
  IKjywrInfo& agent;      // the current withholding agent
  WideString name;        // the investor's display name
  WideString periodLine;  // the period line of the insurance sheets (the enterprise's period)
};

// Rows inserted before the list is written when it needs more than the prepared ones: at the
// last prepared row, so the template's rows from there on move down below the list.
void MakeRoom(IExcelSheet& sheet, const TListRows& rows, int32_t count) {
  const int32_t prepared = rows.end - rows.first;
  if (count > prepared) sheet.InsertRows(rows.end - 1, count - prepared);
}

// The prepared rows a shorter list left empty, removed after it is written.
void RemoveUnused(IExcelSheet& sheet, const TListRows& rows, int32_t count) {
  if (rows.first + count < rows.end) sheet.DeleteRows(rows.first + count, rows.end);
}

ComPtr<IExcelSheet> AttachmentSheet(IExcelService& excel, int32_t index) {
  ComPtr<IExcelSheets> sheets = Got(excel, &IExcelService::GetSheets, u"工作簿的工作表");
  ComPtr<IExcelSheet> sheet;
  sheets->GetItem(index, sheet.put());
  return Present(std::move(sheet), u"附表工作表");
}

WideString DocumentTypeName(INsrItem& person) {
  return NameOf(Required(GetCodeTable20(), u"身份证件类型代码表"), TextOf(person, &INsrItem::GetZZLX));
}

void FillMainSheet(IExcelSheet& sheet, const TFormContext& f) {
  IYJSBQYItem& e = f.enterprise;
  IYJSBTZZItem& r = f.investor;
  PutText(sheet, 0, 1,
          u"税款所属期：" + DateForm(TextOf(r, &IYJSBTZZItem::GetSKSSQQ)) + u"-" +
              DateForm(TextOf(r, &IYJSBTZZItem::GetSKSSQZ)));
  PutText(sheet, 1, 2, f.name);
  PutText(sheet, 0, 3, u"纳税人识别号：" + TextOf(f.person, &INsrItem::GetNsrsbh) + kMainUnitText);
  PutText(sheet, 2, 4, TextOf(f.agent, &IKjywrInfo::GetName));
  PutText(sheet, 5, 4, TextOf(f.agent, &IKjywrInfo::GetFormText32));
  PutText(sheet, 1, 5, LevyModeLine(e.GetSBFS()));
  PutAmount(sheet, 6, 8, e.GetSRZE());
  PutAmount(sheet, 6, 9, e.GetCBFYZE());
  PutAmount(sheet, 6, 10, e.GetLRZE());
  PutAmount(sheet, 6, 11, e.GetYQNDKS());
  PutPercent(sheet, 6, 12, e.GetYSSDL());
  PutAmount(sheet, 6, 13, r.GetFPBL());  // a percentage already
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

// The investor-type line of the pension sheet, by the enterprise's type.
void PutInvestorType(IExcelSheet& sheet, int32_t qylx) {
  switch (qylx) {
    case 0:
      PutText(sheet, 3, 3, u"□ 扣缴义务人                ■ 个体工商户和承包承租经营者");
      break;
    case 2:
      PutText(sheet, 3, 4, u"■ 个人独资企业投资者        □ 合伙企业自然人合伙人       □ 其他");
      break;
    case 3:
      PutText(sheet, 3, 4, u"□ 个人独资企业投资者        ■ 合伙企业自然人合伙人       □ 其他");
      break;
    default:
      PutText(sheet, 3, 4, u"□ 个人独资企业投资者        □ 合伙企业自然人合伙人       ■ 其他");
      break;
  }
}

// The rows of an insurance sheet: room made for the list, then per item its line number, the
// investor's name and identity document and the item's own cells (`own`), then the prepared
// rows left empty removed.
template <class Item, class List, class Own>
void FillInsuranceRows(IExcelSheet& sheet, List& list, const TListRows& rows, const TFormContext& f,
                       const char16_t* what, Own own) {
  const int32_t count = list.GetCount();
  MakeRoom(sheet, rows, count);
  const WideString documentType = DocumentTypeName(f.person);
  const WideString documentNumber = TextOf(f.person, &INsrItem::GetZZHM);
  for (int32_t i = 0; i < count; ++i) {
    ComPtr<Item> item;
    list.GetItem(i, item.put());
    Present(item, what);
    const int32_t row = rows.first + i;
    PutText(sheet, 0, row, LineNumber(i));
    PutText(sheet, 1, row, f.name);
    PutText(sheet, 2, row, documentType);
    PutText(sheet, 4, row, documentNumber);
    own(*item, row);
  }
  RemoveUnused(sheet, rows, count);
}

void FillPensionSheet(IExcelService& excel, const TFormContext& f) {
  ComPtr<ISYYLBXItems> list = Got(f.investor, &IYJSBTZZItem::GetSYYLBXItems, u"税延养老保险明细");
  if (list->GetCount() < 1) return;
  ComPtr<IExcelSheet> sheet = AttachmentSheet(excel, kPensionSheet);
  PutText(*sheet, 0, 1, f.periodLine);
  PutInvestorType(*sheet, f.enterprise.GetQYLX());
  PutText(*sheet, 3, 5, TextOf(f.agent, &IKjywrInfo::GetName));
  PutText(*sheet, 10, 5, TextOf(f.agent, &IKjywrInfo::GetFormText32));
  FillInsuranceRows<ISYYLBXItem>(
      *sheet, *list, kPensionRows, f, u"税延养老保险明细行", [&](ISYYLBXItem& p, int32_t row) {
        PutText(*sheet, 5, row, TextOf(p, &ISYYLBXItem::GetSYYLZHBH));
        PutText(*sheet, 8, row, TextOf(p, &ISYYLBXItem::GetSBKCYF_Q) + u"-" + TextOf(p, &ISYYLBXItem::GetSBKCYF_Z));
        PutText(*sheet, 9, row, TextOf(p, &ISYYLBXItem::GetBSJYM));
        PutAmount(*sheet, 10, row, p.GetNDBF());
        PutAmount(*sheet, 11, row, p.GetYDBF());
        PutAmount(*sheet, 12, row, p.GetBQKCJE());
      });
}

void FillHealthSheet(IExcelService& excel, const TFormContext& f) {
  ComPtr<ISYJKBXItems> list = Got(f.investor, &IYJSBTZZItem::GetSYJKBXItems, u"商业健康保险明细");
  if (list->GetCount() < 1) return;
  ComPtr<IExcelSheet> sheet = AttachmentSheet(excel, kHealthSheet);
  PutText(*sheet, 0, 1, f.periodLine);
  PutText(*sheet, 1, 3, TextOf(f.agent, &IKjywrInfo::GetName));
  PutText(*sheet, 8, 3, TextOf(f.agent, &IKjywrInfo::GetFormText32));
  FillInsuranceRows<ISYJKBXItem>(*sheet, *list, kHealthRows, f, u"商业健康保险明细行",
                                 [&](ISYJKBXItem& h, int32_t row) {
                                   PutText(*sheet, 6, row, TextOf(h, &ISYJKBXItem::GetSYSBM));
                                   PutText(*sheet, 8, row, DateForm(TextOf(h, &ISYJKBXItem::GetBDSXRQ)));
                                   PutAmount(*sheet, 10, row, h.GetNDBF());
                                   PutAmount(*sheet, 11, row, h.GetYDBF());
                                   PutAmount(*sheet, 12, row, h.GetJZBQKCJE());
                                 });
}

void FillReductionSheet(IExcelService& excel, const TFormContext& f) {
  ComPtr<IJMSXItems> list = Got(f.investor, &IYJSBTZZItem::GetJMSXItems, u"减免事项明细");
  const int32_t count = list->GetCount();
  if (count < 1) return;
  ComPtr<IExcelSheet> sheet = AttachmentSheet(excel, kReductionSheet);
  MakeRoom(*sheet, kReductionRows, count);
  ComPtr<ICodeTable21> texts = Required(GetCodeTable21(), u"代码表");
  ComPtr<ICodeTable48> items = Required(GetCodeTable48(), u"减免事项代码表");
  const WideString key = TextOf(*texts, &ICodeTable21::GetText71);
  const WideString incomeKind = TextOf(*texts, &ICodeTable21::GetText72);
  const WideString skssqq = TextOf(f.enterprise, &IYJSBQYItem::GetSKSSQQ);
  const WideString skssqz = TextOf(f.enterprise, &IYJSBQYItem::GetSKSSQZ);
  Currency total;
  for (int32_t i = 0; i < count; ++i) {
    ComPtr<IJMSXItem> j;
    list->GetItem(i, j.put());
    Present(j, u"减免事项明细行");
    const int32_t row = kReductionRows.first + i;
    const WideString jmsxdm = TextOf(*j, &IJMSXItem::GetJMSXDM);
    WideString itemName, nature;
    items->GetName(jmsxdm, itemName);
    items->Lookup35(0, key, jmsxdm, TextOf(*j, &IJMSXItem::GetJMXZDM), skssqq, skssqz, nature);
    PutText(*sheet, 0, row, LineNumber(i));
    PutText(*sheet, 2, row, incomeKind);
    PutText(*sheet, 4, row, itemName);
    PutText(*sheet, 6, row, nature);
    PutAmount(*sheet, 7, row, j->GetJMSE());
    PutText(*sheet, 8, row, WideString());
    total = total + j->GetJMSE();
  }
  RemoveUnused(*sheet, kReductionRows, count);
  PutAmount(*sheet, 7, kReductionRows.first + count, total);  // the template's total row
}

WideString TwoLines(const WideString& first, const WideString& second) { return first + u";\r\n" + second; }

void FillTreatySheet(IExcelService& excel, const TFormContext& f) {
  ComPtr<ISSXDItem> t = Got(f.investor, &IYJSBTZZItem::GetSSXDItem, u"税收协定待遇信息");
  if (!(t->GetJMSE() > Currency())) return;
  ComPtr<INsrItem> n = Got(*t, &ISSXDItem::GetNsrItem, u"税收协定待遇的纳税人信息");
  ComPtr<IExcelSheet> sheet = AttachmentSheet(excel, kTreatySheet);
  PutText(*sheet, 1, 3, TextOf(*n, &INsrItem::GetMC));
  PutText(*sheet, 4, 3, TextOf(*n, &INsrItem::GetNsrsbh));
  PutText(*sheet, 1, 4, TextOf(*t, &ISSXDItem::GetJMG_MC));
  PutText(*sheet, 4, 4, TextOf(*t, &ISSXDItem::GetJMG_NSRSBH));
  PutText(*sheet, 1, 5, TwoLines(TextOf(*n, &INsrItem::GetLXDZ), TextOf(*t, &ISSXDItem::GetYZBM)));
  PutText(*sheet, 4, 5, TextOf(*n, &INsrItem::GetLXDH));
  PutText(*sheet, 1, 6, TwoLines(TextOf(*t, &ISSXDItem::GetJMG_LXDZ), TextOf(*t, &ISSXDItem::GetJMG_YZBM)));
  PutText(*sheet, 4, 6, TextOf(*t, &ISSXDItem::GetJMG_LXDH));
  PutText(*sheet, 1, 7, NameOf(Required(GetCodeTable22(), u"国家或地区代码表"), TextOf(*t, &ISSXDItem::GetJMG_DQ)));
  PutText(*sheet, 4, 7, TextOf(*t, &ISSXDItem::GetDZYX));
  PutText(*sheet, 1, 8, TextOf(*t, &ISSXDItem::GetSSXDMCJTK));
  WideString content;
  Required(GetCodeTable34(), u"税收协定代码表")->Lookup22(TextOf(*t, &ISSXDItem::GetXDNR), content);
  PutText(*sheet, 4, 8, content);
  const WideString sfqdzm = TextOf(*t, &ISSXDItem::GetSFQDZM);
  if (!sfqdzm.empty()) PutText(*sheet, 4, 9, NameOf(Required(GetCodeTable30(), u"代码表"), sfqdzm));
  PutAmount(*sheet, 1, 10, t->GetSRE());
  PutAmount(*sheet, 4, 10, t->GetJMSE());
  const WideString zcbh = TextOf(*t, &ISSXDItem::GetZCBH);
  const WideString sm = TextOf(*t, &ISSXDItem::GetSM);
  PutText(*sheet, 4, 11, zcbh.empty() ? sm : TwoLines(zcbh, sm));
}

void FillDonationSheet(IExcelService& excel, const TFormContext& f) {
  if (!(f.investor.GetZYKCDGRJZZC() > Currency())) return;
  ComPtr<IZEV_ZYKCDJZZCSummaryItem> summary = Got(f.investor, &IYJSBTZZItem::GetZYKCDJZZCSummaryItem, u"捐赠扣除明细");
  ComPtr<INsrItem> n = Got(*summary, &IZEV_ZYKCDJZZCSummaryItem::GetNsrItem, u"捐赠扣除明细的纳税人信息");
  ComPtr<ISummaryDetails> details = Got(*summary, &IZEV_ZYKCDJZZCSummaryItem::GetDetails, u"捐赠扣除明细行");
  ComPtr<IExcelSheet> sheet = AttachmentSheet(excel, kDonationSheet);
  PutText(*sheet, 2, 1, TextOf(f.investor, &IYJSBTZZItem::GetSKSSQZ).substr(0, 4) + u"年");
  const WideString name = TextOf(*n, &INsrItem::GetXM);
  const WideString nsrsbh = TextOf(*n, &INsrItem::GetNsrsbh);
  PutText(*sheet, 2, 2, name);
  PutText(*sheet, 2, 3, nsrsbh);
  PutText(*sheet, 2, 4, TextOf(f.agent, &IKjywrInfo::GetName));
  PutText(*sheet, 3, 5, TextOf(f.agent, &IKjywrInfo::GetFormText32));
  const int32_t count = details->GetCount();
  MakeRoom(*sheet, kDonationRows, count);  // unused prepared rows stay on this sheet
  ComPtr<ICodeTable65> kinds = Required(GetCodeTable65(), u"捐赠扣除比例代码表");
  const WideString incomeKind = TextOf(*Required(GetCodeTable21(), u"代码表"), &ICodeTable21::GetText72);
  for (int32_t i = 0; i < count; ++i) {
    ComPtr<ISummaryDetail> x;
    details->GetItem(i, x.put());
    Present(x, u"捐赠扣除明细行");
    const int32_t row = kDonationRows.first + i;
    PutText(*sheet, 0, row, LineNumber(i));
    PutText(*sheet, 1, row, name);
    PutText(*sheet, 2, row, nsrsbh);
    PutText(*sheet, 3, row, TextOf(*x, &ISummaryDetail::GetText26));
    PutText(*sheet, 4, row, TextOf(*x, &ISummaryDetail::GetText27));
    PutText(*sheet, 5, row, TextOf(*x, &ISummaryDetail::GetText25));
    PutText(*sheet, 6, row, TextOf(*x, &ISummaryDetail::GetText28));
    PutText(*sheet, 7, row, AmountText(x->GetAmount29()));
    PutText(*sheet, 8, row, NameOf(kinds, IntToWide(x->GetKind30())));
    PutText(*sheet, 9, row, incomeKind);
    PutText(*sheet, 10, row, TextOf(*x, &ISummaryDetail::GetText52) + u"至" + TextOf(*x, &ISummaryDetail::GetText54));
    PutText(*sheet, 11, row, AmountText(x->GetAmount()));
    PutText(*sheet, 12, row, TextOf(*x, &ISummaryDetail::GetText31));
  }
}

}  // namespace

// Failures are answered by -1 alone: an exception is logged under the method's name and never
// reaches the error information, which the export only clears.
int32_t TYJSBManager::ExportYJSBData(const WideString& fileName, IYJSBTZZItem* row, IInterface* context) {
  const ComPtr<IInterface> heldForTheCall(context);
  return GuardedCall(
      kExportMethod, nullptr,
      [&]() -> int32_t {
        FErrorInfo->Clear();
        if (fileName.empty() || !row) return -1;
        ComPtr<INsrItem> person;
        Required(GetTaxNsrManager(), u"纳税人信息管理组件")
            ->FindNsrByNSRID(TextOf(*row, &IYJSBTZZItem::GetNSRID), person.put());
        if (!person) return -1;

        ComPtr<IExcelService> excel = GetExcelService();
        Present(excel, u"Excel服务");
        excel->Reset();
        const WideString templateFile =
            TextOf(*Required(GetAppPaths(), u"应用程序路径组件"), &IAppPaths::GetTemplateDir) + kTemplateName;
        excel->OpenFile(templateFile);
        ComPtr<IExcelSheet> main;
        excel->GetActiveSheet(main.put());
        if (!main) throw Exception(u"无法打开模板文件：" + templateFile);

        IYJSBQYItem& enterprise = *Present(FYJSBQYItem, u"企业信息");
        ComPtr<IKjywrInfo> agent = Required(GetKjywrInfo(), u"当前扣缴义务人信息");
        ComPtr<IHDXXTZZItem> assessed = Got(*row, &IYJSBTZZItem::GetHDXXTZZItem, u"投资者的核定信息");
        WideString name = TextOf(*assessed, &IHDXXTZZItem::GetXM);
        if (name.empty()) name = TextOf(*person, &INsrItem::GetXM);
        const TFormContext form{enterprise,
                                *row,
                                *person,
                                *agent,
                                name,
                                u"税款所属期：" + DateForm(TextOf(enterprise, &IYJSBQYItem::GetSKSSQQ)) + u"-" +
                                    DateForm(TextOf(enterprise, &IYJSBQYItem::GetSKSSQZ)) + kSheetUnitText};

        FillMainSheet(*main, form);
        FillPensionSheet(*excel, form);
        FillHealthSheet(*excel, form);
        FillReductionSheet(*excel, form);
        FillTreatySheet(*excel, form);
        FillDonationSheet(*excel, form);
        return excel->SaveAs(fileName) ? 0 : -1;
      },
      -1);
}

}  // namespace tarnwick
