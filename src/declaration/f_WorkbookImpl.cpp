// The steps both forms' workbooks share, as their interface describes them.
#include <cstdio>

#include "../frame/f_ServiceIntf.h"
#include "../host/f_CodeDictIntf.h"
#include "../platform/p_DateTime.h"
#include "f_WorkbookIntf.h"

namespace tarnwick::workbook {

namespace {

// One cell write: the sheet's cells are fetched anew, then the cell; nothing is held from one
// write to the next.
ComPtr<IExcelCell> CellAt(IExcelSheet& sheet, int32_t col, int32_t row) {
  ComPtr<IExcelCells> cells = Got(sheet, &IExcelSheet::GetCells, u"工作表的单元格");
  ComPtr<IExcelCell> cell;
  cells->GetItem(col, row, cell.put());
  return Present(std::move(cell), u"单元格");
}

void PutNumber(IExcelSheet& sheet, int32_t col, int32_t row, double value) {
  CellAt(sheet, col, row)->SetNumber(value);
}

// A row's "yyyy-mm-dd" as the forms show dates: 2024年03月31日.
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

WideString TwoLines(const WideString& first, const WideString& second) { return first + u";\r\n" + second; }

// Where a list sheet's rows start and where the template's rows that follow the prepared ones
// begin. A list longer than the prepared rows gets rows inserted before that row, so the
// template's rows below the list (totals, declarations, signatures) move down and stay whole.
struct TListRows {
  int32_t first;  // the row of the list's first item
  int32_t end;    // the first template row after the prepared rows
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

WideString DocumentTypeName(INsrItem& person) {
  return NameOf(Required(GetCodeTable20(), u"身份证件类型代码表"), TextOf(person, &INsrItem::GetZZLX));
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
void FillInsuranceRows(IExcelSheet& sheet, List& list, const TListRows& rows, const TSheetPerson& p,
                       const char16_t* what, Own own) {
  const int32_t count = list.GetCount();
  MakeRoom(sheet, rows, count);
  const WideString documentType = DocumentTypeName(p.person);
  const WideString documentNumber = TextOf(p.person, &INsrItem::GetZZHM);
  for (int32_t i = 0; i < count; ++i) {
    ComPtr<Item> item;
    list.GetItem(i, item.put());
    Present(item, what);
    const int32_t row = rows.first + i;
    PutText(sheet, 0, row, LineNumber(i));
    PutText(sheet, 1, row, p.name);
    PutText(sheet, 2, row, documentType);
    PutText(sheet, 4, row, documentNumber);
    own(*item, row);
  }
  RemoveUnused(sheet, rows, count);
}

constexpr int32_t kPensionSheet = 1;
constexpr int32_t kHealthSheet = 2;
constexpr int32_t kReductionSheet = 3;
constexpr int32_t kTreatySheet = 4;
constexpr int32_t kDonationSheet = 5;
constexpr TListRows kPensionRows{10, 29};
constexpr TListRows kHealthRows{7, 26};
constexpr TListRows kReductionRows{3, 22};
constexpr TListRows kDonationRows{9, 14};

// The donation sheet's header: the year of the period's end ("2024年"), the summary's person
// and the agent; then room for more details than the five prepared rows (the prepared rows a
// shorter list leaves stay on this sheet).
void PutDonationHeader(IExcelSheet& sheet, const WideString& skssqz, INsrItem& person, IKjywrInfo& agent,
                       int32_t count) {
  PutText(sheet, 2, 1, skssqz.substr(0, 4) + u"年");
  PutText(sheet, 2, 2, TextOf(person, &INsrItem::GetXM));
  PutText(sheet, 2, 3, TextOf(person, &INsrItem::GetNsrsbh));
  PutText(sheet, 2, 4, TextOf(agent, &IKjywrInfo::GetName));
  PutText(sheet, 3, 5, TextOf(agent, &IKjywrInfo::GetFormText32));
  MakeRoom(sheet, kDonationRows, count);
}

}  // namespace

void PutText(IExcelSheet& sheet, int32_t col, int32_t row, const WideString& text) {
  CellAt(sheet, col, row)->SetValue(text);
}

void PutAmount(IExcelSheet& sheet, int32_t col, int32_t row, Currency amount) {
  PutNumber(sheet, col, row, amount.ToDouble());
}

void PutPercent(IExcelSheet& sheet, int32_t col, int32_t row, Currency fraction) {
  PutAmount(sheet, col, row, fraction * 100);
}

WideString PeriodText(const WideString& skssqq, const WideString& skssqz) {
  return u"税款所属期：" + DateForm(skssqq) + u"-" + DateForm(skssqz);
}

WideString SheetPeriodLine(const WideString& skssqq, const WideString& skssqz) {
  return PeriodText(skssqq, skssqz) + WideString(20, u' ') + kUnitText;
}

ComPtr<IExcelSheet> TOpenWorkbook::Sheet(int32_t index) const {
  ComPtr<IExcelSheets> sheets;
  excel->GetSheets(sheets.put());
  ComPtr<IExcelSheet> sheet;
  if (sheets) sheets->GetItem(index, sheet.put());
  if (!sheet) throw Exception(u"模板文件中没有第" + IntToWide(index) + u"张附表：" + templateFile);
  return sheet;
}

TOpenWorkbook OpenTemplate(const char16_t* name) {
  TOpenWorkbook book{Present(GetExcelService(), u"Excel服务"),
                     TextOf(*Required(GetAppPaths(), u"应用程序路径组件"), &IAppPaths::GetTemplateDir) + name,
                     {}};
  book.excel->Reset();
  book.excel->OpenFile(book.templateFile);
  book.excel->GetActiveSheet(book.main.put());
  if (!book.main) throw Exception(u"无法打开模板文件：" + book.templateFile);
  return book;
}

void FillPensionSheet(const TOpenWorkbook& book, ISYYLBXItems* list, const TSheetPerson& p, int32_t qylx) {
  if (!list || list->GetCount() < 1) return;
  ComPtr<IExcelSheet> sheet = book.Sheet(kPensionSheet);
  PutText(*sheet, 0, 1, p.periodLine);
  PutInvestorType(*sheet, qylx);
  PutText(*sheet, 3, 5, TextOf(p.agent, &IKjywrInfo::GetName));
  PutText(*sheet, 10, 5, TextOf(p.agent, &IKjywrInfo::GetFormText32));
  FillInsuranceRows<ISYYLBXItem>(
      *sheet, *list, kPensionRows, p, u"税延养老保险明细行", [&](ISYYLBXItem& r, int32_t row) {
        PutText(*sheet, 5, row, TextOf(r, &ISYYLBXItem::GetSYYLZHBH));
        PutText(*sheet, 8, row, TextOf(r, &ISYYLBXItem::GetSBKCYF_Q) + u"-" + TextOf(r, &ISYYLBXItem::GetSBKCYF_Z));
        PutText(*sheet, 9, row, TextOf(r, &ISYYLBXItem::GetBSJYM));
        PutAmount(*sheet, 10, row, r.GetNDBF());
        PutAmount(*sheet, 11, row, r.GetYDBF());
        PutAmount(*sheet, 12, row, r.GetBQKCJE());
      });
}

void FillHealthSheet(const TOpenWorkbook& book, ISYJKBXItems* list, const TSheetPerson& p, int32_t agentTextColumn) {
  if (!list || list->GetCount() < 1) return;
  ComPtr<IExcelSheet> sheet = book.Sheet(kHealthSheet);
  PutText(*sheet, 0, 1, p.periodLine);
  PutText(*sheet, 1, 3, TextOf(p.agent, &IKjywrInfo::GetName));
  PutText(*sheet, agentTextColumn, 3, TextOf(p.agent, &IKjywrInfo::GetFormText32));
  FillInsuranceRows<ISYJKBXItem>(*sheet, *list, kHealthRows, p, u"商业健康保险明细行",
                                 [&](ISYJKBXItem& h, int32_t row) {
                                   PutText(*sheet, 6, row, TextOf(h, &ISYJKBXItem::GetSYSBM));
                                   PutText(*sheet, 8, row, DateForm(TextOf(h, &ISYJKBXItem::GetBDSXRQ)));
                                   PutAmount(*sheet, 10, row, h.GetNDBF());
                                   PutAmount(*sheet, 11, row, h.GetYDBF());
                                   PutAmount(*sheet, 12, row, h.GetJZBQKCJE());
                                 });
}

void FillTreatySheet(const TOpenWorkbook& book, ISSXDItem& t) {
  if (t.GetUPDATESTATUS() == 2 || !(t.GetJMSE() > Currency())) return;
  ComPtr<INsrItem> n = Got(t, &ISSXDItem::GetNsrItem, u"税收协定待遇的纳税人信息");
  ComPtr<IExcelSheet> sheet = book.Sheet(kTreatySheet);
  PutText(*sheet, 1, 3, TextOf(*n, &INsrItem::GetMC));
  PutText(*sheet, 4, 3, TextOf(*n, &INsrItem::GetNsrsbh));
  PutText(*sheet, 1, 4, TextOf(t, &ISSXDItem::GetJMG_MC));
  PutText(*sheet, 4, 4, TextOf(t, &ISSXDItem::GetJMG_NSRSBH));
  PutText(*sheet, 1, 5, TwoLines(TextOf(*n, &INsrItem::GetLXDZ), TextOf(t, &ISSXDItem::GetYZBM)));
  PutText(*sheet, 4, 5, TextOf(*n, &INsrItem::GetLXDH));
  PutText(*sheet, 1, 6, TwoLines(TextOf(t, &ISSXDItem::GetJMG_LXDZ), TextOf(t, &ISSXDItem::GetJMG_YZBM)));
  PutText(*sheet, 4, 6, TextOf(t, &ISSXDItem::GetJMG_LXDH));
  PutText(*sheet, 1, 7, NameOf(Required(GetCodeTable22(), u"国家或地区代码表"), TextOf(t, &ISSXDItem::GetJMG_DQ)));
  PutText(*sheet, 4, 7, TextOf(t, &ISSXDItem::GetDZYX));
  PutText(*sheet, 1, 8, TextOf(t, &ISSXDItem::GetSSXDMCJTK));
  WideString content;
  Required(GetCodeTable34(), u"税收协定代码表")->Lookup22(TextOf(t, &ISSXDItem::GetXDNR), content);
  PutText(*sheet, 4, 8, content);
  const WideString sfqdzm = TextOf(t, &ISSXDItem::GetSFQDZM);
  if (!sfqdzm.empty()) PutText(*sheet, 4, 9, NameOf(Required(GetCodeTable30(), u"代码表"), sfqdzm));
  PutAmount(*sheet, 1, 10, t.GetSRE());
  PutAmount(*sheet, 4, 10, t.GetJMSE());
  const WideString zcbh = TextOf(t, &ISSXDItem::GetZCBH);
  const WideString sm = TextOf(t, &ISSXDItem::GetSM);
  PutText(*sheet, 4, 11, zcbh.empty() ? sm : TwoLines(zcbh, sm));
}

void FillReductionSheet(const TOpenWorkbook& book, IJMSXItems* list, const WideString& skssqq, const WideString& skssqz,
                        int32_t kindColumn) {
  const int32_t count = list ? list->GetCount() : 0;
  if (count < 1) return;
  ComPtr<IExcelSheet> sheet = book.Sheet(kReductionSheet);
  MakeRoom(*sheet, kReductionRows, count);
  ComPtr<ICodeTable21> texts = Required(GetCodeTable21(), u"代码表");
  ComPtr<ICodeTable48> items = Required(GetCodeTable48(), u"减免事项代码表");
  const WideString key = TextOf(*texts, &ICodeTable21::GetText71);
  const WideString incomeKind = TextOf(*texts, &ICodeTable21::GetText72);
  const int32_t amountColumn = kindColumn + 5;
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
    PutText(*sheet, kindColumn, row, incomeKind);
    PutText(*sheet, kindColumn + 2, row, itemName);
    PutText(*sheet, kindColumn + 4, row, nature);
    PutAmount(*sheet, amountColumn, row, j->GetJMSE());
    PutText(*sheet, amountColumn + 1, row, WideString());
    total = total + j->GetJMSE();
  }
  RemoveUnused(*sheet, kReductionRows, count);
  PutAmount(*sheet, amountColumn, kReductionRows.first + count, total);  // the template's total row
}

void FillDonationSheet(const TOpenWorkbook& book, IZEV_ZYKCDJZZCSummaryItem& summary, const WideString& skssqz,
                       IKjywrInfo& agent, const TDonationReads& reads) {
  ComPtr<INsrItem> n = Got(summary, &IZEV_ZYKCDJZZCSummaryItem::GetNsrItem, u"捐赠扣除明细的纳税人信息");
  ComPtr<ISummaryDetails> details = Got(summary, &IZEV_ZYKCDJZZCSummaryItem::GetDetails, u"捐赠扣除明细行");
  ComPtr<IExcelSheet> sheet = book.Sheet(kDonationSheet);
  const int32_t count = details->GetCount();
  PutDonationHeader(*sheet, skssqz, *n, agent, count);
  const WideString name = TextOf(*n, &INsrItem::GetXM);
  const WideString nsrsbh = TextOf(*n, &INsrItem::GetNsrsbh);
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
    PutText(*sheet, 3, row, TextOf(*x, reads.recipient));
    PutText(*sheet, 4, row, TextOf(*x, reads.recipientNumber));
    PutText(*sheet, 5, row, TextOf(*x, reads.voucher));
    PutText(*sheet, 6, row, TextOf(*x, reads.date));
    PutText(*sheet, 7, row, AmountText(((*x).*reads.donated)()));
    PutText(*sheet, 8, row, NameOf(kinds, IntToWide(((*x).*reads.ratioCode)())));
    PutText(*sheet, 9, row, incomeKind);
    PutText(*sheet, 10, row, TextOf(*x, reads.periodFrom) + u"至" + TextOf(*x, reads.periodTo));
    PutText(*sheet, 11, row, AmountText(x->GetAmount()));
    PutText(*sheet, 12, row, TextOf(*x, reads.remark));
  }
}

}  // namespace tarnwick::workbook
