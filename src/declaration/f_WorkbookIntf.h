// The steps the two declarations' form workbooks (form A of the prepayment, form B of the annual
// declaration) share: the host's Excel service opens the form's template, cells are written one
// by one as texts or as amounts in yuan, list sheets make room for long lists and drop the
// prepared rows a short list leaves, and the attachment sheets both forms lay out alike
// (pension insurance, health insurance, reductions, the tax treaty, donations) are filled the
// same way. The library writes values only; the layout belongs to the template.
#pragma once

#include <cstdint>
#include <utility>

#include "../frame/f_CommonIntf.h"
#include "../host/f_ExcelIntf.h"
#include "../host/f_GlobalAccessIntf.h"
#include "../host/f_ScheduleIntf.h"
#include "../host/f_TaxNsrIntf.h"
#include "../platform/p_ComPtr.h"
#include "../platform/p_Currency.h"
#include "../schedules/f_ZEV_SCJY_JMXXIntf.h"
#include "../schedules/f_ZEV_SCJY_SYJKBXIntf.h"
#include "../schedules/f_ZEV_SCJY_SYYLBXIntf.h"

namespace tarnwick::workbook {

// The unit text behind the period line: the main sheets put 21 blanks before it, the
// attachment sheets 20.
inline constexpr char16_t kUnitText[] = u"金额单位：人民币元（列至角分）";

// The object an export cannot do without; a missing one ends the export, naming it.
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
void PutText(IExcelSheet& sheet, int32_t col, int32_t row, const WideString& text);
// An amount as its value in yuan.
void PutAmount(IExcelSheet& sheet, int32_t col, int32_t row, Currency amount);
// A rate the rows hold as a fraction, shown in per cent.
void PutPercent(IExcelSheet& sheet, int32_t col, int32_t row, Currency fraction);

// "税款所属期：" and the period's two dates ("yyyy-mm-dd") as the main sheets show it:
// 2024年01月01日-2024年03月31日.
WideString PeriodText(const WideString& skssqq, const WideString& skssqz);
// The period line of the attachment sheets: the period, 20 blanks and the unit.
WideString SheetPeriodLine(const WideString& skssqq, const WideString& skssqz);

// The workbook of one export: the host's Excel service with the form's template opened anew,
// and the template's name for the reasons a template that does not fit the form is refused.
struct TOpenWorkbook {
  ComPtr<IExcelService> excel;
  WideString templateFile;
  ComPtr<IExcelSheet> main;  // the sheet active after opening

  // The attachment sheet of that index; a template without it is refused, naming it.
  ComPtr<IExcelSheet> Sheet(int32_t index) const;
};

// Resets the host's Excel service and opens the template `name` of the host's template
// folder. Whatever the service does with a template it cannot open, an export never fills an
// empty workbook: without an open sheet the export ends, naming the template.
TOpenWorkbook OpenTemplate(const char16_t* name);

// What the attachment sheets of one investor share.
struct TSheetPerson {
  INsrItem& person;       // the investor's taxpayer record
  IKjywrInfo& agent;      // the current withholding agent
  WideString name;        // the investor's display name
  WideString periodLine;  // the period line of the insurance sheets (the enterprise's period)
};

// The pension insurance sheet, when the investor has pension rows (a missing list has none);
// the investor-type line by the enterprise's type `qylx`.
void FillPensionSheet(const TOpenWorkbook& book, ISYYLBXItems* list, const TSheetPerson& p, int32_t qylx);

// The health insurance sheet, when the investor has health insurance rows; the forms place the
// agent's text in different columns (`agentTextColumn`).
void FillHealthSheet(const TOpenWorkbook& book, ISYJKBXItems* list, const TSheetPerson& p, int32_t agentTextColumn);

// The reductions sheet of a reduction list (a missing list has none): room made for the list,
// per item its line number, the income kind, the item's name and nature by the reduction code
// table for the enterprise's period (`skssqq` to `skssqz`) and the reduced tax, then the
// prepared rows left empty removed and the total written in the template's total row. The forms
// place the columns from the income kind on differently (`kindColumn`); the others follow it at
// the same distances.
void FillReductionSheet(const TOpenWorkbook& book, IJMSXItems* list, const WideString& skssqq, const WideString& skssqz,
                        int32_t kindColumn);

// The tax-treaty sheet of a treaty item whose relief is above 0; the item must carry its
// taxpayer record. An item marked deleted (UPDATESTATUS 2) claims nothing: the calculation
// leaves it out, and so does the form.
void FillTreatySheet(const TOpenWorkbook& book, ISSXDItem& t);

// The getters a form reads a donation detail by: the two forms read the same donation under
// two sets of the detail's names.
struct TDonationReads {
  void (ISummaryDetail::*recipient)(WideString&);
  void (ISummaryDetail::*recipientNumber)(WideString&);
  void (ISummaryDetail::*voucher)(WideString&);
  void (ISummaryDetail::*date)(WideString&);
  Currency (ISummaryDetail::*donated)();
  int32_t (ISummaryDetail::*ratioCode)();
  void (ISummaryDetail::*periodFrom)(WideString&);
  void (ISummaryDetail::*periodTo)(WideString&);
  void (ISummaryDetail::*remark)(WideString&);
};

// The donation sheet of a donation summary: the header of the year of the period's end
// (`skssqz`), the summary's person and the agent, then per detail its line number, the person,
// the detail's cells as `reads` reads them, the income kind and the amount deducted.
void FillDonationSheet(const TOpenWorkbook& book, IZEV_ZYKCDJZZCSummaryItem& summary, const WideString& skssqz,
                       IKjywrInfo& agent, const TDonationReads& reads);

// The same for an investor row of either declaration, when the investor deducts donations.
template <class IInvestor>
void FillDonationSheet(const TOpenWorkbook& book, IInvestor& investor, IKjywrInfo& agent, const TDonationReads& reads) {
  if (!(investor.GetZYKCDGRJZZC() > Currency())) return;
  ComPtr<IZEV_ZYKCDJZZCSummaryItem> summary = Got(investor, &IInvestor::GetZYKCDJZZCSummaryItem, u"捐赠扣除明细");
  FillDonationSheet(book, *summary, TextOf(investor, &IInvestor::GetSKSSQZ), agent, reads);
}

}  // namespace tarnwick::workbook
