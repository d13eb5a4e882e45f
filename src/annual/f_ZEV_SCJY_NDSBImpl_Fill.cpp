// Deductions of one investor row that the remote tax service knows of the person: the special
// additional deductions and the personal pension, filled and cleared, each followed by the row's
// recalculation; and the two guards against deductions claimed twice in the same year (the
// comparison with the person's annual settlements, and the question before submitting). Only
// the row in memory changes.
#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "../frame/f_CommonIntf.h"
#include "../frame/f_NetRequestImpl.h"
#include "../frame/f_ProgressImpl.h"
#include "../frame/f_ServiceIntf.h"
#include "../host/f_DecFeedIntf.h"
#include "../host/f_GlobalAccessIntf.h"
#include "../host/f_NetMgrIntf.h"
#include "../platform/p_Application.h"
#include "../platform/p_Json.h"
#include "../schedules/f_ZEV_SCJY_TaxParamsIntf.h"
#include "f_ZEV_SCJY_NDSBImpl.h"

namespace tarnwick {

namespace {

// ---- Messages ----

const char16_t kNoZxfjkc[] =
    u"预填失败。纳税人未采集专项附加扣除或虽采集但未选择在自行申报时扣除，请通知纳税人确认后再重新预填。";
const char16_t kZxfjkcNoneCollected[] =
    u"该纳税人未采集专项附加扣除或采集的专项附加扣除不支持在当前申报时扣除，请确认后再重新预填。";
const char16_t kPrefilled[] = u"预填成功。预填数据仅供参考，请确认无误后再申报。";
const char16_t kNoGrylj[] =
    u"预填失败。纳税人未采集个人养老金扣除或虽采集但未选择在自行申报时扣除，请通知纳税人确认后再重新预填。";
const char16_t kPrefillFailed[] = u"预填失败，";
const char16_t kNoRow[] = u"待检查的对象不存在。";

const char16_t kRepeatedSuffix[] = u"，根据税法规定，上述费用或扣除不可在本次申报中重复享受。";
const char16_t kNoBasicDeduction[] =
    u"该纳税人可享受每年6万元的减除费用扣除，请填报减除费用后再继续办理。如仍需调整减除费用金额，请前往当地办税服务厅"
    u"办理。";
const char16_t kZxfjkcNotClaimed[] =
    u"该纳税人填报了专项附加扣除但未在综合所得汇算清缴和经营所得汇算清缴中享受，请确认是否继续保存？";

// ---- The special additional deductions ----

struct TZxfjkcMember {
  const char16_t* Member;  // of the answer
  void (INDSBTZZItem::*Set)(Currency);
};

const std::array<TZxfjkcMember, 7> kZxfjkcMembers = {{
    {u"znjyLjye", &INDSBTZZItem::SetZXFJKC_ZNJY},
    {u"jxjyLjye", &INDSBTZZItem::SetZXFJKC_JXJY},
    {u"dbylLjye", &INDSBTZZItem::SetZXFJKC_DBYL},
    {u"fdlxLjye", &INDSBTZZItem::SetZXFJKC_ZFDKLX},  // housing loan interest
    {u"zfzjLjye", &INDSBTZZItem::SetZXFJKC_ZFZJ},    // housing rent
    {u"sylrLjye", &INDSBTZZItem::SetZXFJKC_SYLR},
    {u"yyezhLjye", &INDSBTZZItem::SetZXFJKC_YYEZH},
}};
const std::vector<WideString> kZxfjkcTypes = {u"0201", u"0202", u"0203", u"0204", u"0205", u"0206", u"0207"};
constexpr size_t kHousingLoan = 3, kHousingRent = 4;

// ---- The deduction groups of the double-dipping guards, in their order ----

struct TDeductionGroup {
  const char16_t* Label;  // with its trailing "、"
  Currency (*RowAmount)(INDSBTZZItem& row);
  std::array<const char16_t*, 2> Members;  // of a settlement; the second may be nil
};

const std::array<TDeductionGroup, 5> kDeductionGroups = {{
    {u"减除费用、", [](INDSBTZZItem& r) { return r.GetTZZJCFY(); }, {u"tzzjcfy", nullptr}},
    {u"专项扣除、", [](INDSBTZZItem& r) { return r.GetZXKCHJ(); }, {u"zxkcehj", nullptr}},
    {u"专项附加扣除、", [](INDSBTZZItem& r) { return r.GetZXFJKCHJ(); }, {u"zxfjkcehj", nullptr}},
    {u"商业健康保险或税延养老保险、",
     [](INDSBTZZItem& r) { return r.GetYFQDDQTKC_SYJKBX() + r.GetYFQDDQTKC_SYYLBX(); },
     {u"syjkbx", u"syylbx"}},
    {u"个人养老金、", [](INDSBTZZItem& r) { return r.GetYFQDDQTKC_GRYLJ(); }, {u"grylj", nullptr}},
}};
constexpr size_t kBasicDeduction = 0, kSpecialAdditional = 2;

// The labels of the groups for which `applies` holds, joined, without the final "、".
template <class F>
WideString LabelList(F&& applies) {
  WideString list;
  for (size_t g = 0; g < kDeductionGroups.size(); ++g)
    if (applies(g)) list += kDeductionGroups[g].Label;
  if (!list.empty()) list.pop_back();
  return list;
}

// A member of a settlement read as an amount: 0 when the settlement or the member is missing or
// the member is no number.
Currency SettlementAmount(ISuperObject* settlement, const char16_t* member) {
  ComPtr<ISuperObject> v = settlement ? settlement->Get(member) : nullptr;
  return v ? AmountFromText(v->AsString()) : Currency();
}

// The amount of a group in one settlement (the sum of its members).
Currency GroupAmount(ISuperObject* settlement, const TDeductionGroup& group) {
  Currency sum;
  for (const char16_t* member : group.Members)
    if (member) sum = sum + SettlementAmount(settlement, member);
  return sum;
}

bool Filed(ISuperObject* settlement) {
  ComPtr<ISuperObject> v = settlement ? settlement->Get(u"sfsb") : nullptr;
  return v && v->DataType() == TJsonType::String && v->AsString() == u"Y";
}

// ---- Requests ----

// Raises when the host gives no network manager: looked for before a request's display is shown,
// so that an operation without one shows nothing.
void RequireNetManager() { static_cast<void>(Required(GetNetManager(), u"网络管理组件")); }

// The "data" of a reply; nil when it is null. A reply that is no JSON or has no "data" gives
// nil too and the reason in `malformed`.
ComPtr<ISuperObject> ReplyData(const WideString& reply, std::optional<WideString>& malformed) {
  malformed.reset();
  try {
    return DataReply(reply);
  } catch (...) {
    malformed = CurrentExceptionMessage();
  }
  return nullptr;
}

// The display (a do-nothing one for nil) shown with `text` for the life of the scope and hidden
// on every way out of it.
class TShownDisplay {
 public:
  TShownDisplay(IProgressView* progress, const char16_t* text)
      : view_(progress ? ComPtr<IProgressView>(progress) : NewObject<TDefaultProgressView>()) {
    view_->ShowProgress(text, 100, u"进度");
  }
  ~TShownDisplay() {
    try {
      view_->HideProgress();
    } catch (...) {
      // A display that cannot be closed is the host's; the operation's outcome stands.
    }
  }
  TShownDisplay(const TShownDisplay&) = delete;
  TShownDisplay& operator=(const TShownDisplay&) = delete;
  IProgressView* View() const { return view_.get(); }

