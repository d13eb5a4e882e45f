// Figures of the remote tax service brought into a prepayment declaration: last year's taxable
// income, the prepaid tax, the deferred-payment questions, the loss make-up limit, the deduction
// flags and the conversion download of the halved levy. Every exchange goes through the one
// request procedure.
#include <optional>
#include <vector>

#include "../declaration/f_DeclarationIntf.h"
#include "../frame/f_BusinessImpl.h"
#include "../frame/f_CommonIntf.h"
#include "../frame/f_NetRequestImpl.h"
#include "../frame/f_ProgressImpl.h"
#include "../frame/f_ServiceIntf.h"
#include "../host/f_GlobalAccessIntf.h"
#include "../host/f_TaxNsrIntf.h"
#include "../platform/p_Json.h"
#include "../schedules/f_ZEV_SCJY_YJXXIntf.h"
#include "f_ZEV_SCJY_YJSBImpl.h"

namespace tarnwick {

// ---- The deferred-payment information ----

// HJBL, JKQX and YQJKQX are the host's: carried, never read or written here, and reached by
// name only (the interface has no accessors of theirs).
#define TYQJNINFO_PROPS(P)             \
  P(Currency, HJBL, TW_NO_ACCESSORS)   \
  P(WideString, JKQX, TW_NO_ACCESSORS) \
  P(WideString, QYHXLXDM)              \
  P(Boolean, SFSCSB)                   \
  P(WideString, YQJKQX, TW_NO_ACCESSORS)

class TYQJNInfo final : public TBusinessImpl<IYQJNInfo> {
  TW_PUBLISHED(TYQJNInfo, TBusinessImpl<IYQJNInfo>, TYQJNINFO_PROPS)
};

namespace {

// The form of the prepayment declaration, as the prepaid-tax service names it.
const char16_t kPrepaymentForm[] = u"A061001031";
const char16_t kZhsdJcfyFailure[] = u"查询投资者是否在综合所得未享受减除费用失败，失败原因为[%s]。";
constexpr int32_t kPersonsPerRequest = 50;

std::vector<ComPtr<IYJSBTZZItem>> InvestorRows(IYJSBTZZItems* items, bool unlockedOnly) {
  std::vector<ComPtr<IYJSBTZZItem>> rows;
  for (int32_t i = 0; items && i < items->GetCount(); ++i) {
    ComPtr<IYJSBTZZItem> row;
    items->GetItem(i, row.put());
    if (row && !(unlockedOnly && row->SBLock())) rows.push_back(std::move(row));
  }
  return rows;
}

// The persons of rows first .. first + count - 1.
std::vector<WideString> PersonsOf(const std::vector<ComPtr<IYJSBTZZItem>>& rows, const TBatch& batch) {
  std::vector<WideString> nsrids;
  for (int32_t i = batch.First; i < batch.First + batch.Count; ++i)
    nsrids.push_back(TextOf(*rows[i], &IYJSBTZZItem::GetNSRID));
  return nsrids;
}

// The row of the batch whose person has this file number; nil when the register does not know
// the file number or its person was not asked about.
ComPtr<IYJSBTZZItem> RowOfZrrdah(const std::vector<ComPtr<IYJSBTZZItem>>& rows, const TBatch& batch,
                                 const WideString& zrrdah) {
  if (zrrdah.empty()) return nullptr;
  ComPtr<INsrList> persons;
  Required(GetTaxNsrManager(), u"纳税人信息管理组件")->GetNsrList(persons.put());
  ComPtr<INsrItem> person;
  Required(persons, u"纳税人列表")->FindByZrrdah(zrrdah, person.put());
  if (!person) return nullptr;
  const WideString nsrid = TextOf(*person, &INsrItem::GetNSRID);
  for (int32_t i = batch.First; i < batch.First + batch.Count; ++i)
    if (TextOf(*rows[i], &IYJSBTZZItem::GetNSRID) == nsrid) return rows[i];
  return nullptr;
}

// A member that must be there, as text.
WideString RequiredMember(ISuperObject& element, const char16_t* key) {
  ComPtr<ISuperObject> v = element.Get(key);
  if (!v) throw Exception(u"远程服务的应答缺少" + WideString(key));
  return v->AsString();
}

// A JSON Boolean member; false when it is missing or no Boolean.
bool FlagMember(ISuperObject& element, const char16_t* key) {
  ComPtr<ISuperObject> v = element.Get(key);
  return v && v->DataType() == TJsonType::Boolean && v->AsBoolean();
}

ComPtr<ISuperObject> ElementAt(ISuperObject& data, int32_t i) {
  ComPtr<ISuperObject> element = data.At(i);
  if (!element || element->DataType() != TJsonType::Object)
    throw Exception(u"远程服务的应答中第" + IntToWide(i + 1) + u"项不是对象");
  return element;
}

// The stored figures of a row as texts (the save status and the remote flags, which are no
// figures, left out), to see whether a recalculation changed what the next save must write.
std::vector<WideString> FiguresOf(IYJSBTZZItem& row) {
  std::vector<WideString> texts;
  for (int32_t i = 0; i < row.GetPropCount(); ++i) {
    WideString name, text;
    row.GetPropName(i, name);
    if (SameText(name, u"UPDATESTATUS") || SameText(name, u"SFZHSDWXSJCFY") || SameText(name, u"SFXSXZFJCFY")) continue;
    row.GetPropText(i, text);
    texts.push_back(text);
  }
  return texts;
}

// The JSON body of one period's question about the current withholding agent.
WideString PeriodBody(const WideString& skssqq, const WideString& skssqz) {
  ComPtr<ISuperObject> body = NewBodyObject();
  body->Put(u"skssqq", NewJsonString(skssqq).get());
  body->Put(u"skssqz", NewJsonString(skssqz).get());
  return BodyText(body.get());
}

}  // namespace

// ---- Last year's taxable income and the prepaid tax ----

int32_t TYJSBManager::DownloadHDXX_SNYYNSSDE(const WideString& skssqq, const WideString& skssqz,
                                             IProgressView* progress) {
  return Guarded("TYJSBManager.DownloadHDXX_SNYYNSSDE", [&] {
    FErrorInfo->Clear();
    if (skssqq.empty() || skssqz.empty()) return -1;
    if (const TRuleResult missing = MissingPart(false, true)) return Fail(*missing);
    // A declared (or declaring) investor keeps the figures it was declared with.
    const std::vector<ComPtr<IYJSBTZZItem>> rows = InvestorRows(FYJSBTZZItems.get(), true);
    WideString djxh;
    if (ComPtr<IKjywrInfo> agent = GetKjywrInfo()) agent->GetDjxh(djxh);

    // 50 persons a request; a reply without its data fails, and an exception is logged and
    // added with code 1000001.
    const bool ok = SendRequests(
        {.Code = u"NR005",
         .BatchSize = kPersonsPerRequest,
         .Tag = "TYJSBManager.DoDownloadHDXX_SNYYNSSDE",
         .ReportExceptions = true,
         .Data = TDataKind::Array,
         .ApplyNoAnswer = true,
         .ProgressText = u"正在获取上年月应纳税所得额信息",
         .Step = 10},
        FErrorInfo.get(), progress, static_cast<int32_t>(rows.size()),
        [&](const TBatch& batch) {
          ComPtr<ISuperObject> body = NewBodyObject();
          PutTzdwdjxh(body.get(), djxh);
          body->Put(u"skssqq", NewJsonString(skssqq).get());
          body->Put(u"skssqz", NewJsonString(skssqz).get());
          body->Put(u"tzzxxList", ZrrdahList(PersonsOf(rows, batch)).get());
          return std::optional<WideString>(BodyText(body.get()));
        },
        [&](ISuperObject* data, const TBatch& batch) {
          // Every request asks for the income of its persons: no data is no answer.
          if (!data) throw Exception(u"远程服务未返回上年应纳税所得额");
          for (int32_t i = 0; i < data->Length(); ++i) {
            ComPtr<ISuperObject> element = ElementAt(*data, i);
            const WideString zrrdah = RequiredMember(*element, u"zrrdah");
            const WideString income = RequiredMember(*element, u"snyynssde");
            if (ComPtr<IYJSBTZZItem> row = RowOfZrrdah(rows, batch, zrrdah)) row->SetSNYYNSSDE(AmountFromText(income));
          }
          return true;
        });
    return ok ? 0 : -1;
  });
}

int32_t TYJSBManager::DownloadYJXX(const WideString& skssqq, const WideString& skssqz, IYJSBTZZItems* items,
                                   IProgressView* progress) {
  return Guarded("TYJSBManager.DownloadYJXX", [&] {
    FErrorInfo->Clear();
    if (skssqq.empty() || skssqz.empty() || !items || items->GetCount() == 0) return -1;
    // Locked investors are neither asked about nor recalculated: what they declared stays.
    const std::vector<ComPtr<IYJSBTZZItem>> rows = InvestorRows(items, true);
    ComPtr<IYJXXItems> prepaid;
    FYJXXManager->NewYJXXItems(prepaid.put());
    Required(prepaid, u"预缴信息列表");
    for (const ComPtr<IYJSBTZZItem>& row : rows) {
      ComPtr<IYJXXItem> item;
      row->GetYJXXItem(item.put());
      if (!item) continue;
      item->SetNSRID(TextOf(*row, &IYJSBTZZItem::GetNSRID));
      item->SetSKSSQQ(TextOf(*row, &IYJSBTZZItem::GetSKSSQQ));
      item->SetSKSSQZ(TextOf(*row, &IYJSBTZZItem::GetSKSSQZ));
      prepaid->Add(item.get());
    }
    if (prepaid->GetCount() > 0 &&
        FYJXXManager->DownLoadYJXX(skssqq, skssqz, prepaid.get(), kPrepaymentForm, progress) == -1) {
      ComPtr<IErrorInfo> theirs;
      FYJXXManager->GetErrorInfo(theirs.put());
      FErrorInfo->AddErrors(theirs.get());
      return -1;
    }
    for (const ComPtr<IYJSBTZZItem>& row : rows) {
      ComPtr<IYJXXItem> item;
      row->GetYJXXItem(item.put());
      if (!item || item->GetUPDATESTATUS() != 1) continue;
      if (DoCalculateYYJSE(row.get()) == -1) return Fail(InvestorName(*row) + u"的已预缴税额未能计算。");
    }
    return 0;
  });
}

// ---- The deferred-payment information ----

void TYJSBManager::NewYQJNInfo(IYQJNInfo** out) { ComPtr<IYQJNInfo>(NewObject<TYQJNInfo>()).copy_to(out); }

int32_t TYJSBManager::QueryYqjnxx(const WideString& skssqq, const WideString& skssqz, IYQJNInfo** info) {
  static constexpr const char* kMethod = "TYJSBManager.QueryYqjnxx";
  return Guarded(kMethod, [&] {
    if (skssqq.empty() || skssqz.empty()) return Fail(u"参数异常。");
    if (!info) throw Exception(u"没有接收延期缴纳信息的参数。");
    // No display; a refusal hands on the network manager's own entries, unlogged; an exception
    // is logged and added with code 1000001.
    const TRemoteCall call{.Code = u"NR016",
                           .Tag = kMethod,
                           .LogSendFailure = false,
                           .ReportExceptions = true,
                           .Data = TDataKind::Object,
                           .ApplyNoAnswer = true};
    const bool ok = SendOneRequest(call, FErrorInfo.get(), nullptr, PeriodBody(skssqq, skssqz),
                                   [&](ISuperObject* data, const TBatch&) {
                                     if (!data) {
                                       Fail(u"远程服务未返回企业划型信息。");
                                       return false;
                                     }
                                     if (!*info) NewYQJNInfo(info);
                                     WideString code;
                                     Required(GetBaseFuncs(), u"基础函数组件")->GetJsonStr(data, u"qyhxlxDm", code);
                                     (*info)->SetQYHXLXDM(code);
                                     return true;
                                   });
    return ok ? 0 : -1;
  });
}

int32_t TYJSBManager::QuerySfscsb(const WideString& skssqq, const WideString& skssqz, IYQJNInfo** info) {
  static constexpr const char* kMethod = "TYJSBManager.QuerySfscsb";
  return Guarded(kMethod, [&] {
    if (!info) throw Exception(u"没有接收延期缴纳信息的参数。");
    const TRemoteCall call{
        .Code = u"NR017", .Tag = kMethod, .LogSendFailure = false, .ReportExceptions = true, .ApplyNoAnswer = true};
    const bool ok = SendOneRequest(call, FErrorInfo.get(), nullptr, PeriodBody(skssqq, skssqz),
                                   [&](ISuperObject* data, const TBatch&) {
                                     // No data, or no flag in it, answers "no".
                                     if (!*info) NewYQJNInfo(info);
                                     (*info)->SetSFSCSB(data && FlagMember(*data, u"sfscsb"));
                                     return true;
                                   });
    return ok ? 0 : -1;
  });
}

int32_t TYJSBManager::SaveYqjnqygm(const AnsiString& qyhxlxDm, const AnsiString& mdnd) {
  static constexpr const char* kMethod = "TYJSBManager.SaveYqjnqygm";
  return Guarded(kMethod, [&] {
    ComPtr<ISuperObject> body = NewBodyObject();
    body->Put(u"qyhxlxDm", NewJsonString(ToWide(qyhxlxDm)).get());
    body->Put(u"mdnd", NewJsonString(ToWide(mdnd)).get());
    const TRemoteCall call{
        .Code = u"NR018", .Tag = kMethod, .LogSendFailure = false, .ReportExceptions = true, .ApplyNoAnswer = true};
    const bool ok = SendOneRequest(call, FErrorInfo.get(), nullptr, BodyText(body.get()),
                                   [](ISuperObject*, const TBatch&) { return true; });
    return ok ? 0 : -1;
  });
}

// ---- The loss make-up limit and the deduction checks ----

int32_t TYJSBManager::DownloadMBYQNDKSSX(IProgressView* progress) {
  static constexpr const char* kMethod = "TYJSBManager.DownloadMBYQNDKSSX";
  return Guarded(kMethod, [&] {
    if (const TRuleResult missing = MissingPart(true, true)) return Fail(*missing);
    // Every investor counts, locked ones too: the limit is the enterprise's.
    const std::vector<ComPtr<IYJSBTZZItem>> rows = InvestorRows(FYJSBTZZItems.get(), false);
    std::vector<WideString> nsrids;
    for (const ComPtr<IYJSBTZZItem>& row : rows) nsrids.push_back(TextOf(*row, &IYJSBTZZItem::GetNSRID));
    const std::optional<Currency> limit =
        DownloadLossLimit(kMethod, FErrorInfo.get(), progress, TextOf(*FYJSBQYItem, &IYJSBQYItem::GetSKSSQQ),
                          TextOf(*FYJSBQYItem, &IYJSBQYItem::GetSKSSQZ), u"1", nsrids);
    if (!limit) return -1;
    // -1.00 when no answer named a limit: no limit is known.
    FYJSBQYItem->SetMBYQNDKSSX(*limit);
    return 0;
  });
}

int32_t TYJSBManager::CheckZhsdJcfy(const WideString& /*skssqq*/, const WideString& skssqz, IYJSBTZZItems* items,
                                    IProgressView* progress) {
  return Guarded("TYJSBManager.CheckZhsdJcfy", [&] {
    FErrorInfo->Clear();
    if (!items || items->GetCount() == 0) return -1;
    // The answered investors are calculated again, by the enterprise row's levy mode.
    if (const TRuleResult missing = MissingPart(true, false)) return Fail(*missing);
    const WideString year = skssqz.substr(0, 4);
    // Locked investors are neither asked about nor changed.
    const std::vector<ComPtr<IYJSBTZZItem>> rows = InvestorRows(items, true);

    const bool ok = SendRequests(
        {.Code = u"NR027",
         .Way = TSendWay::Queued,
         .BatchSize = kPersonsPerRequest,
         .Tag = "TYJSBManager.CheckZhsdJcfy",
         .SendTag = "TYJSBManager.DoCheckZhsdJcfy",
         .Message = kZhsdJcfyFailure,
         .ReportExceptions = true,
         .Data = TDataKind::Array,
         .ApplyNoAnswer = true,
         .ProgressText = u"正在查询投资者是否在综合所得未享受减除费用..."},
        FErrorInfo.get(), progress, static_cast<int32_t>(rows.size()),
        [&](const TBatch& batch) {
          ComPtr<ISuperObject> body = NewBodyObject();
          body->Put(u"skssnd", NewJsonString(year).get());
          body->Put(u"zrrdahs", ZrrdahList(PersonsOf(rows, batch)).get());
          return std::optional<WideString>(BodyText(body.get()));
        },
        [&](ISuperObject* data, const TBatch& batch) {
          if (!data) throw Exception(u"远程服务未返回减除费用的查询结果");
          for (int32_t i = 0; i < data->Length(); ++i) {
            ComPtr<ISuperObject> element = ElementAt(*data, i);
            // Only a person this request asked about may change.
            ComPtr<IYJSBTZZItem> row = RowOfZrrdah(rows, batch, RequiredMember(*element, u"zrrdah"));
            if (!row) continue;
            const std::vector<WideString> before = FiguresOf(*row);
            const int32_t status = row->GetUPDATESTATUS();
            row->SetSFZHSDWXSJCFY(FlagMember(*element, u"sfZhsdWxsJcfy"));
            row->SetSFXSXZFJCFY(FlagMember(*element, u"sfXzfjJcfyCfxs"));
            // Calculated as a new row, so that the deductions the flags allow are applied.
            row->SetUPDATESTATUS(3);
            // Not examined: the check answers for the flags, and a row that cannot be calculated
            // keeps its figures.
            (void)CalculateTaxForTZZItem(row.get());
            // A row marked deleted or not yet confirmed keeps its mark; one whose figures
            // changed must be written by the next save.
            const bool changed = FiguresOf(*row) != before;
            row->SetUPDATESTATUS((status == 0 || status == 1) && changed ? 1 : status);
          }
          return true;
        });
    return ok ? 0 : -1;
  });
}

int32_t TYJSBManager::DownloadGZQXX(const WideString& skssqq, const WideString& skssqz, IYJSBTZZItems* items,
                                    IProgressView* progress) {
  return Guarded("TYJSBManager.DownloadGZQXX", [&] {
    FErrorInfo->Clear();
    if (skssqq.empty() || skssqz.empty() || !items || items->GetCount() == 0) return Fail(u"参数异常");
    if (const TRuleResult missing = MissingPart(true, false)) return Fail(*missing);
    ComPtr<IYJXXItems> prepaid;
    FYJXXManager->NewYJXXItems(prepaid.put());
    Required(prepaid, u"预缴信息列表");
    for (const ComPtr<IYJSBTZZItem>& row : InvestorRows(items, true)) {
      ComPtr<IYJXXItem> item;
      row->GetYJXXItem(item.put());
      if (item) prepaid->Add(item.get());
    }
    // The conversion download reports into the prepaid-tax manager's own error information.
    return FYJXXManager->DownLoadGZQJBZS(FYJSBQYItem->GetJBZSLX(), skssqq, skssqz, prepaid.get(), kPrepaymentForm,
                                         false, progress);
  });
}

}  // namespace tarnwick
