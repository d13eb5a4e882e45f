// Reliefs and deductions of the annual declaration that the remote tax service knows: the talent
// white list and the talent relief amounts, the investment deduction, the tips on the investor's
// basic deduction, the downloaded relief items and the conversion download of the halved levy.
// Every exchange goes through the one request procedure.
#include <algorithm>
#include <exception>
#include <optional>
#include <vector>

#include "../declaration/f_DeclarationIntf.h"
#include "../frame/f_CommonIntf.h"
#include "../frame/f_NetRequestImpl.h"
#include "../frame/f_ProgressImpl.h"
#include "../frame/f_ServiceIntf.h"
#include "../host/f_CodeDictIntf.h"
#include "../host/f_GlobalAccessIntf.h"
#include "../host/f_HDXXIntf.h"
#include "../host/f_NetMgrIntf.h"
#include "../host/f_TaxNsrIntf.h"
#include "../platform/p_Json.h"
#include "../schedules/f_ZEV_SCJY_JMXXIntf.h"
#include "../schedules/f_ZEV_SCJY_YJXXIntf.h"
#include "f_ZEV_SCJY_NDSBImpl.h"

namespace tarnwick {

namespace {

constexpr int32_t kPersonsPerRequest = 50;

const char16_t kGdrcFailure[] = u"获取高端和紧缺人才白名单信息失败，失败原因为[%s]。";
const char16_t kZhsdFailure[] = u"查询投资者综合所得收入信息失败，失败原因为[%s]。";
const char16_t kNoRow[] = u"待检查的对象不存在。";
const char16_t kTipQuestion[] =
    u"投资者的综合所得收入合计值大于本次申报中（纳税调整后所得-弥补以前年度亏损）*合伙人分配比例金额，"
    u"是否仍选择在本次经营所得年度汇缴申报中享受投资者减除费用扣除？";
// The relief natures asked for in the relief download, in this order.
const char16_t* const kReliefNatures[] = {u"0005011805", u"0005013613", u"0005013614"};
// The form of the annual declaration, as the prepaid-tax service names it.
const char16_t kAnnualForm[] = u"A061001032";

std::vector<ComPtr<INDSBTZZItem>> RowsOf(INDSBTZZItems* items) {
  std::vector<ComPtr<INDSBTZZItem>> rows;
  for (int32_t i = 0; items && i < items->GetCount(); ++i) {
    ComPtr<INDSBTZZItem> row;
    items->GetItem(i, row.put());
    if (row) rows.push_back(std::move(row));
  }
  return rows;
}

std::vector<ComPtr<INDSBTZZItem>> BatchOf(const std::vector<ComPtr<INDSBTZZItem>>& rows, const TBatch& batch) {
  return {rows.begin() + batch.First, rows.begin() + batch.First + batch.Count};
}

std::vector<WideString> PersonsOf(const std::vector<ComPtr<INDSBTZZItem>>& rows) {
  std::vector<WideString> nsrids;
  for (const ComPtr<INDSBTZZItem>& row : rows) nsrids.push_back(TextOf(*row, &INDSBTZZItem::GetNSRID));
  return nsrids;
}

// The register's record of the person with this file number; nil when none has it.
ComPtr<INsrItem> PersonOfZrrdah(INsrList& persons, const WideString& zrrdah) {
  ComPtr<INsrItem> person;
  if (!zrrdah.empty()) persons.FindByZrrdah(zrrdah, person.put());
  return person;
}

ComPtr<INsrList> Register() {
  ComPtr<INsrList> persons;
  Required(GetTaxNsrManager(), u"纳税人信息管理组件")->GetNsrList(persons.put());
  return Required(persons, u"纳税人列表");
}

WideString JsonStr(ISuperObject* json, const char16_t* key) {
  WideString text;
  Required(GetBaseFuncs(), u"基础函数组件")->GetJsonStr(json, key, text);
  return text;
}

// The text of a member that must be there.
WideString RequiredMember(ISuperObject& element, const char16_t* key) {
  if (!element.Has(key)) throw Exception(u"远程服务的应答缺少" + WideString(key));
  return JsonStr(&element, key);
}

// A position shown only to show that a single request runs: 10 × max(r1, 1) + r2 + 1, r1 and r2
// from 0 to 6.
int32_t ActivityPosition() {
  const int32_t r1 = ActivityDigit(6);
  const int32_t r2 = ActivityDigit(6);
  return 10 * std::max(r1, 1) + r2 + 1;
}

// The "data" of a reply, read as text and parsed again, so that an array given as a JSON text
// reads as the array. Nil, with the reason, when the reply is no JSON, has no "data" or its
// "data" is null: such a reply brings no answer and must not read as an empty one.
ComPtr<ISuperObject> AnsweredData(const WideString& reply, WideString& reason) {
  ComPtr<ISuperObject> data;
  try {
    data = DataReply(reply, TDataKind::Any);
  } catch (...) {
    reason = CurrentExceptionMessage();
    return nullptr;
  }
  if (!data) {
    reason = u"远程服务的应答中data为空";
    return nullptr;
  }
  ComPtr<ISuperObject> again = ParseJson(std::u16string_view(data->AsString()));
  return again ? again : NewJsonNull();
}

// A number text of a reply as an amount; nullopt when it is no number (a missing member too).
std::optional<Currency> AmountOrNothing(const WideString& text) {
  // A number reads the same whatever stands in for a text that is none.
  const Currency asZero = AmountFromText(text, Currency());
  if (asZero != AmountFromText(text, Currency::FromInt(1))) return std::nullopt;
  return asZero;
}

// Whether `left` is greater than `right`, both exact.
bool Greater(const Decimal& left, const Decimal& right) {
  const Decimal difference = left - right;
  const Currency near = difference.RoundTo(4);
  if (!near.IsZero()) return near > Currency();
  // Below half a ten-thousandth: scaled up, its digits fit the amount's four decimals exactly.
  return (difference * Decimal(10000, 0)).RoundTo(4) > Currency();
}

// The row recalculated on the annual service the host has registered (this one, as a rule, with
// its enterprise row and rate table).
[[nodiscard]] int32_t RecalculateOnRegistered(INDSBTZZItem* row) {
  return Required(GetNDSBManager(), u"年度申报服务")->CalculateTaxForTZZItem(row);
}

}  // namespace

// ---- The talent white list ----

int32_t TNDSBManager::QueryGdrcBmd(const WideString& text, INDSBTZZItems* items, IProgressView* progress) {
  static constexpr const char* kMethod = "TNDSBManager.QueryGdrcBmd";
  return GuardedCall(
      kMethod, nullptr,
      [&] {
        FErrorInfo->Clear();
        if (!items || items->GetCount() == 0) return -1;
        if (!Required(GetJMSXManager(), u"减免事项服务")->IsGDRCJMDQ()) return 0;
        const std::vector<ComPtr<INDSBTZZItem>> rows = RowsOf(items);

        const bool ok = SendRequests(
            {.Code = u"NR013",
             .Way = TSendWay::Queued,
             .BatchSize = kPersonsPerRequest,
             .Tag = kMethod,
             .SendTag = "TNDSBManager.DoQueryHnGdrcBmd",
             .Message = kGdrcFailure,
             // The answer is checked where it is applied, which logs what it lacks.
             .ApplyNoAnswer = true,
             .ProgressText = u"正在获取高端和紧缺人才白名单信息"},
            FErrorInfo.get(), progress, static_cast<int32_t>(rows.size()),
            [&](const TBatch& batch) {
              return std::optional<WideString>(DoQueryHnGdrcBmd(text, BatchOf(rows, batch)));
            },
            [&](ISuperObject* data, const TBatch&) { return DoDealQueryHnGdrcBmdFk(*items, data); });
        return ok ? 0 : -1;
      },
      -1);
}

WideString TNDSBManager::DoQueryHnGdrcBmd(const WideString& year, const std::vector<ComPtr<INDSBTZZItem>>& part) {
  for (const ComPtr<INDSBTZZItem>& row : part) {
    if (ComPtr<IStringList> codes = OutOf(row.get(), &INDSBTZZItem::GetGdrcYwlxDms)) codes->Clear();
  }
  ComPtr<ISuperObject> body = NewBodyObject();
  body->Put(u"skssnd", NewJsonString(year).get());
  body->Put(u"zrrdahs", ZrrdahList(PersonsOf(part)).get());
  return BodyText(body.get());
}

bool TNDSBManager::DoDealQueryHnGdrcBmdFk(INDSBTZZItems& items, ISuperObject* data) {
  static constexpr const char* kMethod = "TNDSBManager.DoDealQueryHnGdrcBmdFk";
  return LoggedCall(
      kMethod,
      [&] {
        if (!data || data->DataType() != TJsonType::Array) {
          LogError(u"[" + ToWide(kMethod) + u"]" +
                   (data ? u"远程服务的应答中data不是数组" : u"远程服务的应答中data为空"));
          return false;
        }
        const ComPtr<INsrList> persons = Register();
        const ComPtr<IObjectProvider> objects = GetObjectProvider();
        for (int32_t i = 0; i < data->Length(); ++i) {
          ComPtr<ISuperObject> element = data->At(i);
          ComPtr<INsrItem> person = PersonOfZrrdah(*persons, JsonStr(element.get(), u"zrrdah"));
          if (!person) continue;
          ComPtr<INDSBTZZItem> row;
          items.FindByNSRID(TextOf(*person, &INsrItem::GetNSRID), row.put());
          if (!row) continue;
          ComPtr<ISuperObject> codes = element->Get(u"ywlxDms");
          if (!codes || codes->DataType() != TJsonType::Array) continue;
          ComPtr<IStringList> own = OwnOf<IStringList, INDSBTZZItem>(
              *row, &INDSBTZZItem::GetGdrcYwlxDms, &INDSBTZZItem::SetGdrcYwlxDms,
              [&] { return OutOf(Required(objects, u"对象提供组件").get(), &IObjectProvider::NewStringList); });
          for (int32_t c = 0; c < codes->Length(); ++c) own->Add(codes->At(c)->AsString());
        }
        return true;
      },
      false);
}

int32_t TNDSBManager::ReCalculateTaxForGdrcJmse(INDSBTZZItem* item) {
  return GuardedCall(
      "TNDSBManager.ReCalculateTaxForGdrcJmse", nullptr,
      [&] {
        if (!item) return -1;
        const ComPtr<IJMSXManager> jmsx = Required(GetJMSXManager(), u"减免事项服务");
        const ComPtr<IJMSXItems> reductions = OutOf(item, &INDSBTZZItem::GetJMSXItems);
        bool recomputed = false;
        for (int32_t i = 0; reductions && i < reductions->GetCount(); ++i) {
          ComPtr<IJMSXItem> reduction;
          reductions->GetItem(i, reduction.put());
          if (!reduction) continue;
          const WideString code = TextOf(*reduction, &IJMSXItem::GetJMSXDM);
          ComPtr<IGDRCJMSXItem> talent;
          jmsx->GetGDRCJMSXItem(code, talent.put());
          // An editable relief keeps the amount the user entered.
          if (!talent || talent->GetCanEdit()) continue;
          ComPtr<IGDRCJMSECALItem> input =
              Required(OutOf(jmsx.get(), &IJMSXManager::NewGDRCJMSECALItem), u"人才减免计算项");
          input->SetJMSXDM(code);
          input->SetYNSE(item->GetYNSE());
          input->SetYNSSDE(item->GetYNSSDE());
          reduction->SetJMSE(jmsx->CalculateGdrcJmse(input.get()));
          recomputed = true;
        }
        if (!recomputed) return 0;
        item->SetJMSE(reductions->SumJMSE() + TreatyReduction(*item));
        return CalculateTaxForTZZItem(item) == 0 ? 0 : -1;
      },
      -1);
}

// ---- The investment deduction ----

int32_t TNDSBManager::FillTZDK(INDSBTZZItem* item, IProgressView* progress) {
  return Guarded("TNDSBManager.FillTZDK", [&] {
    FErrorInfo->Clear();
    if (!item) return Fail(kNoRow);
    TProgressRun run(progress, u"正在处理，请稍候...");
    const std::optional<WideString> zrrdah = FindZrrdah(TextOf(*item, &INDSBTZZItem::GetNSRID));
    if (!zrrdah) {
      LogError(WideString(u"[TNDSBManager.FillTZDK] 未查询到投资者信息。"));
      return -1;
    }
    ComPtr<ISuperObject> body = NewBodyObject();
    ComPtr<ISuperObject> persons = NewJsonArray();
    persons->Add(JsonFileNumber(*zrrdah).get());
    body->Put(u"zrrdahList", persons.get());
    body->Put(u"skssqq", NewJsonString(TextOf(*item, &INDSBTZZItem::GetSKSSQQ)).get());
    body->Put(u"skssqz", NewJsonString(TextOf(*item, &INDSBTZZItem::GetSKSSQZ)).get());
    body->Put(u"bblxDm", NewJsonString(u"2").get());
    run.Start(ActivityPosition());

    // The request's exceptions go on to this operation's guard, which names a missing network
    // manager as it names every missing service.
    Required(GetNetManager(), u"网络管理组件");
    const std::optional<WideString> reply = SendOneRequest(
        {.Code = u"NR026", .LogSendFailure = false, .Message = u"预填失败，%s", .ExceptionsEscape = true},
        FErrorInfo.get(), nullptr, BodyText(body.get()));
    if (!reply) return -1;
    WideString reason;
    const ComPtr<ISuperObject> data = AnsweredData(*reply, reason);
    if (!data) return Fail(u"预填失败，" + reason);
    // An answer without an element, or whose first element names no number, deducts nothing.
    Currency deduction;
    if (data->DataType() == TJsonType::Array && data->Length() > 0)
      deduction = AmountFromText(JsonStr(data->At(0).get(), u"dnsjdktze"));
    item->SetTZDK(deduction);
    // The fill answers for the fill: the recalculation's result is not used.
    (void)RecalculateOnRegistered(item);
    FErrorInfo->AddError(kErrBusiness,
                         WideString(item->GetTZDK() > Currency()
                                        ? u"预填成功，预填数据仅供参考"
                                        : u"根据《合伙创投企业个人所得税投资抵扣情况表》报送情况，预填金额为0.00元") +
                             u"，请确认无误后再申报。");
    return 0;
  });
}

int32_t TNDSBManager::ClearTZDK(INDSBTZZItem* item) {
  return Guarded("TNDSBManager.ClearTZDK", [&] {
    FErrorInfo->Clear();
    if (!item) return -1;
    item->SetTZDK(Currency());
    return RecalculateOnRegistered(item);
  });
}

// ---- The basic-deduction tips ----

std::optional<WideString> TNDSBManager::DoQueryZhsdSrxx(const WideString& year,
                                                        const std::vector<ComPtr<INDSBTZZItem>>& part) {
  return LoggedCall(
      "TNDSBManager.DoQueryZhsdSrxx",
      [&] {
        ComPtr<ISuperObject> body = NewBodyObject();
        body->Put(u"skssnd", NewJsonString(year).get());
        body->Put(u"zrrdahs", ZrrdahList(PersonsOf(part)).get());
        return std::optional<WideString>(BodyText(body.get()));
      },
      std::optional<WideString>());
}

int32_t TNDSBManager::CheckJcfykcTips(const WideString& /*skssqq*/, const WideString& skssqz, INDSBTZZItems* items,
                                      INDSBTZZItems** tips, IProgressView* progress) {
  return GuardedCall(
      "TNDSBManager.CheckJcfykcTips", nullptr,
      [&] {
        FErrorInfo->Clear();
        if (!items || items->GetCount() == 0) return -1;
        ComPtr<INDSBTZZItems> hints;
        if (tips && *tips) hints = *tips;
        if (!hints) {
          NewNDSBTZZItems(hints.put());
          if (tips) hints.copy_to(tips);
        }
        Required(hints, u"投资者列表");

        // Declared investors keep what they declared; without the basic deduction there is
        // nothing to ask.
        std::vector<ComPtr<INDSBTZZItem>> asked;
        for (const ComPtr<INDSBTZZItem>& row : RowsOf(items))
          if (!row->SBLock() && !row->GetTZZJCFY().IsZero()) asked.push_back(row);

        Required(GetNetManager(), u"网络管理组件");
        const WideString year = skssqz.substr(0, 4);
        // What the answers are read against, had when the first answer comes.
        struct TReading {
          ComPtr<INsrList> persons;
          ComPtr<ICodeTable20> documentTypes;
          Decimal base;
        };
        std::optional<TReading> reading;
        WideString lines;
        // An exception of reading an answer belongs to this operation, not to the request.
        std::exception_ptr readFailure;
        const auto onAnswer = [&](const WideString& reply, const TBatch&) {
          try {
            if (!reading) {
              const ComPtr<INsrList> persons = Register();
              const ComPtr<ICodeTable20> documentTypes = Required(GetCodeTable20(), u"身份证件类型代码表");
              const ComPtr<INDSBQYItem> enterprise = FNDSBQYItem;
              reading = TReading{persons, documentTypes, Decimal(enterprise->GetNSTZHSD() - enterprise->GetYQNDKS())};
            }
            INsrList& persons = *reading->persons;
            // A reply without data names nobody, and so gives no tip.
            ComPtr<ISuperObject> json = ParseJson(std::u16string_view(reply));
            ComPtr<ISuperObject> data = json ? json->Get(u"data") : nullptr;
            for (int32_t i = 0; data && i < data->Length(); ++i) {
              ComPtr<ISuperObject> element = data->At(i);
              if (ComPtr<ISuperObject> done = element->Get(u"sfhsqjysb"); done && done->AsBoolean()) continue;
              ComPtr<INsrItem> person = PersonOfZrrdah(persons, JsonStr(element.get(), u"zrrdah"));
              if (!person) continue;
              // Only an investor asked about can get a tip.
              const WideString nsrid = TextOf(*person, &INsrItem::GetNSRID);
              const auto row = std::find_if(asked.begin(), asked.end(), [&](const ComPtr<INDSBTZZItem>& r) {
                return TextOf(*r, &INDSBTZZItem::GetNSRID) == nsrid;
              });
              if (row == asked.end()) continue;
              const WideString income = JsonStr(element.get(), u"zhsdsrxx");
              const std::optional<Currency> z = AmountOrNothing(income);
              if (!z) continue;
              // Income × 100 against the share of the base × the share in percent: no rounding.
              if (!Greater(Decimal(*z) * Decimal(100, 0), reading->base * Decimal((*row)->GetFPBL()))) continue;
              hints->Add(row->get());
              WideString name;
              if (ComPtr<IHDXXTZZItem> assessed = OutOf(row->get(), &INDSBTZZItem::GetHDXXTZZItem))
                assessed->GetXM(name);
              if (name.empty()) person->GetXM(name);
              WideString documentType;
              reading->documentTypes->GetName(TextOf(*person, &INsrItem::GetZZLX), documentType);
              lines += name + u"【" + documentType + u"：" + TextOf(*person, &INsrItem::GetZZHM) + u"】\r\n";
            }
            return true;
          } catch (...) {
            readFailure = std::current_exception();
            return false;
          }
        };
        // The group is handed back after the final position and before the display closes.
        const bool sent = SendRequests(
            {.Code = u"NR028",
             .Way = TSendWay::Queued,
             .BatchSize = kPersonsPerRequest,
             .Tag = "TNDSBManager.DoQueryZhsdSrxx",
             .Message = kZhsdFailure,
             .EmptyBodyFails = true,
             .ProgressText = u"正在查询投资者综合所得收入信息..."},
            FErrorInfo.get(), progress, static_cast<int32_t>(asked.size()),
            [&](const TBatch& batch) { return DoQueryZhsdSrxx(year, BatchOf(asked, batch)); }, onAnswer);
        if (readFailure) std::rethrow_exception(readFailure);
        if (!sent) return -1;
        if (lines.empty()) return 0;
        FErrorInfo->AddError(kErrBusiness, WideString(kTipQuestion) + u"\n\r" + lines);
        return 1;
      },
      -1);
}

// ---- The relief items and the conversion download ----

int32_t TNDSBManager::DownloadSCJYAJMSX(INDSBTZZItem* item, IProgressView* progress) {
  return Guarded("TNDSBManager.DownloadSCJYAJMSX", [&] {
    FErrorInfo->Clear();
    if (!item) return Fail(kNoRow);
    TProgressRun run(progress, u"正在处理，请稍候...");
    const std::optional<WideString> zrrdah = FindZrrdah(TextOf(*item, &INDSBTZZItem::GetNSRID));
    if (!zrrdah) {
      LogError(WideString(u"[TNDSBManager.DownloadSCJYAJMSX] 未查询到投资者信息。"));
      return -1;
    }
    ComPtr<ISuperObject> body = NewBodyObject();
    body->Put(u"sbnd", NewJsonString(TextOf(*item, &INDSBTZZItem::GetSKSSQQ).substr(0, 4)).get());
    // Here the file number is a JSON text, whatever its characters.
    body->Put(u"zrrdah", NewJsonString(*zrrdah).get());
    ComPtr<ISuperObject> natures = NewJsonArray();
    for (const char16_t* nature : kReliefNatures) natures->Add(NewJsonString(nature).get());
    body->Put(u"ssjmxzDmList", natures.get());
    run.Start(ActivityPosition());

    Required(GetNetManager(), u"网络管理组件");
    const std::optional<WideString> reply =
        SendOneRequest({.Code = u"NR029", .LogSendFailure = false, .Message = u"%s", .ExceptionsEscape = true},
                       FErrorInfo.get(), nullptr, BodyText(body.get()));
    if (!reply) return -1;
    WideString reason;
    const ComPtr<ISuperObject> data = AnsweredData(*reply, reason);
    if (!data) return Fail(reason);
    if (data->DataType() != TJsonType::Array) return Fail(u"远程服务的应答中data不是数组");

    // Every item is made before the list changes: a fault halfway leaves the list as it was.
    const ComPtr<IJMSXManager> jmsx = Required(GetJMSXManager(), u"减免事项服务");
    std::vector<ComPtr<IJMSXItem>> reliefs;
    for (int32_t i = 0; i < data->Length(); ++i) {
      ComPtr<ISuperObject> element = data->At(i);
      if (element->DataType() != TJsonType::Object)
        throw Exception(u"远程服务的应答中第" + IntToWide(i + 1) + u"项不是对象");
      ComPtr<IJMSXItem> relief = Required(OutOf(jmsx.get(), &IJMSXManager::NewJMSXItem), u"减免事项");
      relief->SetNSRID(TextOf(*item, &INDSBTZZItem::GetNSRID));
      relief->SetSKSSQQ(TextOf(*item, &INDSBTZZItem::GetSKSSQQ));
      relief->SetSKSSQZ(TextOf(*item, &INDSBTZZItem::GetSKSSQZ));
      relief->SetJMSXDM(RequiredMember(*element, u"jmsxDm"));
      relief->SetJMXZDM(RequiredMember(*element, u"jmxzDm"));
      relief->SetJMSE(AmountFromText(JsonStr(element.get(), u"jmse")));
      reliefs.push_back(std::move(relief));
    }
    ComPtr<IJMSXItems> list =
        OwnOf<IJMSXItems, INDSBTZZItem>(*item, &INDSBTZZItem::GetSCJYAJMSXItems, &INDSBTZZItem::SetSCJYAJMSXItems,
                                        [&] { return OutOf(jmsx.get(), &IJMSXManager::NewJMSXItems); });
    list->Clear();
    for (const ComPtr<IJMSXItem>& relief : reliefs) list->Add(relief.get());
    return 0;
  });
}

int32_t TNDSBManager::DownloadGZQXX(const WideString& skssqq, const WideString& skssqz, INDSBTZZItems* items, bool sync,
                                    IProgressView* progress) {
  return GuardedCall(
      "TNDSBManager.DownloadGZQXX", nullptr,
      [&] {
        FErrorInfo->Clear();
        if (skssqq.empty() || skssqz.empty() || !items || items->GetCount() == 0) return Fail(u"参数异常");
        ComPtr<IYJXXItems> prepaid;
        FYJXXManager->NewYJXXItems(prepaid.put());
        Required(prepaid, u"预缴信息列表");
        // The items themselves, so that the answers land in the investors' rows; declared
        // investors keep theirs.
        for (const ComPtr<INDSBTZZItem>& row : RowsOf(items)) {
          if (row->SBLock()) continue;
          if (ComPtr<IYJXXItem> own = OutOf(row.get(), &INDSBTZZItem::GetYJXXItem)) prepaid->Add(own.get());
        }
        // The conversion download reports into the prepaid-tax manager's own error information.
        return FYJXXManager->DownLoadGZQJBZS(FNDSBQYItem->GetJBZSLX(), skssqq, skssqz, prepaid.get(), kAnnualForm, sync,
                                             progress);
      },
      -1);
}

}  // namespace tarnwick