 private:
  ComPtr<IProgressView> view_;
};

// The member of a JSON object read as an amount through the host's reader, as the prefill
// answers are read: 0 when missing or no number.
Currency MemberAmount(IBaseFuncs& funcs, ISuperObject* object, const char16_t* member) {
  WideString text;
  funcs.GetJsonStr(object, member, text);
  return AmountFromText(text);
}

// The seven special additional deductions of an answer element, in the order of their table.
std::array<Currency, 7> ZxfjkcAmounts(ISuperObject* element) {
  ComPtr<IBaseFuncs> funcs = Required(GetBaseFuncs(), u"基础函数组件");
  std::array<Currency, 7> amounts{};
  for (size_t i = 0; i < kZxfjkcMembers.size(); ++i)
    amounts[i] = MemberAmount(*funcs, element, kZxfjkcMembers[i].Member);
  return amounts;
}

}  // namespace

// ---- The special additional deductions ----

void TNDSBManager::DoGetZxfjkc(INDSBTZZItem* row, IProgressView* progress, WideString& answer) {
  static constexpr const char* kMethod = "TNDSBManager.DoGetZxfjkc";
  answer.clear();
  // The answer is the outcome: it stays empty after a failure, whose reason is in the error
  // information or the log.
  (void)Guarded(kMethod, [&] {
    FErrorInfo->Clear();
    if (!row) return -1;
    const std::optional<WideString> zrrdah = FindZrrdah(TextOf(*row, &INDSBTZZItem::GetNSRID));
    if (!zrrdah) {
      LogError(WideString(u"[TNDSBManager.DoGetZxfjkc] 未查询到投资者信息。"));
      return -1;
    }
    WideString swjgDm, djxh;
    if (ComPtr<IKjywrInfo> agent = GetKjywrInfo()) {
      agent->GetZgswjgDm(swjgDm);
      agent->GetDjxh(djxh);
    }
    // Every value goes through the JSON writer: a quotation mark or backslash in one cannot
    // change the body.
    TTextPieceObject body;
    body.AddList(u"zrrdahs", {*zrrdah})
        .Add(u"skssqq", TextOf(*row, &INDSBTZZItem::GetSKSSQQ))
        .Add(u"skssqz", TextOf(*row, &INDSBTZZItem::GetSKSSQZ))
        .AddList(u"zxfjkclxDms", kZxfjkcTypes)
        .Add(u"sflj", u"1")
        .Add(u"swjgDm", swjgDm)
        .Add(u"kjywrdah", djxh)
        .Add(u"sgqxq", u"")
        .Add(u"sgqxz", u"");

    RequireNetManager();
    std::optional<WideString> reply;
    {
      // The display shows while the request runs.
      TShownDisplay shown(progress, u"正在获取专项附加扣除信息");
      reply = SendOneRequest({.Code = u"NR011",
                              .LogSendFailure = false,
                              .Message = u"预填失败。失败原因为[%s]。",
                              .ExceptionsEscape = true},
                             FErrorInfo.get(), nullptr, body.Text());
    }
    if (!reply) {
      WideString text;
      FErrorInfo->GetErrorText(text);
      LogError(u"[TNDSBManager.DoGetZxfjkc]  " + text);
      return -1;
    }
    std::optional<WideString> malformed;
    ComPtr<ISuperObject> data = ReplyData(*reply, malformed);
    if (!data) {
      FErrorInfo->AddHint(kNoZxfjkc);
      LogError(WideString(u"[TNDSBManager.DoGetZxfjkc] 未获取到专项附加扣除信息。"));
      return -1;
    }
    // Only an object as the first element is an answer; anything else leaves the row alone.
    ComPtr<ISuperObject> first = data->DataType() == TJsonType::Array ? data->At(0) : nullptr;
    if (first && first->DataType() == TJsonType::Object) answer = first->AsJSon();
    return 0;
  });
}

int32_t TNDSBManager::FillZxfjkc(INDSBTZZItem* item, IProgressView* progress) {
  // The error information is cleared by the request, which may leave its notice there.
  return Guarded("TNDSBManager.FillZxfjkc", [&] {
    WideString answer;
    DoGetZxfjkc(item, progress, answer);
    if (answer.empty()) return -1;
    ComPtr<ISuperObject> element = ParseJson(std::u16string_view(answer));
    // Every amount is read before the first is stored, so that a figure out of range leaves the
    // row as it was.
    std::array<Currency, 7> amounts = ZxfjkcAmounts(element.get());
    int32_t result = 0;
    if (amounts[kHousingLoan] > Currency() && amounts[kHousingRent] > Currency()) {
      // Both cannot be deducted in one year: neither is taken until the person has chosen.
      amounts[kHousingLoan] = Currency();
      amounts[kHousingRent] = Currency();
      FErrorInfo->AddHint(u"预填成功。但纳税人同时采集了住房贷款利息和住房租金支出，请通知纳税人修改【" +
                          TextOf(*item, &INDSBTZZItem::GetSKSSQQ).substr(0, 4) + u"】年度专项附加扣除信息后再重新预填");
      result = 1;
    } else if (std::all_of(amounts.begin(), amounts.end(), [](Currency a) { return a.IsZero(); })) {
      FErrorInfo->AddHint(kZxfjkcNoneCollected);
      result = 1;
    } else {
      FErrorInfo->AddHint(kPrefilled);
    }
    for (size_t i = 0; i < kZxfjkcMembers.size(); ++i) (item->*kZxfjkcMembers[i].Set)(amounts[i]);
    // The fill answers for the fill: the recalculation's result is not used.
    (void)RecalculateByRegisteredService(item);
    return result;
  });
}

int32_t TNDSBManager::ClearZxfjkc(INDSBTZZItem* item) {
  return Guarded("TNDSBManager.ClearZxfjkc", [&] {
    FErrorInfo->Clear();
    if (!item) return -1;
    for (const TZxfjkcMember& m : kZxfjkcMembers) (item->*m.Set)(Currency());
    return RecalculateByRegisteredService(item);
  });
}

// ---- The personal pension ----

int32_t TNDSBManager::FillGrylj(INDSBTZZItem* item, IProgressView* progress) {
  return Guarded("TNDSBManager.FillGrylj", [&] {
    FErrorInfo->Clear();
    if (!item) return Fail(kNoRow);
    // Shown before the work so that the display closes after the recalculation.
    TShownDisplay shown(progress, u"正在处理，请稍候...");

    const std::optional<WideString> zrrdah = FindZrrdah(TextOf(*item, &INDSBTZZItem::GetNSRID));
    if (!zrrdah) {
      LogError(WideString(u"[TNDSBManager.FillGrylj] 未查询到投资者信息。"));
      return -1;
    }
    ComPtr<ISuperObject> body = NewBodyObject();
    body->Put(u"zrrdahs", ZrrdahList({TextOf(*item, &INDSBTZZItem::GetNSRID)}).get());
    body->Put(u"skssqq", NewJsonString(TextOf(*item, &INDSBTZZItem::GetSKSSQQ)).get());
    body->Put(u"skssqz", NewJsonString(TextOf(*item, &INDSBTZZItem::GetSKSSQZ)).get());

    // The position only shows that something happens: somewhere from 11 to 67.
    const int32_t r1 = ActivityDigit(6);
    const int32_t r2 = ActivityDigit(6);
    shown.View()->SetPosition(10 * std::max(r1, 1) + r2 + 1);
    Application().ProcessMessages();

    RequireNetManager();
    const std::optional<WideString> sent = SendOneRequest({.Code = u"NR023",
                                                           .LogSendFailure = false,
                                                           .Message = kPrefillFailed + WideString(u"%s"),
                                                           .ExceptionsEscape = true},
                                                          FErrorInfo.get(), nullptr, BodyText(body.get()));
    if (!sent) return -1;
    const WideString& reply = *sent;
    // A reply that is no JSON or has no "data" is no answer: the deduction the row holds stays.
    std::optional<WideString> malformed;
    ReplyData(reply, malformed);
    if (malformed) return Fail(kPrefillFailed + *malformed);

    // "data" is read through its text, so that an array given as a JSON text counts as well.
    ComPtr<IBaseFuncs> funcs = Required(GetBaseFuncs(), u"基础函数组件");
    ComPtr<ISuperObject> answer = ParseJson(std::u16string_view(reply));
    WideString dataText;
    funcs->GetJsonStr(answer.get(), u"data", dataText);
    ComPtr<ISuperObject> data = ParseJson(std::u16string_view(dataText));
    Currency amount;
    if (data && data->DataType() == TJsonType::Array && data->Length() > 0)
      amount = std::min(MemberAmount(*funcs, data->At(0).get(), u"dkje"), kPensionCapPerYear);
    item->SetYFQDDQTKC_GRYLJ(amount);
    // No deduction: the row keeps its totals until it is calculated again.
    if (amount.IsZero()) return Fail(kNoGrylj);
    FErrorInfo->AddError(kErrBusiness, kPrefilled);
    // The fill answers for the fill: the recalculation's result is not used.
    (void)RecalculateByRegisteredService(item);
    return 0;
  });
}

int32_t TNDSBManager::ClearGrylj(INDSBTZZItem* item) {
  return Guarded("TNDSBManager.ClearGrylj", [&] {
    FErrorInfo->Clear();
    if (!item) return -1;
    item->SetYFQDDQTKC_GRYLJ(Currency());
    return RecalculateByRegisteredService(item);
  });
}

int32_t TNDSBManager::RecalculateByRegisteredService(INDSBTZZItem* row) {
  return Required(GetNDSBManager(), u"生产经营年度申报服务")->CalculateTaxForTZZItem(row);
}

// ---- Deductions claimed twice ----

void TNDSBManager::DoGetZHSDDeclareInfoByYear(INDSBTZZItem* row, IProgressView* progress, WideString& answer) {
  answer.clear();
  // The answer is the outcome: it stays empty after a failure, whose reason is in the error
  // information or the log.
  (void)Guarded("TNDSBManager.DoGetZHSDDeclareInfoByYear", [&] {
    FErrorInfo->Clear();
    if (!row) return -1;
    const std::optional<WideString> zrrdah = FindZrrdah(TextOf(*row, &INDSBTZZItem::GetNSRID));
    if (!zrrdah) {
      LogError(WideString(u"[TNDSBManager.DoGetZHSDDeclareInfoByYear] 未查询到投资者信息。"));
      return -1;
    }
    TTextPieceObject body;
    body.Add(u"zrrdah", *zrrdah).Add(u"skssnd", TextOf(*row, &INDSBTZZItem::GetSKSSQZ).substr(0, 4));
    // A correction asks about the settlements as they stood without the declaration corrected.
    ComPtr<ISCJYDeclareInfo> record;
    row->GetSCJYDeclareInfo(record.put());
    if (record && record->GetSBLX() == 1) body.Add(u"sbxh", TextOf(*record, &ISCJYDeclareInfo::GetSBXH));

    RequireNetManager();
    std::optional<WideString> reply;
    {
      // The display shows while the request runs; a refusal is only logged.
      TShownDisplay shown(progress, u"正在获取综合所得年度汇算申报扣除信息");
      reply =
          SendOneRequest({.Code = u"NR019", .Tag = "TNDSBManager.DoGetZHSDDeclareInfoByYear", .ExceptionsEscape = true},
                         nullptr, nullptr, body.Text());
    }
    if (!reply) return -1;
    std::optional<WideString> malformed;
    ComPtr<ISuperObject> data = ReplyData(*reply, malformed);
    if (!data) {
      LogError(WideString(u"[TNDSBManager.DoGetZHSDDeclareInfoByYear] 未获取到综合所得年度汇算申报扣除信息。"));
      return -1;
    }
    answer = data->AsJSon();
    return 0;
  });
}

int32_t TNDSBManager::VerifyDoubleDipping(INDSBTZZItem* item, WideString& text, IProgressView* progress) {
  return Guarded("TNDSBManager.VerifyDoubleDipping", [&] {
    FErrorInfo->Clear();
    if (!item) return -1;
    const WideString year = TextOf(*item, &INDSBTZZItem::GetSKSSQZ).substr(0, 4);
    if (!ValueOn<bool>(kDoubleDippingGuarded, year).value_or(false)) return 0;

    WideString answer;
    DoGetZHSDDeclareInfoByYear(item, progress, answer);
    // A failed or empty answer reads as no settlement filed.
    ComPtr<ISuperObject> data = ParseJson(std::u16string_view(answer));
    ComPtr<ISuperObject> z = data ? data->Get(u"zhsdSxkc") : nullptr;
    ComPtr<ISuperObject> s = data ? data->Get(u"scjyBbSxkc") : nullptr;
    ComPtr<ISuperObject> q = data ? data->Get(u"qtScjyBbSxkc") : nullptr;
    if (!Filed(z.get()) && !Filed(s.get()) && !Filed(q.get())) return 0;

    std::array<Currency, kDeductionGroups.size()> comprehensive{}, business{}, own{};
    for (size_t g = 0; g < kDeductionGroups.size(); ++g) {
      comprehensive[g] = GroupAmount(z.get(), kDeductionGroups[g]);
      business[g] = GroupAmount(s.get(), kDeductionGroups[g]) + GroupAmount(q.get(), kDeductionGroups[g]);
      own[g] = kDeductionGroups[g].RowAmount(*item);
    }
    const Currency zero;
    const WideString t1 = LabelList([&](size_t g) { return comprehensive[g] > zero && own[g] > zero; });
    const WideString t2 = LabelList([&](size_t g) { return business[g] > zero && own[g] > zero; });
    if (!t1.empty() || !t2.empty()) {
      if (t1.empty())
        text = u"该纳税人已经在" + year + u"年度经营所得汇算清缴中填报了\"" + t2 + u"\"" + kRepeatedSuffix;
      else if (t2.empty())
        text = u"该纳税人已经在" + year + u"年度综合所得汇算清缴中填报了\"" + t1 + u"\"" + kRepeatedSuffix;
      else
        text = u"该纳税人已经在" + year + u"年度综合所得汇算清缴中填报了\"" + t1 + u"\"，在" + year +
               u"年度经营所得汇算清缴中填报了\"" + t2 + u"\"" + kRepeatedSuffix;
      return -1;
    }
    if (!Filed(z.get())) return 0;
    const auto noneAnywhere = [&](size_t g) {
      return comprehensive[g].IsZero() && business[g].IsZero() && own[g].IsZero();
    };
    if (noneAnywhere(kBasicDeduction)) {
      text = kNoBasicDeduction;
      return -1;
    }
    if (noneAnywhere(kSpecialAdditional)) {
      // The person's collected deductions decide whether not claiming them is worth a question.
      WideString zxfjkc;
      DoGetZxfjkc(item, progress, zxfjkc);
      Currency sum;
      if (!zxfjkc.empty()) {
        ComPtr<ISuperObject> element = ParseJson(std::u16string_view(zxfjkc));
        for (Currency a : ZxfjkcAmounts(element.get())) sum = sum + a;
      }
      if (sum > zero) {
        text = kZxfjkcNotClaimed;
        return 1;
      }
    }
    return 0;
  });
}

int32_t TNDSBManager::HintedBeforeZHSBNDSB(INDSBTZZItem* item, WideString& text, IProgressView* /*progress*/) {
  return Guarded("TNDSBManager.HintedBeforeZHSBNDSB", [&] {
    FErrorInfo->Clear();
    if (!item) {
      text = kNoRow;
      return -1;
    }
    const WideString labels = LabelList([&](size_t g) { return kDeductionGroups[g].RowAmount(*item) > Currency(); });
    if (labels.empty()) return 0;
    text = u"您已选择在经营所得中扣除“" + labels +
           u"”，提交申报后将不可在同一税款所属年度的综合所得年度汇算中重复扣除，是否继续？";
    return 1;
  });
}

}  // namespace tarnwick
