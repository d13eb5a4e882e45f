#include "f_ZEV_SCJY_SYJKBXImpl.h"

#include <string>
#include <vector>

#include "../annual/f_ZEV_SCJY_NDSBIntf.h"
#include "../frame/f_CommonIntf.h"
#include "../frame/f_DBAccessIntf.h"
#include "../frame/f_NetRequestImpl.h"
#include "../frame/f_ServiceIntf.h"
#include "../host/f_TaxNsrIntf.h"
#include "../module/TarnwickUnits.h"
#include "../prepayment/f_ZEV_SCJY_YJSBIntf.h"
#include "f_ZEV_SCJY_TaxParamsIntf.h"

namespace tarnwick {

namespace {

TServiceAccessor<ISYJKBXManager> gSYJKBXManager({ISYJKBXManager::IID, u"创建生产经营商业健康保险接口失败！",
                                                 u"[SYJKBXManager]"});

// The columns after the key of a person's rows, in the order of the INSERT.
const TPersonRowsTable kSYJKBXTable("ZEV_SCJY_SYJKBXMXB", u"商业健康保险",
                                    {{"SYSBM"}, {"BDSXRQ"}, {"NDBF"}, {"YDBF"}, {"JZBQKCJE"}});

}  // namespace

ComPtr<ISYJKBXManager> GetSYJKBXManager() { return gSYJKBXManager.Get(); }

TSYJKBXManager::TSYJKBXManager() : FRows(kSYJKBXTable) {}

namespace {

// A tax-preference identification code: 18 characters, the year of issue (from 2015) in the
// first four, "1" as the last.
constexpr size_t kCodeLength = 18;
constexpr int32_t kFirstCodeYear = 2015;
// The largest premium or deduction the table takes.
constexpr Currency kLargestAmount = Currency::FromRaw(99999999999999999);
// A database failure inside a check (it names no rule of the check).
constexpr int32_t kErrDatabase = 1000002;

// The code rule: nothing, or the message (without the row prefix).
TRuleResult CodeRuleFailure(const WideString& code) {
  if (code.empty()) return FailsWith(u"税优识别码不能为空！");
  bool yearDigits = code.size() >= 4;
  int32_t year = 0;
  for (size_t i = 0; yearDigits && i < 4; ++i) {
    yearDigits = code[i] >= u'0' && code[i] <= u'9';
    year = year * 10 + (code[i] - u'0');
  }
  if (code.size() != kCodeLength || code.back() != u'1' || !yearDigits || year < kFirstCodeYear)
    return FailsWith(u"税优识别码:" + code + u"，不符合税优识别码规则，请重新填写！");
  return Passes();
}

WideString Counted(int32_t n) { return ToWide(std::to_string(n)); }

}  // namespace

int32_t TSYJKBXManager::CheckSYJKBX(ISYJKBXItems* items) {
  return Guarded("TSYJKBXManager.CheckSYJKBX", [&] {
    if (const TRuleResult failure = RowsRuleFailure(items)) return Fail(*failure);
    return 0;
  });
}

TRuleResult TSYJKBXManager::RowsRuleFailure(ISYJKBXItems* items) {
  std::vector<WideString> seen;  // the codes of the rows before, letter case ignored
  Currency total;
  for (int32_t i = 0; items && i < items->GetCount(); ++i) {
    ComPtr<ISYJKBXItem> row;
    items->GetItem(i, row.put());
    if (!row) continue;
    const int32_t n = i + 1;
    const WideString prefix = u"【行" + Counted(n) + u"】";
    const WideString code = TextOf(*row, &ISYJKBXItem::GetSYSBM);
    const WideString effective = TextOf(*row, &ISYJKBXItem::GetBDSXRQ);
    const Currency ndbf = row->GetNDBF(), ydbf = row->GetYDBF(), jzbqkcje = row->GetJZBQKCJE();
    const Currency zero;

    if (const TRuleResult failure = CodeRuleFailure(code)) return FailsWith(prefix + *failure);
    if (effective.empty()) return FailsWith(prefix + u"保单生效日期不能为空！");
    // The policy may not take effect in a later year than the period ends.
    if (effective.substr(0, 4) > TextOf(*row, &ISYJKBXItem::GetSKSSQZ).substr(0, 4))
      return FailsWith(prefix + u"保单生效日期不符合规则！");
    if (ndbf <= zero) return FailsWith(prefix + u"年度保费不能小于等于0！");
    if (ndbf > kLargestAmount) return FailsWith(prefix + u"年度保费超过最大范围！");
    if (ydbf <= zero) return FailsWith(prefix + u"月度保费不能小于等于0！");
    if (ydbf > kLargestAmount) return FailsWith(prefix + u"月度保费超过最大范围！");
    if (ydbf > ndbf) return FailsWith(prefix + u"月度保费不能大于年度保费，请修改。");
    if (jzbqkcje <= zero) return FailsWith(prefix + u"本期扣除金额不能小于等于0！");
    if (jzbqkcje > kLargestAmount) return FailsWith(prefix + u"本期扣除金额超过最大范围！");
    if (jzbqkcje > ndbf) return FailsWith(prefix + u"本期扣除金额超过年度保费, 无法保存。");

    // A code belongs to one person: not another's in the table, nor in the declaration open
    // for the row's report kind.
    std::optional<WideString> user = CheckFoundSYSBM(*row);
    if (!user) return FailsWith(prefix + u"无法确认税优识别码[" + code + u"]是否已被他人使用，请稍后重试。");
    if (user->empty()) user = CheckFoundSYSBMInDeclaration(*row);
    if (!user->empty()) return FailsWith(prefix + u"税优识别码[" + code + u"]已经被 [" + *user + u"] 使用，请检查。");
    for (const WideString& before : seen)
      if (SameText(before, code)) return FailsWith(prefix + u"税优识别码[" + code + u"]已存在，不允许重复添加。");
    seen.push_back(code);
    total += jzbqkcje;
  }
  if (total > kHealthInsuranceCap) return FailsWith(u"本期扣除金额合计不能超过上限2400.00。");
  return Passes();
}

std::optional<WideString> TSYJKBXManager::CheckFoundSYSBM(ISYJKBXItem& row) {
  static constexpr const char* kMethod = "TSYJKBXManager.CheckFoundSYSBM";
  TTraceScope trace(kMethod);
  const AnsiString sql =
      FormatSQL("SELECT * FROM ZEV_SCJY_SYJKBXMXB WHERE SYSBM = %q AND NSRID <> %q AND KJYWRID = %d ",
                {TextOf(row, &ISYJKBXItem::GetSYSBM), TextOf(row, &ISYJKBXItem::GetNSRID), CurrentKJYWRID()});
  ComPtr<IDBQuery> query = NewQuery();
  query->Close();
  if (!query->Open(ToWide(sql))) {
    FErrorInfo->AddError(kErrDatabase, u"执行数据库操作失败，请联系主管税务机关。");
    LogFailedStatement(kMethod, u"查询数据库失败：", sql, *query);
    return std::nullopt;
  }
  if (query->Eof()) return WideString();
  ComPtr<ISYJKBXItem> found;
  NewSYJKBXItem(found.put());
  if (!TRowFiller(*query, {kMethod, FErrorInfo.get(), sql}).Fill(*found)) return std::nullopt;
  ComPtr<INsrList> persons;
  Required(GetTaxNsrManager(), u"纳税人信息管理组件")->GetNsrList(persons.put());
  const int32_t index = persons ? persons->IndexOfNSRID(TextOf(*found, &ISYJKBXItem::GetNSRID)) : -1;
  if (index < 0) return WideString();
  ComPtr<INsrItem> person;
  persons->GetItem(index, person.put());
  return person ? TextOf(*person, &INsrItem::GetXM) : WideString();
}

namespace {

// The name of the first investor other than `nsrid` among `investors` whose health insurance
// rows carry `code` exactly (letter case counts); empty for none. An investor without rows has
// none; one whose assessment record names nobody is named by its person identifier, since the
// code is taken all the same.
template <class IInvestor, class IInvestors>
WideString OtherInvestorWithCode(IInvestors* investors, const WideString& code, const WideString& nsrid) {
  for (int32_t i = 0; investors && i < investors->GetCount(); ++i) {
    ComPtr<IInvestor> investor;
    investors->GetItem(i, investor.put());
    if (!investor || TextOf(*investor, &IInvestor::GetNSRID) == nsrid) continue;
    ComPtr<ISYJKBXItems> rows;
    investor->GetSYJKBXItems(rows.put());
    for (int32_t j = 0; rows && j < rows->GetCount(); ++j) {
      ComPtr<ISYJKBXItem> other;
      rows->GetItem(j, other.put());
      if (!other || TextOf(*other, &ISYJKBXItem::GetSYSBM) != code) continue;
      ComPtr<IHDXXTZZItem> assessed;
      investor->GetHDXXTZZItem(assessed.put());
      const WideString name = assessed ? TextOf(*assessed, &IHDXXTZZItem::GetXM) : WideString();
      return name.empty() ? TextOf(*investor, &IInvestor::GetNSRID) : name;
    }
  }
  return WideString();
}

}  // namespace

WideString TSYJKBXManager::CheckFoundSYSBMInDeclaration(ISYJKBXItem& row) {
  const WideString code = TextOf(row, &ISYJKBXItem::GetSYSBM);
  const WideString nsrid = TextOf(row, &ISYJKBXItem::GetNSRID);
  // A prepayment row is compared with the open prepayment declaration, any other with the open
  // annual one.
  if (row.GetBBLB() == 1) {
    ComPtr<IYJSBTZZItems> investors;
    Required(GetYJSBManager(), u"生产经营预缴申报服务")->GetYJSBTZZItems(investors.put());
    return OtherInvestorWithCode<IYJSBTZZItem>(investors.get(), code, nsrid);
  }
  ComPtr<INDSBTZZItems> investors;
  Required(GetNDSBManager(), u"生产经营年度申报服务")->GetNDSBTZZItems(investors.put());
  return OtherInvestorWithCode<INDSBTZZItem>(investors.get(), code, nsrid);
}

int32_t TSYJKBXManager::DownloadJFQK(const WideString& zrrdah, const WideString& year, ISuperObject** out,
                                     IProgressView* progress) {
  static constexpr const char* kMethod = "TSYJKBXManager.DownloadJFQK";
  if (out) *out = nullptr;
  return Guarded(kMethod, [&] {
    if (!out) throw EInvalidPointer(WideString(u"Invalid pointer operation"));
    const TRemoteCall call{.Code = u"NR032",
                           .Tag = kMethod,
                           .ReportExceptions = true,
                           .ApplyNoAnswer = true,
                           // The display shows the wait only: its position is not moved.
                           .ProgressText = u"正在处理中，请稍后...",
                           .FirstPosition = std::nullopt,
                           .Step = std::nullopt};
    TTextPieceObject body;
    body.Add(u"zrrdah", zrrdah).Add(u"ssnf", year);
    const bool answered =
        SendOneRequest(call, FErrorInfo.get(), progress, body.Text(), [&](ISuperObject* data, const TBatch&) {
          // A reply without payments is no answer to hand out as one.
          if (!data) {
            FErrorInfo->AddError(kErrBusiness, u"未获取到商业健康保险缴费情况，请稍后重试。");
            return false;
          }
          ComPtr<ISuperObject>(data).copy_to(out);
          return true;
        });
    return answered ? 0 : -1;
  });
}

void InitSYJKBXUnit() { AddServiceUnit<ISYJKBXManager, TSYJKBXManager>(); }

}  // namespace tarnwick
